#pragma once

#include "ui/form.h"

class CList;
class Lookup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class help;

// "Seleziona la Pratica": the modal picker of a case. Callers set Return_Id to 0, show it
// modally and read Return_Id: the chosen case, 0 for none. One instance, hidden after each pick,
// so its list and search fields stay as the last search left them.
class PraticheSelezione : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(int Return_Id MEMBER Return_Id)
 public:
  PraticheSelezione();

  int Return_Id = 0;

  QGroupBox *srcAttivita;  // "Ricerca Pratiche"
  QLineEdit *Titolo;
  help *Cliente;
  QCheckBox *flStato;
  Lookup *LkStato;
  QPushButton *Search;
  CList *CList1;
  QPushButton *OKButton;
  QPushButton *Annulla;

  Q_INVOKABLE void EditRow();  // chooses the selected row
  Q_INVOKABLE void ResetFields() {}
  void Cerca();    // the search fields as the list's filter
  void annulla();  // no case: 0

 protected:
  void loadStep() override;
  void activateStep() override {}
};
