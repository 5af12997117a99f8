/*
 * Lets an operator browse time reports and lets a supervisor mark them as validated. The
 * constructor builds a search frame with employee, client name, date and a
 * validated/unvalidated/all choice, a list with check boxes, buttons to tick all, untick all and
 * confirm, and a detail frame. loadStep sets the list's columns for the operator's role and the
 * starting filter. After each refresh, spunta ticks the rows that have a validator. Conferma_Click
 * writes the ticked and unticked rows back as validator or no validator in one transaction. Detail
 * loads the current row's report into the detail controls.
 */
#include "rapportinivalidazione.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/dal.h"
#include "timereports/pricing.h"
#include "timereports/rapportini.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"

namespace {

// The outer join to the validator keeps reports that nobody has validated, with an empty
// "VERIFICATO DA" column. spunta reads that column to set the ticks.
const QString kFrom = QStringLiteral(
    "FROM EMPLOYEE AS V RIGHT JOIN (((RAPPORTINI AS R INNER JOIN CLIENTI AS C ON R.CLIENTI_ID=C.CLIENTI_ID) "
    "INNER JOIN EMPLOYEE AS E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID) "
    "INNER JOIN RAPPORTINI_VOCI RV ON R.RAPPORTINI_VOCI_ID=RV.RAPPORTINI_VOCI_ID) "
    "ON V.EMPLOYEE_ID=R.VERIFICATO_DA ");

}  // namespace

Rapportini_Validazione::Rapportini_Validazione() {
  setObjectName(QStringLiteral("Rapportini_Validazione"));
  setWindowTitle(QStringLiteral("Validazione Rapportini"));

  // The filters sit in their own frame: showing a report empties and locks the data controls,
  // and the filters are none of them.
  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Inserimento Variazione Rapportini")});
  Forms::Grid(SearchBox, 3)
      .add({
          {Dipendente, "Dipendente", "Dipendente:"},
          {Ragione_Soc, "Ragione_Soc", "Ragione Soc."},
          {Data_Ini, "Data_Ini", "Data Rapportino"},
          {Validati[0], "Validati_0", Forms::Caption("Validati")},
          {Validati[1], "Validati_1", Forms::Caption("Non Validati")},
          {Validati[2], "Validati_2", Forms::Caption("Tutti")},
      })
      .add({Search, "Search", Forms::Caption("Cerca")});
  // The window starts on "Non Validati", so the first Cerca lists only the reports still waiting
  // for validation.
  Validati[1]->setChecked(true);
  Dipendente->setModo(1);
  Data_Ini->setValue(QDate(2004, 4, 8));
  connect(Search, &QPushButton::clicked, this, &Rapportini_Validazione::Cerca);
  // Pressing Enter in the client name field searches, just as the button does.
  connect(Ragione_Soc, &QLineEdit::returnPressed, this, &Rapportini_Validazione::Cerca);

  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));
  QHBoxLayout *buttons =
      Forms::buttonRow(this, {
                                 {selAll, "selAll", Forms::Caption("Seleziona Tutti")},
                                 {DeSelAll, "DeSelAll", Forms::Caption("Deseleziona Tutti")},
                                 {Conferma, "Conferma", Forms::Caption("Conferma")},
                             });
  connect(selAll, &QPushButton::clicked, this, [this] { SelezionaTutti(true); });
  connect(DeSelAll, &QPushButton::clicked, this, [this] { SelezionaTutti(false); });
  connect(Conferma, &QPushButton::clicked, this, &Rapportini_Validazione::Conferma_Click);
  // After every refresh the ticks are rebuilt from the stored validators, so ticks changed without
  // Conferma are lost on a new search.
  connect(CList1, &CList::AfterRefresh, this, &Rapportini_Validazione::spunta);

  MainContainer = new QGroupBox(QStringLiteral("Dettaglio/Modifica"), this);
  MainContainer->setObjectName(QStringLiteral("MainContainer"));
  Dettaglio = new QWidget(MainContainer);
  Dettaglio->setObjectName(QStringLiteral("Dettaglio"));
  Forms::Grid(Dettaglio, 2)
      .add({
          {Clienti_Id, "Clienti_Id", "Cliente:"},
          {Rapportini_Voci_Id, "Rapportini_Voci_Id", "Prestazione:"},
      });
  Data_Creazione = new QLineEdit(Dettaglio);
  Data_Creazione->setObjectName(QStringLiteral("Data_Creazione"));
  Data_Creazione->hide();
  Forms::Grid(Dettaglio, 2)
      .add({
          {Tempo_Impiegato, "Tempo_Impiegato", "Tempo Impiegato:"},
          {Importo, "Importo", "Importo:", Forms::Decimal},
          Forms::br,
          {Note_Estese, "Note_Estese", "Note"},
      });
  Employee_Id = new QLineEdit(Dettaglio);
  Employee_Id->setObjectName(QStringLiteral("Employee_Id"));
  Employee_Id->setProperty("tag", QStringLiteral("Key"));
  Employee_Id->hide();
  Tempo_Impiegato->setFormat(DTPicker::dtpCustom);
  Tempo_Impiegato->setCustomFormat(QStringLiteral("HH:mm"));
  // The cost at the viewing operator's hourly cost; a stored report's own cost is copied after it.
  connect(Tempo_Impiegato, &DTPicker::Change, this, [this] {
    const QVariant tempo = Tempo_Impiegato->Value();
    // An empty picker gives an invalid value, and the cost shown is then left as it is.
    if (tempo.isValid())
      Importo->setText(Timereports::testoImporto(
          Timereports::costo(tempo.toDateTime().time(), Timereports::costoOrario())));
  });

  auto *frame = new QVBoxLayout(MainContainer);
  frame->addWidget(Dettaglio);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(SearchBox);
  layout->addWidget(CList1, 1);
  layout->addLayout(buttons);
  layout->addWidget(MainContainer);
}

void Rapportini_Validazione::loadStep() {
  // No report is current until Detail sets one.
  id_ = 0;
  const bool supervisor = Timereports::supervisore();
  try {
    Dipendente->setTabella(QStringLiteral("employee"));
    Clienti_Id->setTabella(QStringLiteral("Clienti"));
    Rapportini_Voci_Id->setTabella(QStringLiteral("Rapportini_Voci"));
    // A non-supervisor's employee is fixed to the operator, and the field is hidden below.
    if (!supervisor) Dipendente->SetValue(Timereports::operatore(), true);
    QString base = QStringLiteral(
        "SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],C.RAGIONE_SOCIALE AS CLIENTE,"
        "RV.DESCRIZIONE AS [PRESTAZIONE], R.TEMPO_IMPIEGATO AS [TEMPO IMP],");
    // The cost column exists only for a supervisor. It moves the validator column one place to the
    // right, which spunta allows for.
    if (supervisor) base += QStringLiteral("R.IMPORTO,");
    base += QStringLiteral("R.NOTE_ESTESE,V.COGNOME AS [VERIFICATO DA] ") + kFrom;
    CList1->setBaseQuery(base);
    CList1->setCheckBox(true);
    // A supervisor starts on what waits for validation, anyone else on their own reports.
    CList1->Filter(supervisor
                       ? QStringLiteral(" AND VERIFICATO_DA IS NULL ")
                       : QStringLiteral(" AND R.EMPLOYEE_ID=") + QString::number(Timereports::operatore()));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // A non-supervisor sees no cost and no employee field, and cannot press Conferma.
  Importo->setVisible(supervisor);
  Forms::labelOf(Importo)->setVisible(supervisor);
  Dipendente->setVisible(supervisor);
  Forms::labelOf(Dipendente)->setVisible(supervisor);
  Conferma->setEnabled(supervisor);
  DAL::SetFormEditMode(this, 0);
}

void Rapportini_Validazione::activateStep() { ShowChildForm(this, false); }

void Rapportini_Validazione::spunta() {
  // The validator is the last column: the seventh for a supervisor, the sixth without the cost.
  const int validatore = Timereports::supervisore() ? 6 : 5;
  CList1->CheckWhereFilled(validatore);
}

void Rapportini_Validazione::Detail() {
  // The id of the list's current row is kept in id_ and used to read that one report.
  id_ = CList1->RecordID();
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  try {
    DAL::RecordToForm(this,
                      DAL::OpenRecordset(QStringLiteral("SELECT * FROM RAPPORTINI WHERE Rapportini_Id= ") +
                                         QString::number(id_)));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Rapportini_Validazione::Cerca() {
  QString filter = Timereports::filtroRicerca(Ragione_Soc->text(), Data_Ini->date(), Dipendente->GetValue());
  // "Tutti" adds no condition, so it lists validated and unvalidated reports alike.
  if (Validati[0]->isChecked()) filter += QStringLiteral(" AND VERIFICATO_DA IS NOT NULL");
  if (Validati[1]->isChecked()) filter += QStringLiteral(" AND VERIFICATO_DA IS NULL");
  try {
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Rapportini_Validazione::SelezionaTutti(bool ticked) { CList1->setAllChecked(ticked); }

void Rapportini_Validazione::Conferma_Click() {
  // This check repeats the disabled button, because Conferma_Click can also be reached without the
  // button.
  if (!Timereports::supervisore()) return;
  // Every row the list holds is either ticked or unticked. A ticked row gets the current operator
  // as validator, even if it already had one, and an unticked row loses its validator.
  const QList<qint32> spuntati = CList1->CheckedIds(), tolti = CList1->UncheckedIds();
  if (spuntati.isEmpty() && tolti.isEmpty()) return;
  try {
    DAL::Transaction transaction;
    // When ExecuteSQL returns true, the method returns before commit, so neither update is
    // committed.
    if (!spuntati.isEmpty() && DAL::ExecuteSQL(QStringLiteral("UPDATE RAPPORTINI SET VERIFICATO_DA=") +
                                               QString::number(Timereports::operatore()) +
                                               QStringLiteral(" WHERE RAPPORTINI_ID IN (") +
                                               DAL::SqlIdList(spuntati) + QLatin1Char(')')))
      return;
    if (!tolti.isEmpty() && DAL::ExecuteSQL(QStringLiteral("UPDATE RAPPORTINI SET VERIFICATO_DA=NULL "
                                                           "WHERE RAPPORTINI_ID IN (") +
                                            DAL::SqlIdList(tolti) + QLatin1Char(')')))
      return;
    // The commit runs only after both updates. Refresh then ticks the rows again from the values
    // now stored.
    transaction.commit();
    CList1->Refresh();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}
