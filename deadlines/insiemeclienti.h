#pragma once

#include <array>

#include "ui/form.h"

class QGroupBox;
class QListWidget;
class QPushButton;

// "Definizione insieme clienti": a set of clients described by their classification, handed to
// the caller as the statement `query` (one row per client: its id, its name). Values ticked in one
// list are alternatives, lists are combined; only active clients are ever in a set. Shown modally;
// Ok and Annulla hide it, so the set survives between uses while the lists reopen unticked.
class Definizione_Insieme_Clienti : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(QString query READ query)
 public:
  QGroupBox *fraDati = nullptr;
  QListWidget *Tipi_Cliente = nullptr;
  QListWidget *Tipi_Contabilita = nullptr;
  QListWidget *Periodi_Liquidazione = nullptr;
  QListWidget *Modelli_Redditi = nullptr;
  QPushButton *btnOk = nullptr;
  QPushButton *btnAnnulla = nullptr;

  Definizione_Insieme_Clienti();

  QString query() const { return query_; }

  // Refills the four lists, none ticked.
  void CaricaListe();
  void btnOk_Click();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  QString query_;
};
