#pragma once

#include "forms/registryeditor.h"

class DTPicker;
class QCheckBox;
class QPushButton;

// The archived documents of ENCYCLOPEDIA: rows that name a file below the archive folder
// (DirectoryArchivio) by its relative path. Two windows share this detail: the archive
// (Gestione_Documenti, every visible row, with a search box) and the attachments of one
// activity, case or message (Allegati). A private row (RISERVATO) is listed only to the operator
// who saved it last; whoever saves a row becomes its CREATO_DA with today's DATA_CREAZIONE.
//
// A file is chosen with "..." and must lie below the archive folder; a typed relative path is
// checked again at the save (a document whose file stays as stored is saved without asking the
// archive), and "Apri File" opens only through ApriFileCondiviso.
class DocumentiEditor : public RegistryEditor {
  Q_OBJECT
 public:
  // Dettaglio, in column order.
  QLineEdit *Titolo;
  Lookup *Tipo;
  Lookup *Stato;
  DTPicker *Data_Scadenza;
  QCheckBox *Riservato;
  help *Clienti_Id;
  QLineEdit *Descrizione;
  QLineEdit *Percorso;
  QPushButton *Sfoglia;   // "..."
  QPushButton *ApriFile;  // "Apri File"

  Q_INVOKABLE void Detail() override;
  Q_INVOKABLE void NewRow() override;
  Q_INVOKABLE bool EditRow() override;
  // After every toolbar "Salva": "Modifica", "Salva" and "Annulla" on, "Nuovo" off.
  Q_INVOKABLE void RestoreButton();

  void ScegliFile();  // "...": the file dialog until an accepted file or a cancel
  void Apri();        // "Apri File"

 protected:
  DocumentiEditor(const QString &windowName, const QString &caption);

  QString listQuery() const override;
  bool checkRequired() override;
  void prepareEditing(bool isNew) override;
  void completeFields(DAL::FieldSet &fields) override;
  void afterSave() override;

  // " AND ((NOT (RISERVATO)) OR CREATO_DA=<operator>)".
  static QString visibilita();
  void loadLists();  // the value lists and the client picker of the detail
  // The owner column and its literal a save adds; none for the archive itself.
  virtual void ownerColumn(DAL::FieldSet &fields) const { Q_UNUSED(fields); }

 private:
  void editingButtons();
  QString percorsoLetto_;  // the file of the document being edited, as stored
};

// "Gestione Documenti": the archive, with its search box "Ricerca Documento".
class Gestione_Documenti : public DocumentiEditor {
  Q_OBJECT
 public:
  Gestione_Documenti();

  QGroupBox *SearchBox;
  QLineEdit *sfTitolo;
  QLineEdit *sfPercorso;
  Lookup *sfTipo;
  Lookup *sfStato;
  QCheckBox *flSearch[2];  // 0 switches the type condition on, 1 the state condition
  help *sfCliente;
  help *sfDipendente;
  DTPicker *Data_Ini;
  DTPicker *Data_Fine;
  QPushButton *Search;

  void Cerca();  // "Search"

 protected:
  void loadStep() override;
};

// "Allegati": the attachments of one owner (kind 0 activity, 1 case, 2 message), set by
// MostraAllegati; a new attachment gets that owner's column.
class Allegati : public DocumentiEditor {
  Q_OBJECT
 public:
  Allegati();

  // Shows the window with the attachments of that owner, which new ones will belong to.
  Q_INVOKABLE void MostraAllegati(int id, int tipo);
  // Toolbar and detail controls, at every activation.
  Q_INVOKABLE void InitWindow();

  int ownerId() const { return ownerId_; }
  int ownerKind() const { return ownerKind_; }

 protected:
  void loadStep() override;
  void activateStep() override;
  void ownerColumn(DAL::FieldSet &fields) const override;

 private:
  int ownerId_ = 0;
  int ownerKind_ = -1;  // none yet
};
