#pragma once

#include <QDate>
#include <array>

#include "ui/form.h"

class DTPicker;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class help;

// The operator's week of time reports, Monday to Sunday of the date chosen: one grid per day
// (index 0 Monday … 6 Sunday) with the day's total, and "+" under each day opening the
// time-report window on a new report of that day, with the time still missing to the daily
// target when "Quadratura alle" is ticked. The time-report window calls RefreshWeek after a
// save of a report opened from here.
class RapportiniSettimana : public Ui::Form {
  Q_OBJECT
 public:
  QGroupBox *Frame1 = nullptr;
  help *HlpDipendente = nullptr;
  DTPicker *DTPicker1 = nullptr;
  QPushButton *Search = nullptr;
  QPushButton *SettimanaPrec = nullptr;
  QPushButton *SettimanaSucc = nullptr;
  QGroupBox *Frame2 = nullptr;
  QCheckBox *ChkQuadratura = nullptr;
  DTPicker *OreQuadratura = nullptr;
  std::array<QLabel *, 7> ggNum{};
  std::array<QTableWidget *, 7> LstRapportini{};
  std::array<QLabel *, 7> TotOre{};
  std::array<QPushButton *, 7> AggiungiRapportino{};

  RapportiniSettimana();

  // Reloads the seven days of the week holding DTPicker1's date.
  Q_INVOKABLE void RefreshWeek();

  QDate lunedi() const { return lunedi_; }  // Monday of the week shown
  int totaleMinuti(int day) const { return totali_[day]; }
  // A day's total as shown: hours (beyond 24 when so) and minutes.
  static QString testoDurata(int minutes);

  // The user's clicks.
  void Search_Click();
  void SettimanaPrec_Click();
  void SettimanaSucc_Click();
  void AggiungiRapportino_Click(int day);
  void LstRapportini_DblClick(int day);

 protected:
  void loadStep() override;
  void refreshStep() override { RefreshWeek(); }  // reports saved elsewhere since count
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void loadDay(int day, const QDate &date);
  QDate lunedi_;
  std::array<int, 7> totali_{};
};
