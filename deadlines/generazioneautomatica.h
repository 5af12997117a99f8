#pragma once

#include "ricorrenzaform.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class help;

// "Generazione Automatica Scadenze": one deadline for every date of a recurrence pattern and every
// client of a client set, all with the same type, responsible and description. The set comes from
// "Definizione_Insieme_Clienti" and stays in force until the operator defines another.
class Scadenze_Generazione_Automatica : public RicorrenzaForm {
  Q_OBJECT
 public:
  QWidget *fraDati = nullptr;
  QLineEdit *Descrizione = nullptr;
  help *Tipo = nullptr;
  help *Responsabile = nullptr;
  QPushButton *btnDefLista = nullptr;
  QLabel *lblInsieme = nullptr;  // the clients the set chose, shown once it is defined
  QPushButton *btnOk = nullptr;
  QGroupBox *Attesa = nullptr;
  QProgressBar *Barra = nullptr;

  Scadenze_Generazione_Automatica();

  // True when a deadline type is chosen; else its box and false.
  Q_INVOKABLE bool CrtData();
  // One deadline for `data` and client `cliente`; advances the progress bar.
  Q_INVOKABLE QString GetQuery(const QDate &data, int cliente);
  // The deadlines of `data`, one per client of the set; nothing without a set.
  bool WriteOnDb(const QDate &data) override;

  QString insieme() const { return insieme_; }  // the set's statement, empty when none
  void btnDefLista_Click();
  void btnOk_Click();

 protected:
  void loadStep() override;
  void activateStep() override;

 private:
  void mostraInsieme();
  // The set's clients, or an empty list (its box shown when the statement failed).
  QList<qint32> clienti();

  QString insieme_;
  std::optional<QList<qint32>> clientiCorsa_;  // the set as read when the run began
  // The bar follows the rows written in steps of a hundredth of the run: set for every row, it
  // costs more than the row's own write.
  void avanza();
  int scritte_ = 0;
  int passo_ = 1;
};
