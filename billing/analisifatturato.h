#pragma once

#include <array>

#include "ui/form.h"

class DTPicker;
namespace Charts {
class View;
}
class help;
class QGroupBox;
class QLabel;
class QPushButton;

// "Analisi Fatturato": for a period and, optionally, one client, the billable amounts of the
// time reports invoiced, held in drafts only, and still to be billed, with their sum and a chart.
// Each amount counts a report once, however many documents hold it; a report in an invoice never
// counts as in a draft. Invoiced and draft amounts follow the documents' dates, the amount to
// bill the reports' own dates. The figures are computed on opening and by "Search" only.
class AnalisiFatturato : public Ui::Form {
  Q_OBJECT
 public:
  QGroupBox *Frame1 = nullptr;  // "Periodo di analisi"
  DTPicker *DT_dataDa = nullptr;
  DTPicker *DT_dataA = nullptr;
  help *HlpCliente = nullptr;
  QPushButton *Search = nullptr;
  QLabel *Fatturato = nullptr;
  QLabel *Bozze = nullptr;
  QLabel *Rapportini = nullptr;
  QLabel *Totale = nullptr;
  Charts::View *MSChart1 = nullptr;

  AnalisiFatturato();

  // Recomputes the amounts, the labels and the chart from the period and the client shown.
  Q_INVOKABLE void RefreshData();

  // The chart's values: 0 invoiced, 1 in drafts, 2 to be billed.
  std::array<double, 3> valori() const { return valori_; }

 protected:
  void loadStep() override;

 private:
  double somma(const QString &sql) const;  // throws DAL::DbError

  std::array<double, 3> valori_{};
};
