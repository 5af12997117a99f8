#pragma once

#include <memory>

#include "forms/registryeditor.h"
#include "report/report.h"

class DTPicker;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The receipt's data: one hand-over of CONSEGNE with its client's columns.
class dteConsegna : public Report::DataCommand {
 public:
  void FixDetail(int id);
};

// "Stampa Ricevuta": the signed receipt of one hand-over, below the office letterhead.
class Stampa_Ricevuta : public Report::BandedReport {
 public:
  Stampa_Ricevuta();
};

// "Consegna Documenti": documents handed over to clients (CONSEGNE), newest hand-over first.
// Whoever saves a row marked "Consegnato:" becomes its deliverer; a row handed over by another
// operator is neither edited nor saved. "Stampa Ricevuta" prints the receipt of the row shown,
// "Salva e Stampa" saves the row being entered and prints its receipt.
class ConsegnaDocumenti : public RegistryEditor {
  Q_OBJECT
 public:
  ConsegnaDocumenti();
  ~ConsegnaDocumenti() override;

  // Search box "Consegna Documenti".
  QGroupBox *SearchBox;
  QCheckBox *srCheckTipo;
  Lookup *srTipo;
  DTPicker *Data_consegna;
  QLineEdit *Ragione_Soc;
  QCheckBox *srConsegnato;
  QPushButton *Search;

  QPushButton *btnRicevuta;   // "Stampa Ricevuta"
  QPushButton *btnSavePrint;  // "Salva e Stampa"

  // Dettaglio, in column order.
  QLineEdit *Titolo;
  Lookup *Tipo;
  help *Clienti_Id;
  QCheckBox *Consegnato;
  DTPicker *Data_Ritiro;
  QPlainTextEdit *Note_Estese;
  QLineEdit *Consegnato_Da;  // hidden

  Q_INVOKABLE void Detail() override;
  Q_INVOKABLE void Detail(int id);  // that row; 0: the row selected in the list
  Q_INVOKABLE void NewRow() override;
  Q_INVOKABLE bool EditRow() override;
  Q_INVOKABLE void SaveRow() override;
  Q_INVOKABLE void CancelEditRow() override;

  void Cerca();           // "Search"
  void StampaRicevuta();  // "Stampa Ricevuta"
  void SalvaEStampa();    // "Salva e Stampa"

  dteConsegna &dte() { return dte_; }

 protected:
  void loadStep() override;
  void activateStep() override;
  QString listQuery() const override;
  bool checkRequired() override;

 private:
  // Handed over by an operator other than the current one: never changed here.
  bool consegnatoDaAltri(qint32 id);
  void refuseAltroUtente();
  void ricevuta(qint32 id);

  dteConsegna dte_;
  std::unique_ptr<Stampa_Ricevuta> report_;
};
