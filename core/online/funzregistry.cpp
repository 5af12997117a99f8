/*
 * Maps registry-style paths onto Ui::settingsStore, keyed by organisation and application.
 * OpenRegistryPath checks a path and records it in a process-wide table under a fresh positive
 * handle. GetRegistryValue and SetRegistryValue each open their path, read or write through the
 * store, then close the handle, so no handle they open outlives the call.
 */
#include "funzregistry.h"

#include <QHash>
#include <QStringList>

#include "ui/seams.h"

namespace FunzRegistry {
namespace {

// An opened path. Only the user's root holds stores: Software\<organisation>\<application>.
// Shorter paths below it open as containers without values.
struct OpenKey {
  QString organisation;
  QString application;
  bool hasValues() const { return !application.isEmpty(); }
};

QHash<qint32, OpenKey> &openKeys() {
  static QHash<qint32, OpenKey> keys;
  return keys;
}

qint32 newHandle(const OpenKey &key) {
  static qint32 next = 0;
  do {
    // Handles count up from 1 and start again at 1 near the top of the positive range, skipping
    // any still open, so a handle is never 0 or -1.
    next = next >= 0x7ffffff0 ? 1 : next + 1;
  } while (openKeys().contains(next));
  openKeys().insert(next, key);
  return next;
}

bool knownRoot(const QString &name) {
  static const QStringList roots{
      QStringLiteral("HKEY_CLASSES_ROOT"),     QStringLiteral("HKEY_CURRENT_USER"),
      QStringLiteral("HKEY_LOCAL_MACHINE"),    QStringLiteral("HKEY_USERS"),
      QStringLiteral("HKEY_PERFORMANCE_DATA"), QStringLiteral("HKEY_CURRENT_CONFIG")};
  // Roots match in any letter case.
  return roots.contains(name.toUpper());
}

// A value longer than this could not be read by the service's own tools either.
constexpr int kMaxValueBytes = 256;

}  // namespace

qint32 OpenRegistryPath(const QString &path) {
  // Empty parts are dropped, so repeated or trailing backslashes change nothing.
  const QStringList parts = path.trimmed().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  if (parts.isEmpty() || parts.size() > 32 || !knownRoot(parts[0])) return -1;
  // Only the current user's settings exist on this platform.
  if (parts[0].toUpper() != QLatin1String("HKEY_CURRENT_USER")) return -1;
  if (parts.size() >= 2 && parts[1].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0) return -1;
  // A path has four parts at most: the root, Software, the organisation and the application.
  if (parts.size() > 4) return -1;  // stores have no sub-keys
  OpenKey key;
  if (parts.size() >= 3) key.organisation = parts[2];
  if (parts.size() == 4) {
    key.application = parts[3];
    // Only a full four-part path checks that its store exists. Shorter paths open with no values,
    // so reading them gives kErroreChiave and writing to them stores nothing.
    if (!Ui::settingsStore().exists(key.organisation, key.application)) return -1;
  }
  return newHandle(key);
}

qint32 CloseRegistryKey(qint32 handle) { return openKeys().remove(handle) ? 0 : -1; }

QString GetRegistryValue(const QString &path, const QString &name) {
  const qint32 handle = OpenRegistryPath(path);
  if (handle == -1) return kErroreChiave;
  const OpenKey key = openKeys().value(handle);
  QString result = kErroreChiave;
  if (key.hasValues()) {
    const auto value = Ui::settingsStore().read(key.organisation, key.application, name.trimmed());
    // A value longer than 256 bytes in UTF-8 reads as kErroreChiave, just like a missing one.
    if (value && value->toUtf8().size() <= kMaxValueBytes) result = *value;
  }
  CloseRegistryKey(handle);
  return result;
}

qint32 SetRegistryValue(const QString &path, const QString &name, const QString &value) {
  const qint32 handle = OpenRegistryPath(path);
  if (handle == -1) return -1;
  const OpenKey key = openKeys().value(handle);
  if (key.hasValues()) Ui::settingsStore().write(key.organisation, key.application, name, value);
  return CloseRegistryKey(handle);
}

}  // namespace FunzRegistry
