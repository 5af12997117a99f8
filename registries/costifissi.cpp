#include "costifissi.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "binders/binders.h"
#include "controls/controlswindows.h"
#include "dal/dal.h"
#include "dal/money.h"

CostiFissi::CostiFissi()
    : RegistryEditor(QStringLiteral("CostiFissi"), QStringLiteral("Costi Fissi"), QStringLiteral("COSTI"),
                     QStringLiteral("COSTI_ID"), QStringLiteral("Frame1")) {
  Descrizione = addText(QStringLiteral("Descrizione"), QStringLiteral("Descrizione:"));
  Costo = addText(QStringLiteral("Costo"), QStringLiteral("Valore"), QStringLiteral("Decimal"));
  setFocusField(Descrizione);
  Totale = new QLabel(QStringLiteral("Totale Costi:"), this);
  Totale->setObjectName(QStringLiteral("Totale"));
  layout()->addWidget(Totale);
}

void CostiFissi::loadStep() {
  RegistryEditor::loadStep();
  mostraTotale();
}

QString CostiFissi::listQuery() const {
  return DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Descrizione,Costo")), DAL::sqlSelect,
                       QStringLiteral("COSTI"));
}

bool CostiFissi::checkRequired() {
  return !isEmpty(Descrizione) || refuse(QStringLiteral("Il Campo \"Descrizione\" è Obbligatorio"),
                                         QStringLiteral("Campo Obbligatorio"), Descrizione);
}

void CostiFissi::afterSave() { mostraTotale(); }

// "Totale Costi:" and the sum as currency; the sum alone is missing while there are no costs.
void CostiFissi::mostraTotale() {
  QString text = QStringLiteral("Totale Costi:");
  try {
    const QVariant sum = DAL::OpenRecordset(QStringLiteral("SELECT SUM(COSTO) FROM COSTI")).Fields(0);
    if (!sum.isNull()) text += Money::formatEuro(sum.toDouble());
  } catch (const DAL::DbError &e) {
    Controls::showQueryError(e);
  }
  Totale->setText(text);
}
