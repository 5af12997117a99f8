#include "archivio.h"

#include <QDir>
#include <QFileInfo>

#include "dal/dal.h"
#include "ui/runstate.h"

namespace DAL {
namespace {

// The path the system would open, absolute: walked one name at a time as the system does, so a
// link is followed before a ".." after it climbs out of the link's target (A/link/../x is x
// beside the target, not A/x). Names that do not exist yet are kept as written. Nothing when
// a link in the path leads nowhere (broken or looping): where it would lead is unknown.
std::optional<QString> resolved(const QString &path) {
  const QStringList names = QDir::fromNativeSeparators(QDir::current().absoluteFilePath(path))
                                .split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString at = QStringLiteral("/");
  for (const QString &name : names) {
    if (name == QLatin1String(".")) continue;
    if (name == QLatin1String("..")) {
      at = QFileInfo(at).path();  // the parent of a resolved folder; "/" stays "/"
      continue;
    }
    const QString next = at.endsWith(QLatin1Char('/')) ? at + name : at + QLatin1Char('/') + name;
    const QFileInfo info(next);
    if (info.isSymLink()) {
      const QString target = info.canonicalFilePath();
      if (target.isEmpty()) return std::nullopt;
      at = target;
    } else {
      at = next;
    }
  }
  return at;
}

std::optional<QString> archiveRoot() {
  const QString dir = CartellaArchivio().trimmed();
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

QString workingFolder() { return QDir::cleanPath(QFileInfo(databasePath()).absolutePath()); }

// Archivio or Archivio\Clienti; not /srv/docs, \\srv\docs, \docs or X:\docs.
bool relativeSetting(const QString &setting) {
  if (setting.isEmpty() || setting.startsWith(QLatin1Char('\\')) || setting.startsWith(QLatin1Char('/')))
    return false;
  if (setting.size() >= 2 && setting.at(1) == QLatin1Char(':')) return false;
  return QDir::isRelativePath(setting);
}

}  // namespace

QString CartellaArchivio() {
  RunState &state = RunState::instance();
  if (state.leggiImpostazioneArchivio)
    if (const std::optional<QString> impostazione = state.leggiImpostazioneArchivio();
        impostazione && *impostazione != state.impostazioneArchivio)
      AdottaImpostazioneArchivio(*impostazione);
  return state.directoryArchivio;
}

void AdottaImpostazioneArchivio(const QString &impostazione) {
  RunState &state = RunState::instance();
  state.impostazioneArchivio = impostazione;
  state.directoryArchivio = CartellaArchivioDa(impostazione);
}

QString CartellaArchivioDa(const QString &impostazione) {
  const QString setting = impostazione.trimmed();
  if (!relativeSetting(setting)) return setting;
  QString relative = setting;
  relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QDir::cleanPath(QDir(workingFolder()).absoluteFilePath(relative));
}

QString ImpostazioneArchivioDi(const QString &cartella) {
  if (!QDir::isAbsolutePath(cartella)) return cartella;
  const QString base = workingFolder();
  const QString folder = QDir::cleanPath(cartella);
  if (!folder.startsWith(base + QLatin1Char('/')) || folder.size() == base.size() + 1) return cartella;
  return QDir::toNativeSeparators(folder.mid(base.size() + 1));
}

bool IsInArchivio(const QString &percorso) {
  const auto root = archiveRoot();
  if (!root || percorso.trimmed().isEmpty()) return false;
  const auto path = resolved(percorso);
  return path && isBelow(*path, *root);
}

QString PercorsoArchivio(const QString &percorso) {
  const auto root = archiveRoot();
  if (!root || percorso.trimmed().isEmpty()) return {};
  const auto path = resolved(percorso);
  if (!path || !isBelow(*path, *root)) return {};
  return QDir(*root).relativeFilePath(*path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

std::optional<QString> PercorsoCompletoArchivio(const QString &relativo) {
  const auto root = archiveRoot();
  if (!root) return std::nullopt;
  QString rel = relativo;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const auto path = resolved(*root + QLatin1Char('/') + rel);
  if (!path || !isBelow(*path, *root)) return std::nullopt;
  return path;
}

}  // namespace DAL
