#pragma once

#include <QString>

#include "ui/form.h"

class CList;
class DTPicker;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class help;

// "Validazione Rapportini": a supervisor ticks the time reports checked and confirms; a ticked
// report gets the supervisor as its validator (VERIFICATO_DA), which locks it in Rapportini, an
// unticked one loses its validator. Other operators see only their own reports, without amounts,
// and cannot confirm. The detail is read-only; the window answers only Detail of the toolbar
// protocol.
class Rapportini_Validazione : public Ui::Form {
  Q_OBJECT
 public:
  Rapportini_Validazione();

  QSize sizeHint() const override { return {780, 640}; }

  QGroupBox *SearchBox;  // "Inserimento Variazione Rapportini": the filters
  help *Dipendente;
  QLineEdit *Ragione_Soc;
  DTPicker *Data_Ini;
  QRadioButton *Validati[3];  // 0 "Validati", 1 "Non Validati", 2 "Tutti"
  QPushButton *Search;
  CList *CList1;
  QPushButton *selAll;
  QPushButton *DeSelAll;
  QPushButton *Conferma;

  QGroupBox *MainContainer;
  QWidget *Dettaglio;
  help *Clienti_Id;
  help *Rapportini_Voci_Id;
  QLineEdit *Data_Creazione;
  DTPicker *Tempo_Impiegato;
  QLineEdit *Importo;  // the cost: supervisors only
  QLineEdit *Note_Estese;
  QLineEdit *Employee_Id;

  qint32 shownId() const { return id_; }

  Q_INVOKABLE void Detail();
  void Cerca();
  void SelezionaTutti(bool ticked);
  void Conferma_Click();

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  void spunta();  // ticks the validated rows
  qint32 id_ = 0;
};
