#pragma once

#include <QDate>

#include "ui/form.h"

class CList;

// "Attivita in Giornata": the activities of one day, of one employee (0: anyone), in one meeting
// room (0: any). Callers set the three properties by name and show it; every showing lists again
// from them, also while the window is open. A list by room leaves out cancelled activities.
class Attivita_Lista_PopUp : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(QDate Data MEMBER Data)
  Q_PROPERTY(int Employee_Id MEMBER Employee_Id)
  Q_PROPERTY(int Sale_Riunioni_Id MEMBER Sale_Riunioni_Id)
 public:
  Attivita_Lista_PopUp();

  CList *CList1;

  QDate Data;
  int Employee_Id = 0;
  int Sale_Riunioni_Id = 0;

  void setVisible(bool visible) override;

 private:
  void refresh();
};
