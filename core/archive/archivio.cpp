#include "archivio.h"

#include <QDir>
#include <QFileInfo>

#include "ui/runstate.h"

namespace DAL {
namespace {

// Absolute and clean, with the links of the part that exists resolved. The part that does not
// exist yet is kept as written (after removing "." and "..").
QString resolved(const QString &path) {
  const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  QString existing = clean;
  QString rest;
  while (!QFileInfo::exists(existing)) {
    const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return clean;
    rest.prepend(existing.mid(slash));
    existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
  }
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  if (canonical.isEmpty()) return clean;
  return QDir::cleanPath(canonical + rest);
}

std::optional<QString> archiveRoot() {
  const QString dir = DirectoryArchivio().trimmed();
  if (dir.isEmpty()) return std::nullopt;
  const QFileInfo info(dir);
  if (!info.isDir()) return std::nullopt;
  const QString canonical = info.canonicalFilePath();
  if (canonical.isEmpty()) return std::nullopt;
  return canonical;
}

bool isBelow(const QString &resolvedPath, const QString &root) {
  const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
  return resolvedPath.size() > prefix.size() && resolvedPath.startsWith(prefix);
}

}  // namespace

bool IsInArchivio(const QString &percorso) {
  const auto root = archiveRoot();
  if (!root || percorso.trimmed().isEmpty()) return false;
  return isBelow(resolved(percorso), *root);
}

QString PercorsoArchivio(const QString &percorso) {
  const auto root = archiveRoot();
  if (!root || percorso.trimmed().isEmpty()) return {};
  const QString path = resolved(percorso);
  if (!isBelow(path, *root)) return {};
  return QDir(*root).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

std::optional<QString> PercorsoCompletoArchivio(const QString &relativo) {
  const auto root = archiveRoot();
  if (!root) return std::nullopt;
  QString rel = relativo;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString path = resolved(*root + QLatin1Char('/') + rel);
  if (!isBelow(path, *root)) return std::nullopt;
  return path;
}

}  // namespace DAL
