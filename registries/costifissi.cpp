/*
 * Edits the COSTI rows through the shared registry editor, with a description and a decimal cost,
 * and adds a label that shows the sum of all costs. The label is filled with the raw sum when the
 * window loads, and again as a euro amount after each save.
 */
#include "costifissi.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

#include "binders/binders.h"
#include "controls/clist.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "ui/msgbox.h"

CostiFissi::CostiFissi()
    : RegistryEditor(QStringLiteral("CostiFissi"), QStringLiteral("Costi Fissi"), QStringLiteral("COSTI"),
                     QStringLiteral("COSTI_ID"), QStringLiteral("Frame1")) {
  detail({
      {Descrizione, "Descrizione", "Descrizione:"},
      {Costo, "Costo", "Valore", Forms::Decimal},
  });
  setFocusField(Descrizione);
  // The label is appended to the window's layout after the editor has built its own widgets.
  Totale = new QLabel(QStringLiteral("Totale Costi:"), this);
  Totale->setObjectName(QStringLiteral("Totale"));
  layout()->addWidget(Totale);
}

void CostiFissi::loadStep() {
  RegistryEditor::loadStep();
  mostraTotale(false);
}

void CostiFissi::Detail() {
  DAL::SetFormEditMode(this, 0);
  id_ = CList1->RecordID();
  showRow(QStringLiteral("SELECT * FROM costi WHERE COSTI_ID=") + QString::number(id_));
}

QString CostiFissi::listQuery() const {
  return DAL::BuildSQL(DAL::ListaToDictionary(QStringLiteral("Descrizione,Costo")), DAL::sqlSelect,
                       QStringLiteral("COSTI"));
}

bool CostiFissi::checkRequired() {
  return !isEmpty(Descrizione) || refuse(QStringLiteral("Il Campo \"Descrizione\" è Obbligatorio"),
                                         QStringLiteral("Campo Obbligatorio"), Descrizione);
}

void CostiFissi::afterSave() { mostraTotale(true); }

// The sum alone is missing while there are no costs.
void CostiFissi::mostraTotale(bool valuta) {
  QString text = QStringLiteral("Totale Costi:");
  try {
    // A SUM over no rows is NULL, so the label keeps its caption alone; after a query error the
    // box is shown and the label still gets the caption.
    const QVariant sum = DAL::OpenRecordset(QStringLiteral("SELECT SUM(COSTO) FROM COSTI")).Fields(0);
    if (!sum.isNull())
      text += valuta ? Money::formatEuro(sum.toDouble()) : DAL::NullToStr(sum, DAL::vbString);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  Totale->setText(text);
}
