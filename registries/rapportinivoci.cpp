#include "rapportinivoci.h"

#include <QCheckBox>
#include <QLineEdit>

#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/dberror.h"
#include "ui/msgbox.h"

Rapportini_Voci::Rapportini_Voci()
    : RegistryEditor(QStringLiteral("Rapportini_Voci"), QStringLiteral("Voci Rapportini"),
                     QStringLiteral("RAPPORTINI_VOCI"), QStringLiteral("RAPPORTINI_VOCI_ID"),
                     QStringLiteral("mainContainer")) {
  Descrizione = addText(QStringLiteral("Descrizione"), QStringLiteral("Descrizione:"));
  Categorie_Id = addPicker(QStringLiteral("Categorie_Id"), QStringLiteral("Categoria:"));
  Codice_Iva = addPicker(QStringLiteral("Codice_Iva"), QStringLiteral("Codice Iva:"));
  Tipo = addLookup(QStringLiteral("Tipo"), QStringLiteral("Tipo:"));
  Tipo_Tariffa = addLookup(QStringLiteral("Tipo_Tariffa"), QStringLiteral("Tipo Tariffa:"));
  Importo = addText(QStringLiteral("Importo"), QStringLiteral("Tariffa:"), QStringLiteral("Decimal"));
  UM = addText(QStringLiteral("UM"), QStringLiteral("UM:"));
  Imponibile_Ra = addCheck(QStringLiteral("Imponibile_Ra"), QStringLiteral("Imponibile RA:"));
  Imponibile_Cassa = addCheck(QStringLiteral("Imponibile_Cassa"), QStringLiteral("Imponibile Cassa:"));
  Abilitato = addCheck(QStringLiteral("Abilitato"), QStringLiteral("Abilitato:"));
  setFocusField(Descrizione);
  setPreferredSize({640, 600});
}

void Rapportini_Voci::loadStep() {
  Categorie_Id->setTabella(QStringLiteral("Categorie"));
  Codice_Iva->setTabella(QStringLiteral("Codici_IVa"));
  try {
    // The tariff types begin with an empty value: hourly pricing, written as NULL.
    Tipo_Tariffa->setElenco(QStringLiteral("Tariffe_Tipo"));
    Tipo->setElenco(QStringLiteral("Rapportini_Voci_Tipo"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  RegistryEditor::loadStep();
}

QString Rapportini_Voci::listQuery() const {
  // Items without a category are not listed.
  return QStringLiteral(
             "SELECT R.RAPPORTINI_VOCI_ID AS ID,R.DESCRIZIONE AS [VOCE], C.DESCRIZIONE AS [CATEGORIA], "
             "R.ABILITATO ") +
         QStringLiteral(
             "FROM CATEGORIE AS C INNER JOIN RAPPORTINI_VOCI AS R ON C.CATEGORIE_ID = R.CATEGORIE_ID");
}

bool Rapportini_Voci::checkRequired() {
  if (Categorie_Id->GetValue() != 0 && !isEmpty(Descrizione)) return true;
  return refuse(QStringLiteral("I Campi \"Descrizione\" e \"Categoria\" sono obbligatori"),
                QStringLiteral("Campi Obbligatori"), Descrizione);
}
