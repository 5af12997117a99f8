#include "selezionedir.h"

#include <QDir>
#include <QFileInfo>

#include "ui/seams.h"

bool SelezioneDir::OpenSel(QWidget *parent) {
  const QString start = QFileInfo(strPath).isDir() ? strPath : QDir::currentPath();
  const QString chosen = Ui::getExistingDirectory(parent, QStringLiteral("Seleziona la directory"), start);
  if (chosen.isEmpty()) return false;
  // Kept as chosen (a mount point stays a mount point); only a trailing separator goes.
  strPath = QDir::cleanPath(chosen);
  return true;
}

QString SelezioneDir::GetDrive(const QString &p) {
  const qsizetype slash = p.indexOf(QLatin1Char('\\'));
  return slash < 0 ? p : p.left(slash);
}
