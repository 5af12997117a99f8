#pragma once

#include "forms/registryeditor.h"

class QCheckBox;

// "Gestione Dipendenti": the office's people (EMPLOYEE). Only a supervisor changes who is a
// supervisor and what an hour of an employee costs: for other operators those two controls stay
// locked and a save keeps their stored values.
class Dipendenti : public RegistryEditor {
  Q_OBJECT
 public:
  Dipendenti();

  QLineEdit *Nome;
  QLineEdit *Cognome;
  QLineEdit *Indirizzo;
  QLineEdit *Cap;
  QLineEdit *Citta;
  QLineEdit *Provincia;
  QLineEdit *telefono;
  QLineEdit *Cellulare;
  QLineEdit *Email;
  QLineEdit *Costo_Orario;  // "Decimal"
  QCheckBox *Supervisore;
  QCheckBox *Agenda_Pubblica;
  QCheckBox *Stato;
  help *Division_Id;

 protected:
  void loadStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
  void prepareEditing(bool isNew) override;
  void completeFields(DAL::FieldSet &fields) override;
  void showFieldError(const DAL::FieldError &error) override;

 private:
  static bool operatoreSupervisore();
  void costoNonValido();
};
