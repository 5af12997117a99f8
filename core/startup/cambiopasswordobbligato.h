#pragma once

#include <QDialog>

// Shown after a login whose password has expired or was set by an administrator, while the
// program has no password-change window: it says so, and closing it ends the program.
class CambioPasswordObbligato : public QDialog {
  Q_OBJECT
 public:
  explicit CambioPasswordObbligato(QWidget *parent = nullptr);

 protected:
  void reject() override;
  void closeEvent(QCloseEvent *event) override;
};
