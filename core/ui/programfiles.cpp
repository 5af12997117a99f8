/*
 * Finds the program's files and loads its plugin modules. A file beside the executable wins;
 * otherwise its install place relative to the executable is returned. Each module name is loaded
 * at most once per run, and success or failure is remembered.
 */
#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <cstdio>

namespace Ui {

QString programFile(ProgramFile kind, const QString &name) {
  const QDir bin(QCoreApplication::applicationDirPath());
  const QString beside = bin.filePath(name);
  if (QFileInfo::exists(beside)) return beside;
  // cleanPath folds the relative segments, so the returned path reads plainly in a message; it is
  // returned even when nothing is there.
  const QString installed = QDir::cleanPath(
      bin.filePath(QStringLiteral("%1/%2").arg(
          QLatin1String(kind == ProgramFile::Module ? CALVASTO_MODULES_FROM_BIN : CALVASTO_MANUAL_FROM_BIN), name)));
  return installed;
}

QObject *loadModule(const QString &name, const char *what, const std::function<void()> &beforeLoad) {
  static QHash<QString, QObject *> loaded;  // a module that failed is not asked again
  if (const auto found = loaded.constFind(name); found != loaded.cend()) return *found;
  QObject *instance = nullptr;
  const QString file = programFile(ProgramFile::Module, name);
  if (!QFileInfo::exists(file)) {
    std::fprintf(stderr, "%s non disponibile: manca %s\n", what, qPrintable(file));
  } else {
    if (beforeLoad) beforeLoad();
    QPluginLoader loader(file);
    instance = loader.instance();
    if (!instance) std::fprintf(stderr, "%s non disponibile: %s\n", what, qPrintable(loader.errorString()));
  }
  // A null instance is cached too, so a missing or refused module is reported once and beforeLoad
  // never runs twice for it.
  loaded.insert(name, instance);
  return instance;
}

}  // namespace Ui
