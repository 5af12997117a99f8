#pragma once

#include "forms/registryeditor.h"
#include "ui/runstate.h"

class DTPicker;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Invio Messaggi": the messages the operator has sent, searched by a recipient's surname and a
// start date, and the detail where a message is written and addressed through the recipient
// picker. Saving writes the message and one recipient row per addressee (unread, alerting) in one
// transaction; saving a message again dates it today and alerts its recipients anew.
class invioPosta : public RegistryEditor {
  Q_OBJECT
 public:
  invioPosta();

  QGroupBox *SearchBox;  // "Ricerca posta inviata"
  QLineEdit *strDestinatario;
  DTPicker *Data_Ini;  // with a tick box: unticked, no date
  QPushButton *Search;

  QLineEdit *Oggetto;
  QPlainTextEdit *testo;
  QLineEdit *Destinatari;  // always locked: the chosen surnames
  QPushButton *btnDestinatari;
  QCheckBox *Notifica_Lettura;

  // The recipients the next save writes: key the employee id as text, item the surname.
  const Dictionary &destinatari() const { return destinatari_; }

  void Detail() override;
  void SaveRow() override;
  void CancelEditRow() override;  // detail hidden, search run again
  void Cerca();                   // "Search"
  void scegliDestinatari();       // "...": the picker, then the surnames shown

 protected:
  void loadStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
  void prepareEditing(bool isNew) override;
  void completeFields(DAL::FieldSet &fields) override;

 private:
  QString filtro() const;
  Dictionary destinatari_;
};
