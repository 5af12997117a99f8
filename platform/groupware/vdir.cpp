/*
 * Names item files and UIDs from an office's identity and an item's id, cleans texts for both
 * formats, and keeps a Vdir folder. Vdir writes each file whole through QSaveFile, removes files
 * and lists them by suffix. itemIds recovers one office's ids only from names that itemFileName
 * would build, and pruneItems removes each listed file whose id is not in keep. Each id and prune
 * entry point checks isOfficeIdentity first.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "groupware.h"

namespace Groupware {
namespace {

// One file per item: "<kind>-<id>-<office><suffix>".
QString itemFileName(const char *kind, const QString &office, qint32 id, const char *suffix) {
  // ("cliente", "abc", 42, ".vcf") gives "cliente-42-abc.vcf".
  return QStringLiteral("%1-%2-%3%4").arg(QLatin1String(kind)).arg(id).arg(office, QLatin1String(suffix));
}

// Returns ids in file-name order from Vdir::fileNames; a rejected office gives an empty list.
QList<qint32> itemIds(const Vdir &folder, const char *kind, const QString &office, const char *suffix) {
  QList<qint32> ids;
  if (!isOfficeIdentity(office)) return ids;
  const QString head = QLatin1String(kind) + QLatin1Char('-');
  const QString tail = QLatin1Char('-') + office + QLatin1String(suffix);
  for (const QString &name : folder.fileNames(QLatin1String(suffix))) {
    if (!name.startsWith(head) || !name.endsWith(tail)) continue;
    // The text between head and tail: "cliente-42-abc.vcf" with head "cliente-" and tail
    // "-abc.vcf" gives "42". For office "b", "cliente-42-a-b.vcf" leaves "42-a", which does not
    // parse.
    const QStringView digits = QStringView(name).mid(head.size(), name.size() - head.size() - tail.size());
    bool ok = false;
    const qint32 id = digits.toInt(&ok);
    // Only the exact name this office writes: "attivita-07-…" is nobody's.
    if (ok && id >= 0 && name == itemFileName(kind, office, id, suffix)) ids << id;
  }
  return ids;
}

// A file that is already gone counts as removed, since Vdir::remove returns true for it; only
// failed removals are counted.
int pruneItems(const Vdir &folder, const char *kind, const QString &office, const char *suffix,
               const QSet<qint32> &keep) {
  int left = 0;
  for (const qint32 id : itemIds(folder, kind, office, suffix))
    if (!keep.contains(id) && !folder.remove(itemFileName(kind, office, id, suffix))) ++left;
  return left;
}

}  // namespace

// "a\r\r\nb" gives "a\n\nb": the first CR is followed by another CR, so it alone becomes one
// break, and the CR LF pair becomes the second.
QString plainText(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r')) {
      out += QLatin1Char('\n');
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;  // CR LF is one break
    } else if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c.category() != QChar::Other_Control) {
      out += c;
    }
  }
  return out;
}

// Accepts 1 to 64 characters, each an ASCII letter, a digit or '-'.
bool isOfficeIdentity(const QString &office) {
  if (office.isEmpty() || office.size() > 64) return false;
  for (const QChar c : office)
    if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-')))
      return false;
  return true;
}

QString appointmentFileName(const QString &office, qint32 id) {
  return itemFileName("attivita", office, id, ".ics");
}
QString contactFileName(const QString &office, qint32 id) { return itemFileName("cliente", office, id, ".vcf"); }
QString appointmentUid(const QString &office, qint32 id) {
  return QStringLiteral("attivita-%1-%2@calvasto").arg(id).arg(office);
}
QString contactUid(const QString &office, qint32 id) {
  return QStringLiteral("cliente-%1-%2@calvasto").arg(id).arg(office);
}

QList<qint32> appointmentIds(const Vdir &folder, const QString &office) {
  return itemIds(folder, "attivita", office, ".ics");
}
QList<qint32> contactIds(const Vdir &folder, const QString &office) {
  return itemIds(folder, "cliente", office, ".vcf");
}
int pruneAppointments(const Vdir &folder, const QString &office, const QSet<qint32> &keep) {
  return pruneItems(folder, "attivita", office, ".ics", keep);
}
int pruneContacts(const Vdir &folder, const QString &office, const QSet<qint32> &keep) {
  return pruneItems(folder, "cliente", office, ".vcf", keep);
}

bool Vdir::ensureReachable() const {
  if (path_.isEmpty()) return false;
  const QFileInfo info(path_);
  // After mkpath the path is checked again, because it may exist but not be a writable folder.
  if (!info.exists() && !QDir().mkpath(path_)) return false;
  const QFileInfo now(path_);
  return now.isDir() && now.isWritable();
}

// QSaveFile writes to a temporary file and swaps it in on commit; a short write is cancelled, so
// the earlier file stays intact.
bool Vdir::put(const QString &fileName, const QByteArray &content) const {
  QSaveFile file(QDir(path_).filePath(fileName));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(content) != content.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// A dangling symlink does not exist but is still a link, so it is removed instead of being
// reported as gone.
bool Vdir::remove(const QString &fileName) const {
  const QString path = QDir(path_).filePath(fileName);
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return true;
  return QFile::remove(path);
}

// Only regular entries matching "*" plus the suffix, sorted by name.
QStringList Vdir::fileNames(const QString &suffix) const {
  return QDir(path_).entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name);
}

}  // namespace Groupware
