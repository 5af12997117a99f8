#pragma once

#include <QDate>
#include <QList>

#include "ui/form.h"

class QFrame;
class QLabel;

// "Stampa Agenda settimanale": one employee's week laid out on the window itself, seven day boxes
// with one label per activity (at most seven a day), printed as the window's image. Each
// activation lays the week out again and asks for the printer; a cancel hides the window.
//
//   stampa->setProperty("Employee_Id", id);
//   stampa->setProperty("Data", monday);
//   WindowRegistry::instance().show("Agenda_Stampa");
class Agenda_Stampa : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(int Employee_Id MEMBER Employee_Id)
  Q_PROPERTY(QDate Data MEMBER Data)
 public:
  static constexpr int kPerGiorno = 7;

  Agenda_Stampa();

  QLabel *Intestazione;
  QList<QFrame *> Riquadro;
  QList<QLabel *> Intestazione_Giorno;
  QList<QLabel *> lblAttivita;  // element 0 is the template, never shown

  int Employee_Id = 0;
  QDate Data;

  void RefreshData();
  void Clear();
  void MakeLabel();
  void FillGiorno(const QDate &d);

 protected:
  void activateStep() override;
};
