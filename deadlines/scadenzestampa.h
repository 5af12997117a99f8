#pragma once

#include <QDate>
#include <QPointer>
#include <memory>

#include "report/report.h"
#include "ui/form.h"

class DTPicker;
class QCheckBox;
class QPushButton;
class help;

// The filter both deadline prints share: set by the dialog, read by ApplyFilter.
struct ScadenzeFiltro {
  QDate Data_Da;            // first due date (always set)
  QString Data_A;           // date literal of the last due date, empty for no bound
  qint32 Responsabile = 0;  // 0 = all, as the classification ids below
  qint32 Tipo_Contabilita = 0;
  qint32 Periodo_Liquidazione = 0;
  qint32 Modello_Reddito = 0;

 protected:
  // " FROM ... WHERE DATA>=..." with the conditions and the order, after the deadline columns.
  QString fromWhere() const;
};

// The deadlines of the range, by due date across clients.
class dteScadenze : public Report::DataCommand, public ScadenzeFiltro {
 public:
  void ApplyFilter();
};

// The active clients with deadlines in the range, by name, each with its deadlines.
class dteScadenzeCliente : public Report::DataCommand, public ScadenzeFiltro {
 public:
  void ApplyFilter();
};

// "Stampa Scadenze": the plain list.
class dtrScadenze : public Report::BandedReport {
 public:
  dtrScadenze();
  // Letterhead, then the rows of the composed command.
  void init(const dteScadenze &dte);
};

// "Scadenze per cliente": one group per client; a page per client on request.
class dtrScadenzeClienti : public Report::BandedReport {
 public:
  dtrScadenzeClienti();
  void init(const dteScadenzeCliente &dte, bool paginaPerCliente);
};

// "Stampa Scadenze": the dialog of the two deadline prints.
class Scadenze_Stampa : public Ui::Form {
  Q_OBJECT
 public:
  DTPicker *Data_Da = nullptr;
  DTPicker *Data_A = nullptr;
  help *Responsabile = nullptr;
  help *Tipo_Contabilita = nullptr;
  help *Periodo_Liquidazione = nullptr;
  help *Modello_Reddito = nullptr;
  QCheckBox *RotturaCliente = nullptr;
  QCheckBox *Break = nullptr;
  QPushButton *Refresh = nullptr;

  Scadenze_Stampa();

  // Prints with the choices made; a preview still open from an earlier print is replaced.
  void Refresh_Click();
  QWidget *preview() const { return preview_; }

 protected:
  void loadStep() override;

 private:
  void filtra(ScadenzeFiltro &f) const;
  QPointer<QWidget> preview_;
};
