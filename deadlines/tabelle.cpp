/*
 * Provides two description registers on the shared RegistroDescrizione form. One is fixed on
 * Tipi_Scadenze; the other switches among the three tables of kTabelle with radio buttons placed
 * above the inherited layout. A click changes both the table new rows are saved into and the
 * list's query. Each load starts again from the first table.
 */
#include "tabelle.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/clist.h"
#include "dal/dal.h"
#include "ui/msgbox.h"

namespace {

// Each name is at once the option's caption and the table; with "_ID" appended it is also the key
// column. cbTabella_Click reads the table back from the caption, so the two must stay equal.
const char *const kTabelle[] = {"Tipi_Contabilita", "Periodi_Liquidazione", "Modelli_Redditi"};

}  // namespace

Dati_StatCliente::Dati_StatCliente()
    : RegistroDescrizione(QStringLiteral("Dati_StatCliente"), QStringLiteral("Dati Statistici Cliente"),
                          QString::fromLatin1(kTabelle[0])) {
  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  auto *row = new QHBoxLayout(Frame1);
  Label1 = new QLabel(QStringLiteral("Tabella:"), Frame1);
  Label1->setObjectName(QStringLiteral("Label1"));
  row->addWidget(Label1);
  auto *group = new QButtonGroup(Frame1);
  for (int i = 0; i < static_cast<int>(cbTabella.size()); ++i) {
    cbTabella[i] = new QRadioButton(QString::fromLatin1(kTabelle[i]), Frame1);
    cbTabella[i]->setObjectName(QStringLiteral("cbTabella"));
    cbTabella[i]->setProperty("index", i);
    // The group's ids are the array indices, which idClicked passes on to cbTabella_Click.
    group->addButton(cbTabella[i], i);
    row->addWidget(cbTabella[i]);
  }
  row->addStretch();
  cbTabella[0]->setChecked(true);
  connect(group, &QButtonGroup::idClicked, this, &Dati_StatCliente::cbTabella_Click);
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, Frame1);
}

void Dati_StatCliente::loadStep() {
  cbTabella[0]->setChecked(true);
  setTable(QString::fromLatin1(kTabelle[0]), QString::fromLatin1(kTabelle[0]) + QStringLiteral("_ID"));
  RegistroDescrizione::loadStep();
}

void Dati_StatCliente::cbTabella_Click(int index) {
  const QString tabella = cbTabella[index]->text();
  cbTabella[index]->setChecked(true);
  // The row shown or being edited stays as it is, and is still saved into its own table.
  setTable(tabella, tabella + QStringLiteral("_ID"));
  try {
    CList1->setQuery(QStringLiteral("SELECT * FROM ") + tabella);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

Tipi_Scadenze::Tipi_Scadenze()
    : RegistroDescrizione(QStringLiteral("Tipi_Scadenze"), QStringLiteral("Tipi Scadenze"),
                          QStringLiteral("Tipi_Scadenze")) {}
