#pragma once

#include <QDate>
#include <QPointer>

#include "ui/form.h"

class CList;

// "Attivita in Giornata": the activities of one day, of one employee (0: anyone), in one meeting
// room (0: any). Callers set the three properties by name and show it; every showing lists again
// from them, also while the window is open. A list by room leaves out cancelled activities.
// A double click on a meeting row opens the meeting seen from the agenda. Esc closes it, and so
// does closing the window set as its Opener.
class Attivita_Lista_PopUp : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(QDate Data MEMBER Data)
  Q_PROPERTY(int Employee_Id MEMBER Employee_Id)
  Q_PROPERTY(int Sale_Riunioni_Id MEMBER Sale_Riunioni_Id)
  Q_PROPERTY(QObject *Opener READ opener WRITE setOpener)
 public:
  Attivita_Lista_PopUp();
  CList *CList1;
  QDate Data;
  int Employee_Id = 0;
  int Sale_Riunioni_Id = 0;

  QObject *opener() const { return opener_; }
  void setOpener(QObject *opener);

  void setVisible(bool visible) override;
  // The list's double click: a meeting row opens its meeting; false, as nothing is edited here.
  Q_INVOKABLE bool EditRow();

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void refresh();
  QPointer<QObject> opener_;
};

// Opens the meeting seen from the agenda (Riunioni_Da_Agenda) when the activity is a participant's
// entry of a meeting; false for any other activity, nothing opened. A failing query shows its box.
bool ApriRiunioneDellAttivita(qint32 activityId);
