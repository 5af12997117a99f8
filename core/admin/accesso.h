#pragma once

#include "ui/form.h"

class QLineEdit;
class QPushButton;

// "Inserire Nuova Password": the logged-in operator changes their own password. Opened from the
// menu (a voluntary change) or by the login when the password has expired or was set by an
// administrator (a forced change, Main::ForzaAccesso): then the frame is shown only after a
// successful change, and closing the window ends the program.
//
// The old password is checked against the stored hash, never against a copy kept since the
// login, so a second change in the same run works too. A window of its own, not a child of the
// frame (the frame is still hidden during a forced change).
class Accesso : public Ui::Form {
  Q_OBJECT
 public:
  Accesso();

  QLineEdit *Password_Old;
  QLineEdit *Password;
  QLineEdit *Conferma_Password;
  QPushButton *Save;

 public slots:
  // The change: the checks in order, each with its box; then the write, and after a forced
  // change the frame, the desktop and the reminders. False when refused or not written.
  bool Save_Click();

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
};
