#pragma once

#include <QDateTime>
#include <QPointer>

#include "dal/recordset.h"
#include "forms/registryeditor.h"

class DTPicker;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Lista Attivita": the editor of the agenda's entries other than phone calls. Opened from the
// menu it shows the search box, the list and the detail (full layout); other windows open it on
// one activity (extDetail) or on a new preset one (ExtNew) in the compact layout, which shows the
// detail alone, calls Agenda_Refresh on its opener after a save and hides.
//
//   if (Ui::OpenRecord(WindowRegistry::instance().open("Attivita"), "ExtNew", QDateTime(day, {}),
//                      QDateTime(day, QTime(8, 30)), this, employeeId)) ...
//
// Both answer whether they opened the record: false when the user kept the activity being typed.
//
// A save refuses a verified activity and keeps the stored state of a child whose parent is not
// done, both read again in the transaction of the write.
class Attivita : public RegistryEditor {
  Q_OBJECT
  Q_PROPERTY(int Activity_id READ activityId WRITE setActivityId)
  Q_PROPERTY(QDateTime extData_Pianificata MEMBER extData_Pianificata)
  Q_PROPERTY(QDateTime extOra_Pianificata MEMBER extOra_Pianificata)
 public:
  Attivita();

  // Search box (not bound).
  QGroupBox *SearchBox;
  help *Dipendente;
  help *Cliente;
  DTPicker *Data_Ini;
  QCheckBox *flStato;
  Lookup *LkStato;
  QPushButton *Search;

  // Dettaglio, in column order.
  QLineEdit *Titolo;
  QPlainTextEdit *Descrizione_Estesa;
  Lookup *Tipo;
  Lookup *Stato;
  help *Employee_Id;
  help *Clienti_Id;
  help *Pratiche_Id;
  help *Parent_Activity_Id;
  DTPicker *Data_Pianificata;
  DTPicker *Ora_Pianificata;
  DTPicker *Data_Scadenza;
  DTPicker *Tempo_Stimato;
  DTPicker *Tempo_Impiegato;
  QCheckBox *Avviso;
  QComboBox *Tempo_Anticipo;
  QCheckBox *Lock_Child;
  QLabel *Sala;
  QPushButton *btnSala;
  QPushButton *btnRicorrenza;
  // The room's key, written by this window and by the room picker: "NULL", empty or a number.
  QLineEdit *Sale_Riunioni_Id;

  // Planned day and time for the next new activity; day zero (30/12/1899) or 00:00 = none.
  QDateTime extData_Pianificata;
  QDateTime extOra_Pianificata;

  int activityId() const { return id_; }
  void setActivityId(int id) { id_ = id; }
  bool isShortMode() const { return shortMode_; }
  QObject *opener() const { return opener_; }

  Q_INVOKABLE void Restore_Object_Position();
  Q_INVOKABLE void SetShortMode();
  Q_INVOKABLE bool ExtNew(const QDateTime &data, const QDateTime &ora, QObject *caller, int employeeId);
  Q_INVOKABLE bool extDetail(int activityId, QObject *caller);

  Q_INVOKABLE void Detail() override;
  Q_INVOKABLE void NewRow() override;
  Q_INVOKABLE bool EditRow() override;
  Q_INVOKABLE void SaveRow() override;
  Q_INVOKABLE void CancelEditRow() override;
  Q_INVOKABLE bool CanEdit();       // not verified (VERIFICATA_DA null)
  Q_INVOKABLE bool CanEditState();  // no parent, or a parent that is done

  // The room of the activity record: its description in Sala, its key in Sale_Riunioni_Id.
  void SetSala(const DAL::Recordset &activity);

  void Cerca();  // the search box's "Cerca"

 protected:
  void rereadRow() override;
  void loadStep() override;
  void activateStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void loadRecord();       // the current activity into the detail; the room shown
  void afterWrite();       // reminders, then the list or the opener
  void refreshCommands();  // the buttons of windows that may be missing
  void enableButtons(bool editing);
  void occupaSala();
  void ricorrenza();
  void pullBackScadenza();
  void syncAnticipo(bool avviso);
  bool writeLocked(DAL::FieldSet fields);  // false: nothing written, box shown
  int windowHeight() const;
  void setWindowHeight(int height);

  QPointer<QObject> opener_;
  bool shortMode_ = false;
  qint32 extEmployee_ = 0;  // the assignee ExtNew presets for the compact layout; 0 = none
  bool openedOnRecord_ = false;
  int savedHeight_ = 0;
};
