#pragma once

#include <QString>
#include <optional>

#include "forms/registryeditor.h"
#include "ui/form.h"

class DTPicker;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class help;

// The meeting rooms: a description and the seats; rooms are never deleted.
class Sale_Riunioni : public RegistryEditor {
  Q_OBJECT
 public:
  Sale_Riunioni();
  QLineEdit *Descrizione;
  QLineEdit *Posti_Disponibili;

 protected:
  QString listQuery() const override;
  bool checkRequired() override;
};

// The detail of a meeting as both meeting windows show it: the meeting's columns in Dettaglio,
// the room's key in a hidden box beside it (read from the row, so "NULL" can stand for none), the
// room's name and the participants as labels.
//
//   make(Dettaglio, MainContainer);
//   const bool confermata = carica(this, id);  // fills the controls; every participant confirmed
struct RiunioneDettaglio {
  QLineEdit *Argomento = nullptr;
  DTPicker *Data = nullptr;
  DTPicker *Ora = nullptr;
  DTPicker *Durata_Prevista = nullptr;
  QLineEdit *Annotazioni = nullptr;
  help *Clienti_Id = nullptr;
  QLabel *Sala = nullptr;
  QLabel *Partecipanti = nullptr;
  QLineEdit *Sale_Riunioni_Id = nullptr;  // a room key, "NULL" or empty

  void make(QWidget *dettaglio, QWidget *container);
  // The stored meeting into the window's controls; true when it has participants and every one
  // of them confirmed. A failing query shows its box and gives false.
  bool carica(QWidget *window, qint32 id);
};

// The register of the office's meetings. Anyone creates a meeting; only its creator changes or
// cancels it, checked again when the change is written. A new meeting's participants are picked
// before its first save and stored with it (Riunioni_Partecipanti::SaveFromNew).
class Riunioni : public RegistryEditor, public RiunioneDettaglio {
  Q_OBJECT
 public:
  Riunioni();

  QLineEdit *Creata_Da;
  QLabel *Confermata;
  QPushButton *Command1;      // "Occupa Sala Riunioni"
  QPushButton *Command2;      // "Partecipanti"
  QPushButton *Annullamento;  // "Annulla Riunione"

  Q_INVOKABLE void Detail() override;
  Q_INVOKABLE void NewRow() override;
  // True also when the operator is not the creator: the box is shown and the detail stays locked.
  Q_INVOKABLE bool EditRow() override;
  Q_INVOKABLE void SaveRow() override;
  // Asks to check day, time and length before a picker opens; true on OK.
  Q_INVOKABLE bool Controllo_Dati_PerFinestre();

  void occupaSala();
  void scegliPartecipanti();
  void annullaRiunione();

 protected:
  QString listQuery() const override;
  bool checkRequired() override;

 private:
  void mostra(qint32 id);  // the stored meeting, locked
  void abilitaComandi(bool sala, bool partecipanti, bool annulla);
  bool scriviRiunione(const DAL::FieldSet &fields);  // false: nothing written, box shown
};

// One meeting as a participant sees it from the agenda: locked, except his own confirmation.
//
//   if (Ui::OpenRecord(WindowRegistry::instance().open("Riunioni_Da_Agenda"), "extDetail", riunioniId)) ...
//
// False when the user kept an answer being changed (the window then comes forward as it is).
class Riunioni_Da_Agenda : public Ui::Form, public RiunioneDettaglio {
  Q_OBJECT
 public:
  Riunioni_Da_Agenda();

  QGroupBox *MainContainer;
  QWidget *Dettaglio;
  QCheckBox *Confermato;

  Q_INVOKABLE bool extDetail(int riunioniId);  // loads and shows the window on that meeting
  Q_INVOKABLE bool EditRow();
  Q_INVOKABLE void SaveRow();

  qint32 currentId() const { return id_; }

 protected:
  void activateStep() override;
  bool hasUnsavedChanges() override;  // the operator's answer changed and not saved
  bool isEditing() override;          // after "Modifica", until the save

 private:
  qint32 id_ = 0;
  std::optional<bool> confermaLetta_;  // the operator's stored confirmation
};
