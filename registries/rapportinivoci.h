#pragma once

#include "forms/registryeditor.h"

class QCheckBox;

// "Voci Rapportini": the price list (RAPPORTINI_VOCI) every time report names an item of. The
// tariff type decides the pricing: none (NULL) by the hour, "QTA X IMPORTO" by quantity,
// "FISSA" at a fixed amount.
class Rapportini_Voci : public RegistryEditor {
  Q_OBJECT
 public:
  Rapportini_Voci();

  QLineEdit *Descrizione;
  help *Categorie_Id;
  help *Codice_Iva;
  Lookup *Tipo;
  Lookup *Tipo_Tariffa;
  QLineEdit *Importo;  // "Decimal"
  QLineEdit *UM;
  QCheckBox *Imponibile_Ra;
  QCheckBox *Imponibile_Cassa;
  QCheckBox *Abilitato;

 protected:
  void loadStep() override;
  QString listQuery() const override;
  bool checkRequired() override;
};
