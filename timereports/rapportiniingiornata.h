#pragma once

#include <QDate>

#include "ui/form.h"

class CList;

// "Rapportini in giornata": the time reports of one day, of one employee or of everybody. The
// opener sets Data and Employee_Id (0 = every employee) by name before showing it. Openers reach
// it loaded (the registry loads what it opens) and may ask for another day while it is open, so
// the rows are read each time it is shown.
class Rapportini_In_Giornata : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(QDate Data MEMBER Data)
  Q_PROPERTY(int Employee_Id MEMBER Employee_Id)
 public:
  Rapportini_In_Giornata();

  QDate Data;
  int Employee_Id = 0;

  CList *CList1;

  void setVisible(bool visible) override;

 private:
  void refresh();
};
