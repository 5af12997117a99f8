#pragma once

#include <QPointer>

#include "dal/recordset.h"
#include "report/report.h"
#include "ui/form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class help;

// The filter both delay prints share: one month, a responsible employee and the clients'
// classification (0 = all).
struct RitardoFiltro {
  int Anno = 0;
  int Mese = 0;
  qint32 Responsabile = 0;
  qint32 Tipo_Contabilita = 0;
  qint32 Periodo_Liquidazione = 0;
  qint32 Modello_Reddito = 0;

 protected:
  // "WHERE MONTH(DATA)=... AND YEAR(DATA)=..." and the conditions that are set.
  QString where() const;
};

// The average delay per deadline type, through the work table SCADENZE_RITARDO.
class dteScadenzeRitardo : public Report::DataCommand, public RitardoFiltro {
 public:
  // Empties and refills the work table (in the caller's transaction) and keeps the rows it wrote.
  // False when a write failed; its box has been shown. Throws DAL::DbError when the reading fails.
  bool ApplyFilter();
  // The rows of the last fill, in the order of the types: what the print shows. Every desk shares
  // the table, and another desk's fill may land in it before this one reads it back.
  const DAL::Recordset &righe() const { return righe_; }

 private:
  DAL::Recordset righe_;
};

// The average delay per responsible employee, split by type.
class dteScadenzeRitardoDip : public Report::DataCommand, public RitardoFiltro {
 public:
  void ApplyFilter();
};

class dtrScadenzeRitardo : public Report::BandedReport {
 public:
  dtrScadenzeRitardo();
  void init(const Report::ReportData &rows);
};

class dtrScadenzeRitardo_Dipendente : public Report::BandedReport {
 public:
  dtrScadenzeRitardo_Dipendente();
  void init(const dteScadenzeRitardoDip &dte);
};

// "Analisi Ritardi Scadenze": the dialog of the two delay prints.
class Scadenze_Ritardo : public Ui::Form {
  Q_OBJECT
 public:
  QLineEdit *Anno = nullptr;
  QComboBox *Mese = nullptr;
  help *Responsabile = nullptr;
  help *Tipo_Contabilita = nullptr;
  help *Periodo_Liquidazione = nullptr;
  help *Modello_Reddito = nullptr;
  QCheckBox *split = nullptr;
  QPushButton *Refresh = nullptr;

  Scadenze_Ritardo();

  // Prints the chosen month; a year that is no year shows its box and prints nothing.
  void Refresh_Click();
  QWidget *preview() const { return preview_; }

 protected:
  void loadStep() override;

 private:
  bool filtra(RitardoFiltro &f) const;
  QPointer<QWidget> preview_;
};
