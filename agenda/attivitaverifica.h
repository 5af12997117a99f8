#pragma once

#include "ui/form.h"

class CList;
class DTPicker;
class Lookup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class help;

// "Verifica Attivita": the supervisor's checklist of activities other than phone calls. The
// ticks show the stored verification after every load; "Verifica" stamps every ticked row with
// the operator and today and clears the stamp of every unticked one, both in one transaction.
// A verified activity is locked in the activity window. A click shows the activity read-only.
// Opened only for supervisors.
class Attivita_Verifica : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(int Activity_id MEMBER Activity_id)
 public:
  Attivita_Verifica();

  QSize sizeHint() const override { return {860, 720}; }

  QGroupBox *SearchBox;  // "Lista Attivita": the filters
  help *Dipendente;
  help *Cliente;
  DTPicker *Data_Ini;
  QCheckBox *flStato;
  Lookup *LkStato;
  QCheckBox *Verificate;
  QPushButton *Search;
  CList *CList1;
  QPushButton *btnSelAll;
  QPushButton *btnDeselAll;
  QPushButton *btnVerifica;

  QGroupBox *MainContainer;
  QWidget *Dettaglio;  // always locked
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
  QLineEdit *Sale_Riunioni_Id;
  QLabel *Sala;

  int Activity_id = 0;  // the activity shown in the detail

  Q_INVOKABLE void Detail();
  void Cerca();
  void SelezionaTutti(bool ticked);
  void btnVerifica_Click();

 protected:
  void loadStep() override;
  void activateStep() override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void spunta();  // ticks the verified rows
};
