/*
 * Serves registries that hold only a description. Each subclass passes a window name, a caption
 * and a table, and the key column is the table name plus "_ID", so CATEGORIE gives CATEGORIE_ID.
 * The list selects Descrizione from that table, and a save needs it filled.
 */
#include "registrodescrizione.h"

#include <QLineEdit>

#include "binders/binders.h"

RegistroDescrizione::RegistroDescrizione(const QString &windowName, const QString &caption,
                                         const QString &table)
    : RegistryEditor(windowName, caption, table, table + QStringLiteral("_ID")) {
  detail({{Descrizione, "Descrizione", "Descrizione:"}});
  setFocusField(Descrizione);
}

QString RegistroDescrizione::listQuery() const {
  return DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Descrizione")), DAL::sqlSelect, table());
}

bool RegistroDescrizione::checkRequired() {
  // When the field is filled, || skips refuse; otherwise refuse's result is returned.
  return !isEmpty(Descrizione) || refuse(QStringLiteral("Il Campo \"Descrizione\" è Obbligatorio"),
                                         QStringLiteral("Campo Obbligatorio"), Descrizione);
}

Categorie::Categorie()
    : RegistroDescrizione(QStringLiteral("Categorie"), QStringLiteral("Gestione Categorie"),
                          QStringLiteral("CATEGORIE")) {}

Condizioni_Pagamento::Condizioni_Pagamento()
    : RegistroDescrizione(QStringLiteral("Condizioni_Pagamento"), QStringLiteral("Condizioni Pagamento"),
                          QStringLiteral("Condizioni_Pagamento")) {}
