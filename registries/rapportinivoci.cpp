/*
 * Edits the price list of time-report items through the shared registry editor: the constructor
 * passes the window name, caption, table, key column and container, and binds ten fields to their
 * columns and labels. loadStep fills the two helpers' tables and the two value lists before the
 * base load step runs. listQuery joins each item to its category, and checkRequired stops a save
 * that lacks the description or the category.
 */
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
  detail({
      {Descrizione, "Descrizione", "Descrizione:"},
      {Categorie_Id, "Categorie_Id", "Categoria:"},
      {Codice_Iva, "Codice_Iva", "Codice Iva:"},
      {Tipo, "Tipo", "Tipo:"},
      {Tipo_Tariffa, "Tipo_Tariffa", "Tipo Tariffa:"},
      {Importo, "Importo", "Tariffa:", Forms::Decimal},
      {UM, "UM", "UM:"},
      {Imponibile_Ra, "Imponibile_Ra", "Imponibile RA:"},
      {Imponibile_Cassa, "Imponibile_Cassa", "Imponibile Cassa:"},
      {Abilitato, "Abilitato", "Abilitato:"},
  });
  setFocusField(Descrizione);
  setPreferredSize({640, 600});
}

void Rapportini_Voci::loadStep() {
  Categorie_Id->setTabella(QStringLiteral("Categorie"));
  Codice_Iva->setTabella(QStringLiteral("Codici_IVa"));
  try {
    // The tariff types begin with an empty value: hourly pricing, written as NULL.
    Tipo_Tariffa->setElenco(QStringLiteral("Tariffe_Tipo"));
    // Both lists share one try: if the tariff list throws, this one is left unfilled. The error is
    // shown and loading goes on.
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
  // A category of 0 fails like an empty description does; the message names both fields either
  // way.
  if (Categorie_Id->GetValue() != 0 && !isEmpty(Descrizione)) return true;
  return refuse(QStringLiteral("I Campi \"Descrizione\" e \"Categoria\" sono obbligatori"),
                QStringLiteral("Campi Obbligatori"), Descrizione);
}
