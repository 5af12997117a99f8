#pragma once

#include <QString>

class QWidget;

// The folder picker with which the configuration chooses the archive folder.
class SelezioneDir {
 public:
  // Shows the folder dialog "Seleziona la directory", starting from strPath when it names a
  // folder. Chosen: strPath = the folder as chosen, true. Cancelled: strPath unchanged, false.
  bool OpenSel(QWidget *parent = nullptr);

  // The text of p before its first backslash (the drive of a path written the Windows way).
  static QString GetDrive(const QString &p);

  QString strPath;
};
