#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace TextFile {

namespace {

// Windows-1252, the code page of the offices' machines: Latin-1 except for 0x80..0x9F, where
// it has the euro sign, typographic quotes, dashes and a few letters. Unassigned codes keep
// their Latin-1 value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(const QByteArray &bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar *out = text.data();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
  }
  return text;
}

}  // namespace

QString decode(const QByteArray &bytes) {
  // Windows editors save "Unicode" text as UTF-16, always with its byte-order mark.
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                      : QStringConverter::Utf16BE);
    return utf16.decode(bytes.mid(2));
  }
  QStringDecoder utf8(QStringConverter::Utf8);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return fromCp1252(bytes);
}

QString refusal(const QString &path, qint64 limit) {
  const QFileInfo info(path);  // a link is judged by what it leads to
  if (!info.exists()) return {};
  if (!info.isFile())
    return QStringLiteral("non è un file normale (è una cartella, una pipe o un dispositivo)");
  if (info.size() > limit)
    return QStringLiteral("è troppo grande (%1 byte; al massimo %2)").arg(info.size()).arg(limit);
  return {};
}

std::optional<QString> read(const QString &path, QString *refused) {
  const QString why = refusal(path, kTextLimit);
  if (refused) *refused = why;
  if (!why.isEmpty()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // No more than the limit, should the file grow meanwhile.
  const QByteArray bytes = f.read(kTextLimit);
  if (f.error() != QFileDevice::NoError) return std::nullopt;
  return decode(bytes);
}

QString inWorkingDir(const QString &name) {
  const QDir dir = QDir::current();
  const QString exact = dir.filePath(name);
  if (QFile::exists(exact)) return exact;
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
  for (const QString &entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return exact;
}

}  // namespace TextFile
