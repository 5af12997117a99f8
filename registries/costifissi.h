#pragma once

#include "forms/registryeditor.h"

class QLabel;

// "Costi Fissi": the office's yearly fixed costs (COSTI), whose sum the client cost spreads
// over the clients; the label Totale shows that sum.
class CostiFissi : public RegistryEditor {
  Q_OBJECT
 public:
  CostiFissi();

  QLineEdit *Descrizione;
  QLineEdit *Costo;  // "Decimal"
  QLabel *Totale;

  // The clicked row, locked; the detail is shown only as it already is.
  Q_INVOKABLE void Detail() override;

 protected:
  void loadStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
  void afterSave() override;

 private:
  // "Totale Costi:" and the sum: as read when the window loads, as currency after a save.
  void mostraTotale(bool valuta);
};
