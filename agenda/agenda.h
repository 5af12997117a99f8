#pragma once

#include <QColor>
#include <QDate>
#include <QMap>
#include <QTime>

#include "ui/form.h"

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

// "Agenda": one employee's activities at three scales: the day in half-hour boxes from 8:00 to
// 20:00, the day's week in seven lists, and a month calendar whose days with activities are bold.
// A double click on a box opens what starts there: the day list when two or more activities do,
// the meeting or the activity, or a new activity at the box's time. Cancelled activities show
// nowhere. Other windows refresh it by name after a save:
//
//   Ui::CallByName(opener, "Agenda_Refresh");  // the day grid and the bold days, not the week
class Agenda : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(QDate DataRiferimento MEMBER DataRiferimento)
 public:
  static constexpr int kBoxes = 26;  // 25 visible half hours and the hidden box of other times
  static constexpr int kHidden = 25;
  static inline const QColor kBianco{255, 255, 255};
  static inline const QColor kEseguita{192, 255, 192};
  static inline const QColor kAltroStato{255, 255, 192};
  static inline const QColor kAffollato{248, 225, 71};

  Agenda();

  QGroupBox *Frame2;
  QComboBox *Employee_Id;
  QCalendarWidget *Mese1;
  QGroupBox *Frame1;
  QList<QLineEdit *> TxtAttivita;
  QList<QLabel *> lblOra;
  QGroupBox *Agenda_Settimanale;
  QList<QTreeWidget *> GiornoSettimana;
  QPushButton *Stampa;
  QPushButton *Sincronizza;
  QTimer *Timer1;

  // The calendar's date at the last refresh of the week; the print takes its week.
  QDate DataRiferimento;

  // The day grid, and with AncheSettimanale the week lists and their captions too.
  Q_INVOKABLE void Agenda_Refresh(bool AncheSettimanale = false);
  void CaricaTendinaEmployee();
  void Evidenzia_Calendario();

  static QDate GetLunedi(const QDate &d);
  static int GetSlot(const QTime &t);  // 0-24 for 8:00-20:29, else the hidden box
  static int AdjustDurata(const QTime &durata);
  int GetIndex(const QObject *box) const;  // -1 when not a box of the grid

  // The user's actions, also for tests.
  void TxtAttivita_DblClick(int index);
  void GiornoSettimana_Click(int day);
  void GiornoSettimana_DblClick(int day, int row);
  void Stampa_Click();
  void Sincronizza_Click();

  QColor boxColor(int index) const;
  QString boxTag(int index) const;
  int selectedEmployee() const;
  QDate calendarDate() const;
  // The calendar's first visible day (six weeks are shown, Monday first).
  QDate firstVisibleDay() const;
  bool isBold(const QDate &d) const;
  const QMap<int, qint32> &slotMap() const { return slot_; }
  const QMap<int, int> &crowdingMap() const { return crowding_; }

 protected:
  void loadStep() override;
  void activateStep() override;
  void refreshStep() override { Agenda_Refresh(true); }  // the day and the week as they are now
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void GetActivity();
  void GetActivity_ForWeek();
  void SetDataTag(const QDate &d);
  void ResetColor();
  void Color_Durata();
  void Evd_Ore();
  void setBoxColor(int index, const QColor &c);
  void setCalendarDate(const QDate &d);  // without the calendar's own handlers

  QMap<int, qint32> slot_;   // box -> the last activity read that starts there
  QMap<int, int> crowding_;  // box -> -1 for one activity, the box itself for more
  QDate weekDate_;
};
