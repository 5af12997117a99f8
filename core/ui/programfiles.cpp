#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Ui {

QString programFile(ProgramFile kind, const QString &name) {
  const QDir bin(QCoreApplication::applicationDirPath());
  const QString beside = bin.filePath(name);
  if (QFileInfo::exists(beside)) return beside;
  const QString installed = QDir::cleanPath(
      bin.filePath(QStringLiteral("%1/%2").arg(
          QLatin1String(kind == ProgramFile::Module ? CALVASTO_MODULES_FROM_BIN : CALVASTO_MANUAL_FROM_BIN), name)));
  return installed;
}

}  // namespace Ui
