/*
 * A supervisor's checklist for verifying activities. The search filters build a condition fragment
 * that always leaves out phone calls and hand it to CList1. After every load, spunta ticks the
 * rows that already have a verifier, so the ticks match what is stored. "Verifica" writes or
 * clears the stamps for all rows in one transaction and then reloads. Detail loads the current row
 * into the locked detail pane. Search is the default button, except while the description has
 * focus, so Enter searches from anywhere else.
 */
#include "attivitaverifica.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/passwordpolicy.h"
#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"

namespace {

// Applied again before every Filter call in Cerca, so a search always lists the newest planned
// dates first.
const QString kOrdine = QStringLiteral("A.DATA_PIANIFICATA DESC");
// Every filter fragment starts from this, so phone calls never appear. Each further condition is
// appended with its own leading " AND".
const QString kNoCalls = QStringLiteral(" AND a.TIPO<>'Telefonata'");

// The combo box shows the text and keeps the minutes as item data; "1ora", for example, is stored
// as 60.
const struct {
  const char *text;
  int minutes;
} kAnticipi[] = {{"Immediato", 0}, {"5min", 5}, {"10min", 10}, {"15min", 15}, {"30min", 30}, {"1ora", 60}};

}  // namespace

Attivita_Verifica::Attivita_Verifica() {
  setObjectName(QStringLiteral("Attivita_Verifica"));
  setWindowTitle(QStringLiteral("Verifica Attivita"));

  // The filters sit in their own frame, outside the locked detail.
  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Lista Attivita")});
  Forms::Grid(SearchBox, 3)
      .add({
          {Dipendente, "Dipendente", "Dipendente:"},
          {Cliente, "Cliente", "Cliente:"},
          {Data_Ini, "Data_Ini", "Data inizio ricerca:"},
          {LkStato, "LkStato", "Stato:"},
          {flStato, "flStato", Forms::Caption(QString())},
          {Verificate, "Verificate", "Mostra verificate:"},
          {Search, "Search", Forms::Caption("Cerca")},
      });
  // Left unticked, the picker's Value() stays null, and Cerca then adds no date bound.
  Data_Ini->setCheckBox(true);
  Data_Ini->setChecked(false);
  Search->setDefault(true);
  connect(Search, &QPushButton::clicked, this, &Attivita_Verifica::Cerca);
  // The state lookup's mode follows the "filter by state" box: 1 while it is ticked, 0 otherwise.
  // loadStep starts it at 0.
  connect(flStato, &QCheckBox::toggled, this, [this](bool on) { LkStato->setModo(on ? 1 : 0); });

  CList1 = new CList(this);
  CList1->setObjectName(QStringLiteral("CList1"));
  QHBoxLayout *buttons =
      Forms::buttonRow(this, {
                                 {btnSelAll, "btnSelAll", Forms::Caption("Seleziona Tutto")},
                                 {btnDeselAll, "btnDeselAll", Forms::Caption("Deseleziona Tutto")},
                                 {btnVerifica, "btnVerifica", Forms::Caption("Verifica")},
                             });
  connect(btnSelAll, &QPushButton::clicked, this, [this] { SelezionaTutti(true); });
  connect(btnDeselAll, &QPushButton::clicked, this, [this] { SelezionaTutti(false); });
  connect(btnVerifica, &QPushButton::clicked, this, &Attivita_Verifica::btnVerifica_Click);
  // Every reload, whether from Filter in Cerca or from Refresh after verifying, ends in spunta.
  // The ticks are therefore rebuilt from the stored stamps each time.
  connect(CList1, &CList::AfterRefresh, this, &Attivita_Verifica::spunta);

  MainContainer = new QGroupBox(QStringLiteral("Dettaglio/Modifica"), this);
  MainContainer->setObjectName(QStringLiteral("MainContainer"));
  Dettaglio = new QWidget(MainContainer);
  Dettaglio->setObjectName(QStringLiteral("Dettaglio"));
  Forms::Grid(Dettaglio, 1)
      .add({
          {Titolo, "Titolo", "Oggetto:"},
          {Descrizione_Estesa, "Descrizione_Estesa", "Descrizione:"},
      });
  Forms::Grid(Dettaglio, 2)
      .add({
          {Tipo, "Tipo", "Tipo:"},
          {Stato, "Stato", "Stato:"},
          {Employee_Id, "Employee_Id", "Dipendente:"},
          {Clienti_Id, "Clienti_Id", "Cliente:"},
          {Pratiche_Id, "Pratiche_Id", "Pratica:"},
          {Parent_Activity_Id, "Parent_Activity_Id", "Attivita Padre:"},
          {Data_Pianificata, "Data_Pianificata", "Data e Ora:"},
          {Ora_Pianificata, "Ora_Pianificata"},
          {Data_Scadenza, "Data_Scadenza", "Data Scadenza:"},
          {Tempo_Stimato, "Tempo_Stimato", "Tempo Previsto:"},
          {Tempo_Impiegato, "Tempo_Impiegato", "Tempo imp:"},
          Forms::br,
          {Avviso, "Avviso", "Imposta Promemoria:"},
          {Tempo_Anticipo, "Tempo_Anticipo", "Preavviso:"},
          {Lock_Child, "Lock_Child", "Blocca Att. Figlie:"},
          {Sala, "Sala", "Sala Riunioni:"},
      });
  Sale_Riunioni_Id = new QLineEdit(Dettaglio);
  Sale_Riunioni_Id->setObjectName(QStringLiteral("Sale_Riunioni_Id"));
  Sale_Riunioni_Id->setProperty("tag", QStringLiteral("Integer"));
  Sale_Riunioni_Id->hide();
  for (DTPicker *t : {Ora_Pianificata, Tempo_Stimato, Tempo_Impiegato}) t->setFormat(DTPicker::dtpTime);
  Data_Scadenza->setCheckBox(true);
  for (const auto &a : kAnticipi) Tempo_Anticipo->addItem(QString::fromUtf8(a.text), a.minutes);
  // With index -1 no lead time is shown until a loaded record sets one.
  Tempo_Anticipo->setCurrentIndex(-1);
  Descrizione_Estesa->setTabChangesFocus(true);
  Descrizione_Estesa->setMaximumHeight(80);  // the list keeps the room
  // The event filter (eventFilter below) turns Search's default role off while the description has
  // focus.
  Descrizione_Estesa->installEventFilter(this);

  auto *frame = new QVBoxLayout(MainContainer);
  frame->addWidget(Dettaglio);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(SearchBox);
  layout->addWidget(CList1, 1);
  layout->addLayout(buttons);
  layout->addWidget(MainContainer);
}

// Runs when the window loads: it sets up the lookups, the list query and the first listing. A
// query error shows its box, but the detail is still locked and hidden afterwards.
void Attivita_Verifica::loadStep() {
  Activity_id = 0;
  try {
    LkStato->setElenco(QStringLiteral("Activity_Stato"));
    LkStato->setModo(0);
    Stato->setElenco(QStringLiteral("Activity_Stato"));
    Tipo->setElenco(QStringLiteral("Activity_Tipo"));
    for (help *h : {Employee_Id, Dipendente}) h->setTabella(QStringLiteral("Employee"));
    for (help *h : {Clienti_Id, Cliente}) h->setTabella(QStringLiteral("Clienti"));
    Parent_Activity_Id->setTabella(QStringLiteral("Activity"));
    Pratiche_Id->setTabella(QStringLiteral("Pratiche"));
    Dipendente->setModo(1);
    Cliente->setModo(1);
    // The RIGHT JOIN of EMPLOYEE onto the activity block keeps every activity, including
    // unassigned ones. The LEFT JOINs keep activities that have no client or no verifier.
    CList1->setBaseQuery(QStringLiteral(
        "SELECT A.ACTIVITY_ID, A.TITOLO, A.DATA_PIANIFICATA,C.RAGIONE_SOCIALE AS CLIENTE, E.COGNOME AS "
        "[ASSEGNATA A], V.COGNOME AS [VERIFICATA DA], A.VERIFICATA_IL FROM EMPLOYEE AS E RIGHT JOIN "
        "((ACTIVITY "
        "AS A LEFT JOIN CLIENTI AS C ON A.CLIENTI_ID = C.CLIENTI_ID) LEFT JOIN EMPLOYEE AS V ON "
        "A.VERIFICATA_DA "
        "= V.EMPLOYEE_ID) ON E.EMPLOYEE_ID = A.EMPLOYEE_ID "));
    CList1->setDefaultOrder(kOrdine);
    CList1->setCheckBox(true);
    CList1->Filter(kNoCalls + QLatin1Char(' '));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // Edit mode 0 is set here and again in Detail, so the detail pane never becomes editable.
  DAL::SetFormEditMode(this, 0);
  Dettaglio->hide();
}

void Attivita_Verifica::activateStep() { ShowChildForm(this, true); }

void Attivita_Verifica::spunta() {
  Dettaglio->hide();  // a load highlights no row: no activity shown
  // The verifier's surname is the fourth further column; a verifier no longer in EMPLOYEE reads
  // as none.
  CList1->CheckWhereFilled(4);
}

// RecordID gives the current row's activity id. The pane is shown and locked before the query, so
// if the query fails the error box appears over a pane that is still locked. SELECT * fills the
// detail widgets through RecordToForm.
void Attivita_Verifica::Detail() {
  Activity_id = CList1->RecordID();
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  try {
    DAL::RecordToForm(this, DAL::OpenRecordset(QStringLiteral("SELECT * FROM ACTIVITY WHERE ACTIVITY_ID=") +
                                               QString::number(Activity_id)));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// Builds the fragment step by step. For example, employee 12 with the state box ticked at
// "Eseguita" gives kNoCalls + " AND A.EMPLOYEE_ID=12 AND A.STATO=" + the quoted state. An id of 0
// adds nothing. "Mostra verificate" unticked applies no verification condition at all, so verified
// and unverified rows both show.
void Attivita_Verifica::Cerca() {
  QString filter = kNoCalls;
  if (const qint32 e = Dipendente->GetValue())
    filter += QStringLiteral(" AND A.EMPLOYEE_ID=") + QString::number(e);
  if (const qint32 c = Cliente->GetValue())
    filter += QStringLiteral(" AND A.CLIENTI_ID=") + QString::number(c);
  if (!Data_Ini->Value().isNull())
    filter += QStringLiteral(" AND DATA_PIANIFICATA >=") + DAL::SqlDate(Data_Ini->date());
  if (flStato->isChecked()) filter += QStringLiteral(" AND A.STATO=") + DAL::SqlString(LkStato->GetValue());
  if (Verificate->isChecked()) filter += QStringLiteral(" AND A.VERIFICATA_DA IS NOT NULL ");
  try {
    CList1->setDefaultOrder(kOrdine);
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Attivita_Verifica::SelezionaTutti(bool ticked) { CList1->setAllChecked(ticked); }

// Only a confirmed supervisor gets past the first line. Both id lists are read before any write.
// Ticked rows get the current operator's Employee_Id and today's date, even rows that were already
// verified, which are therefore stamped again. Unticked rows lose their stamp. ExecuteSQL
// returning non-zero counts as failure: the second update is skipped and commit is never reached.
// For example, ticked 3 and 5 with 8 unticked gives "... IN (3,5)" and then "... IN (8)".
void Attivita_Verifica::btnVerifica_Click() {
  if (!Admin::richiediSupervisore()) return;
  const QList<qint32> spuntate = CList1->CheckedIds(), tolte = CList1->UncheckedIds();
  // Stamping and clearing go together: a failure in either leaves every stamp as it was.
  try {
    DAL::Transaction transaction;
    bool ok = true;
    if (!spuntate.isEmpty())
      ok = !DAL::ExecuteSQL(QStringLiteral("UPDATE ACTIVITY SET VERIFICATA_DA=") +
                            QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt()) +
                            QStringLiteral(",VERIFICATA_IL=") + DAL::SqlDate(Clock::today()) +
                            QStringLiteral(" WHERE ACTIVITY_ID IN (") + DAL::SqlIdList(spuntate) +
                            QLatin1Char(')'));
    if (ok && !tolte.isEmpty())
      ok = !DAL::ExecuteSQL(
          QStringLiteral(
              "UPDATE ACTIVITY SET VERIFICATA_DA=NULL ,VERIFICATA_IL=NULL WHERE ACTIVITY_ID IN (") +
          DAL::SqlIdList(tolte) + QLatin1Char(')'));
    if (ok) transaction.commit();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // Reloaded in every case: the ticks show again what is stored.
  try {
    CList1->Refresh();
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

bool Attivita_Verifica::eventFilter(QObject *watched, QEvent *event) {
  // Enter in the description starts no search.
  if (watched == Descrizione_Estesa) {
    if (event->type() == QEvent::FocusIn) Search->setDefault(false);
    if (event->type() == QEvent::FocusOut) Search->setDefault(true);
  }
  // The event is always passed on, so the description still receives its focus events.
  return Ui::Form::eventFilter(watched, event);
}

void Attivita_Verifica::keyPressEvent(QKeyEvent *event) {
  // Enter clicks Search only while Search is the default button; otherwise the key goes on to the
  // base form.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Search->isDefault()) {
    Search->click();
    return;
  }
  Ui::Form::keyPressEvent(event);
}
