#pragma once

#include <QHash>
#include <QVariant>

#include "agenda/monthgrid.h"
#include "ui/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;

namespace Analyses {

// "Analisi Dipendenti": above, each active employee's activities, hours of time reports and
// clients of the year beside the office's totals; below, the month time sheet of the same
// employees, coloured by the hours of their activities (estimated) or of their time reports
// (spent), as the tab chooses. A cell opens the day list of that employee, a day number the day
// list of everybody. The statistics are built once per loading, after the window's first paint.
class Analisi_Dipendenti : public Ui::Form {
  Q_OBJECT
 public:
  Analisi_Dipendenti();

  QTreeWidget *Statistiche = nullptr;
  QTabBar *TabStrip = nullptr;   // "Attivita", "Rapportini": the key is each tab's data
  MonthGrid *Grafico = nullptr;  // draws the names (lblEmployee), day numbers (btnLbl), cells (Rettangolo)
  QComboBox *Mese = nullptr;     // item data: the month's number
  QLineEdit *Anno = nullptr;
  QPushButton *btnRefresh = nullptr;
  QGroupBox *Frame1 = nullptr;  // "Legenda"

  // The statistics.
  double GetTotRapportini(qint32 employeeId = 0) const;
  // The activities (as text), the hours and the active clients (as text) of the office; empty.
  QVariantList GetTotaliStudio() const;
  // One row per active employee read at loading, twelve columns: the ten of the list and two empty ones.
  QList<QVariantList> GeneraStatistiche();
  qint32 GetCliForEmp(qint32 employeeId) const;
  qint32 GetAttPerEmp(qint32 employeeId) const;
  void MakeList();

  // The time sheet.
  static int GiorniMese(int mese) { return MonthGrid::GiorniMese(mese); }
  void ClearTimeSheet() { Grafico->ClearTimeSheet(); }
  static double SumHourInDay(DAL::Recordset &rs, const QDate &day) {
    return MonthGrid::SumHourInDay(rs, day);
  }
  void MakeTimeSheet();

  QString tabKey() const;  // the key of the selected tab

 protected:
  void loadStep() override;

 private:
  struct Figure;
  class Conteggio;
  QHash<qint32, Figure> figure() const;
  QList<QVariantList> statistiche(const QHash<qint32, Figure> &figure) const;
  void riempiLista(const QList<QVariantList> &righe);
  void leggiDipendenti();
  void ordina(int colonna);
  void apriGiorno(const QDate &day, qint32 employee) const;

  int anno_ = 0;                      // the year of the statistics: the current one at loading
  QList<MonthGrid::Row> dipendenti_;  // the active employees, read once per loading
  bool discendente_ = false;          // the list's one sort order
};

// Registers the employee analysis window.
void registerDipendentiWindows();

}  // namespace Analyses
