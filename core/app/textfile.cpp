/*
 * Reads text files as UTF-8 with a Latin-1 fallback, and finds a working-folder file regardless of
 * letter case.
 */
#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace TextFile {

QString decode(const QByteArray &bytes) {
  QStringDecoder utf8(QStringConverter::Utf8);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  // Bytes that are not valid UTF-8 read as Latin-1, which accepts any byte.
  return QString::fromLatin1(bytes);
}

std::optional<QString> read(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  return decode(bytes);
}

QString inWorkingDir(const QString &name) {
  const QDir dir = QDir::current();
  const QString exact = dir.filePath(name);
  if (QFile::exists(exact)) return exact;
  // Else the first case-insensitive name match; with none, the exact path.
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
  for (const QString &entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return exact;
}

}  // namespace TextFile
