#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The program's own text files (configuration override, upgrade statements, the server setting)
// are written by hand on office machines: some in a single-byte code page, some in UTF-8 or UTF-16.
namespace TextFile {

// UTF-16 when the bytes open with its byte-order mark (either byte order); UTF-8 when they are
// valid UTF-8 (a leading byte-order mark is dropped); else the Windows code page 1252 (Latin-1
// with the euro sign and typographic marks at 0x80..0x9F): the pilcrow 0xB6 and the accented
// letters keep their codes.
QString decode(const QByteArray &bytes);

// Why a file that the office names is not read: it is no regular file (a folder, a pipe or a
// device, whose reading may never begin or never end) or it is larger than `limit` bytes. Empty
// for a regular file of that size at most, and for a missing one. Reads "non è un file normale
// (…)" or "è troppo grande (…)", to follow the file's name in a message.
QString refusal(const QString &path, qint64 limit);
inline constexpr qint64 kTextLimit = 16 * 1024 * 1024;

// The whole file decoded as above; nothing when it is missing or cannot be read, and nothing
// with the refusal in `refused` when it is no file to read (above, with kTextLimit).
std::optional<QString> read(const QString &path, QString *refused = nullptr);

// Path of the file of that name in the working directory. The files come from Windows
// offices, where names ignore letter case: when no file has the exact name, one whose name
// differs only in letter case is taken. The exact path when neither exists.
QString inWorkingDir(const QString &name);

}  // namespace TextFile
