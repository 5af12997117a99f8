#pragma once

#include "ui/form.h"

class CList;
class QGroupBox;
class QLineEdit;

// "Gestione Accesso": the supervisor sets the password of any employee. Saving creates the
// employee's ACCESSO row when there is none (which makes the employee an operator) and marks the
// password as set by the administrator, so its owner must change it at the next login.
//
// No stored password is ever read into the boxes: they show only what the supervisor types.
class Gestione_Accesso : public Ui::Form {
  Q_OBJECT
 public:
  Gestione_Accesso();

  CList *CList1;
  QGroupBox *Frame1;
  QWidget *Dettaglio;
  QLineEdit *Pass;
  QLineEdit *Conferma_Password;

  qint32 currentEmployee() const { return employeeId_; }

  // The record-window operations the list and the toolbar call; there is no NewRow.
  Q_INVOKABLE void Detail();
  Q_INVOKABLE bool EditRow();  // false when no employee is selected
  Q_INVOKABLE void CancelEditRow();
  Q_INVOKABLE void SaveRow();  // a refusal or a failed write sets Main::ErrOnSave

 protected:
  void loadStep() override;

 private:
  void stayEditing();
  qint32 employeeId_ = 0;
};
