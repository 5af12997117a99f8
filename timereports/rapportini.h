#pragma once

#include <QDateTime>
#include <QPointer>

#include "dal/recordset.h"
#include "forms/registryeditor.h"

class DTPicker;
class QLabel;
class QPushButton;

// The operator at the keyboard, as the time-report windows read it.
namespace Timereports {
qint32 operatore();  // Employee_Id
bool supervisore();  // Supervisore
// The search both report lists share: a part of the client's name, the first day, and the
// employee (whoever is no supervisor searches only their own reports).
QString filtroRicerca(const QString &ragioneSociale, const QDate &dal, qint32 dipendenteScelto);
double costoOrario();              // Costo_Orario; 0 when none
bool opzione(const QString &key);  // a yes/no setting; absent counts as no
}  // namespace Timereports

// "Gestione Rapportini": the time reports (RAPPORTINI), one row per piece of work for a client,
// priced from its service item (timereports/pricing.h) as time, quantity or item change.
// Full layout: search, list and detail; short layout: the detail alone, for the windows that
// open it on one report or on a new one, reached by name:
//
//   QObject *w = WindowRegistry::instance().open("Rapportini");
//   if (Ui::OpenRecord(w, "ExtNew", this, day, clientId, QDateTime(QDate(1899, 12, 30), time))) ...
//   if (Ui::OpenRecord(w, "extDetail", reportId, this)) ...
//   if (Ui::OpenRecord(w, "NewFromCronometro", stopwatchId)) ...
//
// Each answers whether it opened the record: false when the user kept the report being typed.
// After a save in the short layout the opener gets Agenda_Refresh and RefreshWeek (and, for
// the billing wizard, Refresh_LstRapportini) by name; an opener without them is skipped.
// Locks: a report in a draft or invoice is not changed (except for the wizard); a validated
// report or another employee's is changed only by a supervisor, and only its billing fields.
class Rapportini : public RegistryEditor {
  Q_OBJECT
  Q_PROPERTY(int Rapportini_Id READ Rapportini_Id WRITE setRapportini_Id)
  Q_PROPERTY(bool OpenFromScadenze MEMBER OpenFromScadenze)
  Q_PROPERTY(int CreatoDaParcellazione MEMBER CreatoDaParcellazione)
 public:
  Rapportini();

  // Search (not bound).
  QGroupBox *SearchBox;  // "Filtri Ricerca Rapportini"
  help *SrcDipendente;   // supervisors only
  DTPicker *Data_Ini;
  QLineEdit *Ragione_Soc;
  QPushButton *Search;

  // Dettaglio, in column order.
  DTPicker *Data_Creazione;
  help *Clienti_Id;
  help *Rapportini_Voci_Id;
  help *Pratiche_Id;
  DTPicker *Tempo_Impiegato;
  QLineEdit *Quantita;  // quantity items only
  QLineEdit *Importo;   // the cost
  QLineEdit *Importo_Fatturazione;
  QCheckBox *da_fatturare;
  QLineEdit *Note_Estese;
  QLineEdit *Employee_Id;
  QLineEdit *Division_Id;
  QPushButton *CmdElimina;

  bool OpenFromScadenze = false;  // opened by the deadline pop-up: its grid waits for us
  int CreatoDaParcellazione = 0;  // -1 while working for the billing wizard
  QPointer<QObject> rtnForm;      // the opener of the short layout

  int Rapportini_Id() const { return id_; }
  void setRapportini_Id(int id) { id_ = id; }
  bool isShortMode() const { return shortMode_; }

  Q_INVOKABLE void NewRow() override;
  Q_INVOKABLE bool EditRow() override;  // false when the locks leave nothing to change
  Q_INVOKABLE void SaveRow() override;
  Q_INVOKABLE void CancelEditRow() override;
  Q_INVOKABLE void Detail() override;

  // A new report in the short layout for refForm: the day (1 January 1900 keeps today), the
  // client (0 none) and the time spent as the time of a date-time (00:00 keeps 00:00).
  Q_INVOKABLE bool ExtNew(QObject *refForm, const QDateTime &data, int cliente, const QDateTime &tempoImp);
  // One report in the short layout for refForm; id 0 hides the window, unless a report is being typed.
  Q_INVOKABLE bool extDetail(int id, QObject *refForm);
  // A new report from the stopwatch CRONOMETRI.ID = id, which its save closes. The report of that
  // stopwatch being typed already comes forward as typed.
  Q_INVOKABLE bool NewFromCronometro(int id);
  Q_INVOKABLE void SetShortMode();
  Q_INVOKABLE void Restore_Object_Position();

  // The amount to bill is shown when flag holds and the operator is a supervisor.
  void ControlCampiFatturazione(bool &flag);
  bool IsFatturato();                                      // the current report is in a draft or invoice
  bool CanEdit(const DAL::Recordset &rs);                  // fully editable by the operator
  void ModificaSoloFatturabile(const DAL::Recordset &rs);  // only the billing fields
  void Cerca();                                            // "Search"
  void Elimina();                                          // "Elimina"

 protected:
  void loadStep() override;
  void activateStep() override;
  void unloadStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
  void rereadRow() override;
  bool showRecordAgain() override;

 private:
  void voceCambiata(qint32 id);
  void calcola();  // the pricing of the current item, time and quantity
  void loadReport(const DAL::Recordset &rs);  // shown as read, not priced again
  void readReport();  // the current report into an edited detail: DAL::ReadRecord, not priced again
  bool write(DAL::FieldSet fields);
  void afterShortSave(qint32 cronometro);
  void leaveEditing();  // the detail locked, emptied and hidden
  void griglia(bool enabled);  // the deadline grid of Analisi_Scadenze

  double ImportoVoce = 0;
  QString TipoTariffa;
  bool InCaricamento = false;
  qint32 IdCronometro = 0;
  bool AperturaEsterna = false;
  bool shortMode_ = false;
  int AltezzaFinestra = 0;
  QLabel *Tempo = nullptr;
  QLabel *lblQuantita = nullptr;
};
