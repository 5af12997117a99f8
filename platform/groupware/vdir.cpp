#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "groupware.h"

namespace Groupware {

bool Vdir::ensureReachable() const {
  if (path_.isEmpty()) return false;
  const QFileInfo info(path_);
  if (!info.exists() && !QDir().mkpath(path_)) return false;
  const QFileInfo now(path_);
  return now.isDir() && now.isWritable();
}

bool Vdir::put(const QString &fileName, const QByteArray &content) const {
  QSaveFile file(QDir(path_).filePath(fileName));
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(content) != content.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool Vdir::remove(const QString &fileName) const {
  const QString path = QDir(path_).filePath(fileName);
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return true;
  return QFile::remove(path);
}

QStringList Vdir::fileNames(const QString &suffix) const {
  return QDir(path_).entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name);
}

}  // namespace Groupware
