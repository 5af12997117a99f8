#pragma once

#include "forms/registryeditor.h"

class DTPicker;
class QButtonGroup;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "Call Center": the phone calls that concern the operator (assigned to them or saved by them),
// filtered by state, contact and day. A call is an ACTIVITY row of kind "Telefonata", planned
// for the day it was last saved. The operator's desktop opens one call by name:
//   if (Ui::OpenRecord(WindowRegistry::instance().open("Attivita_call_center"), "extDetail", id)) ...
// False when the user kept the call being typed.
class Attivita_call_center : public RegistryEditor {
  Q_OBJECT
  Q_PROPERTY(int Activity_id READ activityId WRITE setActivityId)
 public:
  Attivita_call_center();

  // Search box (not bound).
  QGroupBox *SearchBox;
  help *SrcContatto;
  DTPicker *Data_Ini;
  // Options by id: 0 "Eseguite/Chiuse", 1 "InCorso/Sospese", 2 "Tutte le Telefonate",
  // 3 "Chiamate Inserite".
  QButtonGroup *Eseguite;
  QPushButton *Search;

  // Dettaglio
  QLineEdit *Titolo;
  QPlainTextEdit *Descrizione_Estesa;
  Lookup *Stato;
  help *Clienti_Id;
  help *Employee_Id;

  int activityId() const { return id_; }
  void setActivityId(int id) { id_ = id; }

  Q_INVOKABLE bool extDetail(int id);  // that call alone in the list, shown locked
  Q_INVOKABLE void SaveRow() override;

  void Cerca();  // the search box's "Cerca"

 protected:
  void loadStep() override;
  void activateStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
  void prepareEditing(bool isNew) override;
  void completeFields(DAL::FieldSet &fields) override;
};
