#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The program's own text files (configuration override, upgrade statements) are written by hand
// on office machines: some in a single-byte code page, some in UTF-8 or UTF-16.
namespace TextFile {

// UTF-16 when the bytes open with its byte-order mark (either byte order); UTF-8 when they are
// valid UTF-8 (a leading byte-order mark is dropped); else the Windows code page 1252 (Latin-1
// with the euro sign and typographic marks at 0x80..0x9F): the pilcrow 0xB6 and the accented
// letters keep their codes.
QString decode(const QByteArray &bytes);

// The whole file decoded as above; nothing when it is missing or cannot be read.
std::optional<QString> read(const QString &path);

// Path of the file of that name in the working directory. The files come from Windows
// offices, where names ignore letter case: when no file has the exact name, one whose name
// differs only in letter case is taken. The exact path when neither exists.
QString inWorkingDir(const QString &name);

}  // namespace TextFile
