/*
 * Edits the VAT rates of table Codici_Iva: the detail holds code, decimal percentage and
 * description, the list shows only the descriptions, and a save needs all three boxes filled.
 */
#include "codiciiva.h"

#include <QLineEdit>

#include "binders/binders.h"

CodiciIva::CodiciIva()
    : RegistryEditor(QStringLiteral("CodiciIva"), QStringLiteral("Codici Iva"), QStringLiteral("Codici_Iva"),
                     QStringLiteral("Codici_Iva_ID")) {
  detail({
      {Codice, "Codice", "Codice:"},
      {Percentuale, "Percentuale", "Percentuale:", Forms::Decimal},
      {Descrizione, "Descrizione", "Descrizione:"},
  });
  setFocusField(Descrizione);
}

QString CodiciIva::listQuery() const {
  return DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Descrizione")), DAL::sqlSelect,
                       QStringLiteral("Codici_Iva"));
}

bool CodiciIva::CheckField() const {
  return !isEmpty(Descrizione) && !isEmpty(Codice) && !isEmpty(Percentuale);
}

bool CodiciIva::checkRequired() {
  // Thanks to the short-circuit, refuse runs only when CheckField fails, and its result then
  // becomes the answer.
  return CheckField() ||
         refuse(QStringLiteral("I Campi \"Descrizione\",\"Codice\" e \"Percentuale\" sono Obbligatori"),
                QStringLiteral("Campi Obbligatori"), Descrizione);
}
