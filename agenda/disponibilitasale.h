#pragma once

#include "monthgrid.h"
#include "ui/form.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// "Disponibilità Sale": the hours each meeting room is booked on each day of a month, a row per
// room. A room's day counts its entries outside meetings and each meeting once with its expected
// duration. A cell lists the room's activities of the day, a day number every activity of the
// day. The rooms are read when the window loads; "Refresh" rebuilds the grid for them.
class Disponibilita_Sale : public Ui::Form {
  Q_OBJECT
 public:
  Disponibilita_Sale();

  QLineEdit *Anno = nullptr;
  QComboBox *Mese = nullptr;  // item data: the month's number
  QPushButton *Refresh = nullptr;
  MonthGrid *Frame2 = nullptr;  // draws the rooms' names (lblSale), day numbers (btnLbl), cells (Rettangolo)
  QGroupBox *Frame1 = nullptr;  // "Legenda"

  void MakeTimeSheet();
  void ClearTimeSheet() { Frame2->ClearTimeSheet(); }
  static double SumHourInDay(DAL::Recordset &rs, const QDate &day) {
    return MonthGrid::SumHourInDay(rs, day);
  }
  static int GiorniMese(int mese) { return MonthGrid::GiorniMese(mese); }

  // The booked hours of a room on a day.
  static double oreSala(qint32 sala, const QDate &day);

 protected:
  void loadStep() override;

 private:
  QList<MonthGrid::Row> sale_;
};

// Registers the room-availability window.
void registerDisponibilitaSaleWindows();
