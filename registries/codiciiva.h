#pragma once

#include "forms/registryeditor.h"

// "Codici Iva": the VAT rates (CODICI_IVA) of the service items and of the fund contribution.
class CodiciIva : public RegistryEditor {
  Q_OBJECT
 public:
  CodiciIva();

  QLineEdit *Codice;
  QLineEdit *Percentuale;  // "Decimal"
  QLineEdit *Descrizione;

  // True when none of the three boxes is empty.
  Q_INVOKABLE bool CheckField() const;

 protected:
  QString listQuery() const override;
  bool checkRequired() override;
};
