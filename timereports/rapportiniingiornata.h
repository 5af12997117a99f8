#pragma once

#include <QDate>

#include "ui/form.h"

class CList;

// "Rapportini in giornata": the time reports of one day, of one employee or of everybody. The
// opener sets Data and Employee_Id (0 = every employee) by name before showing it; the rows
// are read when the window loads, so a request while it is open shows what it already lists.
class Rapportini_In_Giornata : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(QDate Data MEMBER Data)
  Q_PROPERTY(int Employee_Id MEMBER Employee_Id)
 public:
  Rapportini_In_Giornata();

  QDate Data;
  int Employee_Id = 0;

  CList *CList1;

 protected:
  void loadStep() override;
};
