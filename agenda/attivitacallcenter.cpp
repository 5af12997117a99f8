/*
 * Builds the call-center window: a search box placed above the inherited list and detail, which
 * are filled from ACTIVITY joined to contacts and employees. loadStep lists the operator's open
 * calls, newest first, with the detail hidden. Cerca rebuilds the filter from the day, the contact
 * and the chosen state option. extDetail narrows the list to one call and shows it locked. A save
 * runs checkRequired, collectFields, completeFields and writeRow in that order, and completeFields
 * stamps today's date, the kind and the operator as SQL literals.
 */
#include "attivitacallcenter.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "binders/binders.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"

namespace {

// The current operator's Employee_Id as digits for the SQL text; a missing value reads as 0,
// because toInt gives 0 for an invalid QVariant.
QString operatore() {
  return QString::number(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt());
}

// The calls of the operator: assigned to them or saved by them.
QString delleChiamateDellOperatore() {
  return QStringLiteral(" AND A.TIPO='TELEFONATA' AND (A.EMPLOYEE_ID=") + operatore() +
         QStringLiteral(" Or A.CREATA_DA=") + operatore() + QLatin1Char(')');
}

}  // namespace

Attivita_call_center::Attivita_call_center()
    : RegistryEditor(QStringLiteral("Attivita_call_center"), QStringLiteral("Call Center"),
                     QStringLiteral("ACTIVITY"), QStringLiteral("ACTIVITY_ID")) {
  setPreferredSize({760, 620});

  Forms::make(this, {SearchBox, "SearchBox", Forms::Caption("Call Center")});
  // The four pointers start null; the grid creates the radio buttons, which are then handed to the
  // button group by index.
  QRadioButton *opzioni[4] = {};
  Forms::Grid(SearchBox, 2)
      .add({
          {SrcContatto, "SrcContatto", "Contatto:"},
          {Data_Ini, "Data_Ini", "Data inizio ricerca:"},
          {opzioni[0], "Eseguite_0", Forms::Caption("Eseguite/Chiuse")},
          {opzioni[1], "Eseguite_1", Forms::Caption("InCorso/Sospese")},
          {opzioni[2], "Eseguite_2", Forms::Caption("Tutte le Telefonate")},
          {opzioni[3], "Eseguite_3", Forms::Caption("Chiamate Inserite")},
      })
      .addRow({Search, "Search", Forms::Caption("Cerca")});
  // Index 0 puts the search box above everything else in the window's layout.
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, SearchBox);
  Eseguite = new QButtonGroup(this);
  Eseguite->setObjectName(QStringLiteral("Eseguite"));
  // Each button's id is its index, which is what Cerca's switch reads.
  for (int i = 0; i < 4; ++i) Eseguite->addButton(opzioni[i], i);
  // Option 1 matches the states that loadStep lists, so the first Cerca keeps the same set of
  // states.
  opzioni[1]->setChecked(true);
  // The day starts unticked, so Cerca adds no day condition until the user ticks it, since it
  // tests for a null value.
  Data_Ini->setCheckBox(true);
  Data_Ini->setChecked(false);
  connect(Search, &QPushButton::clicked, this, &Attivita_call_center::Cerca);

  detail({
      {Titolo, "Titolo", "Oggetto:"},
      {Descrizione_Estesa, "Descrizione_Estesa", "Descrizione:"},
      {Stato, "Stato", "Stato:"},
      {Clienti_Id, "Clienti_Id", "Contatto:"},
      {Employee_Id, "Employee_Id", "Dipendente:"},
  });
  // Tab moves the focus instead of typing a tab character into the description.
  Descrizione_Estesa->setTabChangesFocus(true);
  setFocusField(Titolo);
  hideDetailOnLoad();
}

QString Attivita_call_center::listQuery() const {
  return QStringLiteral(
      "SELECT A.ACTIVITY_ID, A.TITOLO as [Oggetto], A.DATA_PIANIFICATA as[Data],C.RAGIONE_SOCIALE as "
      "[Contatto], E.COGNOME as Dipendente, A.STATO as Stato FROM (ACTIVITY AS A LEFT JOIN CLIENTI AS C ON "
      "A.CLIENTI_ID = C.CLIENTI_ID) INNER JOIN EMPLOYEE AS E ON A.EMPLOYEE_ID = E.EMPLOYEE_ID ");
}

void Attivita_call_center::loadStep() {
  // With no call loaded, activateStep shows no child form until extDetail sets one.
  id_ = 0;
  for (help *h : {SrcContatto, Clienti_Id}) h->setTabella(QStringLiteral("CONTATTI"));
  Employee_Id->setTabella(QStringLiteral("Employee"));
  SrcContatto->setModo(1);
  try {
    Stato->setElenco(QStringLiteral("Activity_Stato"));
    CList1->setBaseQuery(listQuery());
    // The same conditions as option 1 of Cerca, plus an ORDER BY that Cerca does not add.
    CList1->Filter(
        QStringLiteral(" AND A.TIPO='TELEFONATA' AND  A.STATO IN('Pianificata','in Corso','Sospesa') "
                       "AND (A.EMPLOYEE_ID=") +
        operatore() + QStringLiteral(" Or A.CREATA_DA=") + operatore() +
        // Calls of one day in the order they were entered, whichever index the engine reads.
        QStringLiteral(")  Order by data_pianificata desc, A.ACTIVITY_ID"));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  DAL::SetFormEditMode(this, 0);
  Dettaglio->hide();
  Search->setDefault(true);
}

// The child form is shown only while a call is loaded.
void Attivita_call_center::activateStep() { ShowChildForm(this, id_ != 0); }

void Attivita_call_center::Cerca() {
  QString filter = delleChiamateDellOperatore();
  // Keeps the calls planned on the chosen day or later.
  if (!Data_Ini->Value().isNull())
    filter += QStringLiteral(" AND DATA_PIANIFICATA>=") + DAL::SqlDate(Data_Ini->date());
  // A value of 0 means no contact was picked, so no contact condition is added.
  if (const qint32 c = SrcContatto->GetValue())
    filter += QStringLiteral(" AND A.CLIENTI_ID=") + QString::number(c);
  // Option 2 adds nothing, so every state is shown. Option 3 narrows the operator's
  // assigned-or-created calls to those the operator created.
  switch (Eseguite->checkedId()) {
    case 0: filter += QStringLiteral(" AND A.STATO IN('Annullata','Eseguita')"); break;
    case 1: filter += QStringLiteral(" AND A.STATO IN('Pianificata','in Corso','Sospesa')"); break;
    case 3: filter += QStringLiteral(" AND A.CREATA_DA= ") + operatore(); break;
    default: break;
  }
  try {
    CList1->Filter(filter);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

bool Attivita_call_center::extDetail(int id) {
  // The call being typed comes forward as typed; another one only once the user lets it go.
  if (!mayReplaceRecord(id != 0 && id == id_)) return false;
  id_ = id;
  try {
    // Only the ACTIVITY_ID condition, without the kind or operator conditions, so any activity
    // with that id is listed.
    CList1->Filter(QStringLiteral(" AND ACTIVITY_ID=") + QString::number(id));
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // The call stays selected, for "Modifica".
  if (const int position = CList1->IndexOf(id_); position > 0) CList1->setSelIndex(position);
  DAL::SetFormEditMode(this, 0);
  showRow(rowQuery(id_));
  Dettaglio->show();
  Search->setDefault(true);
  SetToolbarButtons(false, false, true, true, true);
  return true;
}

void Attivita_call_center::prepareEditing(bool isNew) {
  // A new call starts as "In Corso"; editing an existing call leaves its state as stored.
  if (isNew) Stato->SetValue(QStringLiteral("In Corso"));
}

bool Attivita_call_center::checkRequired() {
  // A non-zero employee and a non-empty title are both required; otherwise the box points at
  // Titolo and the editing toolbar comes back so typing can go on.
  if (Employee_Id->GetValue() != 0 && !isEmpty(Titolo)) return true;
  refuse(QStringLiteral("L'oggetto dell'attività e il dipendente sono campi obbligatori"),
         QStringLiteral("Campi Obbligaotri"), Titolo);
  editingToolbar();
  return false;
}

void Attivita_call_center::completeFields(DAL::FieldSet &fields) {
  // Every save, whether new or edited, rewrites the creation day, the planned day and the creator,
  // so a call ends up planned for the day of its last save.
  const QString oggi = DAL::SqlDate(Clock::today());
  fields.setItem(QStringLiteral("Data_Creazione"), oggi);
  fields.setItem(QStringLiteral("Data_Pianificata"), oggi);
  fields.setItem(QStringLiteral("Tipo"), QStringLiteral("'Telefonata'"));
  fields.setItem(QStringLiteral("Creata_da"), operatore());
}

void Attivita_call_center::SaveRow() {
  // A failed check or a null field set stops the save before anything is written.
  if (!checkRequired()) return;
  auto fields = collectFields();
  if (!fields) return;
  completeFields(*fields);
  if (!writeRow(*fields)) return;  // kept as typed, ErrOnSave set
  // ErrOnSave is cleared only after a write succeeded.
  Main::ErrOnSave = false;
  // The saved call shown locked, when the list's filter holds it; else no detail is left behind
  // that takes typing no "Salva" would write.
  finishSave();
}
