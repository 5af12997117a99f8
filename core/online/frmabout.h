#pragma once

#include <QDialog>

// Information on the remote-assistance service, with its support numbers.
class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget *parent = nullptr);

  // "Tel: <tel> - Fax: <fax>", each part only when its value can be read.
  static QString numeriAssistenza();
};
