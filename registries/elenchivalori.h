#pragma once

#include "forms/registryeditor.h"

class QCheckBox;

// The editors of the value lists the value-list control offers (LOOKUP_ITEM): each window owns
// one list by its fixed id. The activity type "Telefonata" is how the program tells phone calls
// from other activities: no window saves that exact text, nor an empty value; a stored value
// that normalises to it is guarded when shown or edited, each window by its own rule.
class ElencoValori : public RegistryEditor {
  Q_OBJECT
 public:
  QLineEdit *Valore;
  QLineEdit *Ordinamento;  // "Integer": the position in the list
  QCheckBox *Stato;

  int listId() const { return regole_.listId; }

  Q_INVOKABLE void Detail() override;
  Q_INVOKABLE bool EditRow() override;  // false when the window refuses the item
  Q_INVOKABLE void SaveRow() override;

  // Whether a value is the protected one.
  static bool protetto(const QString &valore);

 protected:
  struct Regole {
    int listId;
    bool modificaSpentaSuProtetto;  // Detail turns "Modifica" off on the protected item
    bool rifiutaModificaProtetto;   // EditRow refuses the protected item
  };
  ElencoValori(const QString &windowName, const QString &caption, Regole regole);

  void loadStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
  void prepareEditing(bool isNew) override;
  void showFieldError(const DAL::FieldError &error) override;  // a position: its own box

 private:
  int prossimaPosizione();
  static void posizioneNonValida();
  Regole regole_;
};

// "Tipi Attivita": the activity types (list 2, "Activity_Tipo"). The protected item is shown
// with "Modifica" off and cannot be opened for editing.
class Tipi_Attivita : public ElencoValori {
  Q_OBJECT
 public:
  Tipi_Attivita();
};

// "Tipologie Commerciali": the clients' commercial types (list 3).
class Clienti_Tipologia : public ElencoValori {
  Q_OBJECT
 public:
  Clienti_Tipologia();
};

// "Tipologia documenti": the document types (list 5, "Encyclopedia_Tipo"). The protected item is
// shown with "Modifica" off.
class Tipi_Documento : public ElencoValori {
  Q_OBJECT
 public:
  Tipi_Documento();
};
