/*
 * Builds the single picker window shared by every help control. It has three search panels, a list
 * (CList1) and a "Chiudi" button. Before each modal run, preparePick sets the list's base query,
 * its default filter and order, the visible panel and the box that gets the focus, then loads the
 * list once. Typing in a search box adds LIKE conditions through filterList, and Search does the
 * same for activities. The run ends through EditRow (Outcome::Chosen with Return_Id), chiudi
 * (Closed, id 0), or Esc and a frame close (None), and help::Pick reads outcome() and Return_Id
 * after the window is hidden.
 */
#include "helpdialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace {

// Gives " AND <column> LIKE '%…%'", with the escaped text between the wildcards, ready to be added
// to the list's conditions.
QString like(const QString &column, const QString &text) {
  return QStringLiteral(" AND ") + column + QStringLiteral(" LIKE '%") + DAL::SqlEscape(text) +
         QStringLiteral("%'");
}

}  // namespace

HelpDialog::HelpDialog() {
  setObjectName(QStringLiteral("HelpDialog"));
  setChildWindow(false);
  setWindowTitle(QStringLiteral("Help"));
  QFont f(QStringLiteral("Verdana"));
  f.setPointSizeF(9.75);
  setFont(f);
  resize(659, 399);

  using Forms::Caption;
  // The activity panel is searched only through the Search button. The other panels filter as
  // their boxes are typed in.
  Forms::make(this, {srcAttivita, "srcAttivita", Caption("Ricerca Attivita")});
  Forms::Grid(srcAttivita, 2)
      .add({
          {Titolo, "Titolo", "Titolo:"},
          {Data_Ini, "Data_Ini", "Data:"},
          {Dipendente, "Dipendente", "Dipendente:"},
      })
      .add({Search, "Search"}, Qt::AlignRight);
  // With the tick box, an unticked date adds no condition: Value() is then null.
  Data_Ini->setCheckBox(true);
  Search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  Search->setToolTip(QStringLiteral("Cerca"));
  Forms::make(this, {srcClienti, "srcClienti", Caption("Ricerca Cliente")});
  Forms::Grid(srcClienti, 2)
      .add({
          {srcNome, "srcNome", "Nome:"},
          {srcCognome, "srcCognome", "Cognome:"},
          {Ragione_Soc, "Ragione_Soc", "Ragione Soc:"},
      });
  Forms::make(this, {srcRapportini, "srcRapportini", Caption("Ricerca Voce di Rapportino")});
  Forms::Grid(srcRapportini, 2).add({Descrizione_Voce, "Descrizione_Voce", "Descrizione:"});
  Forms::make(this, {CList1, "CList1"});

  auto *layout = new QVBoxLayout(this);
  for (QWidget *panel : {srcAttivita, srcClienti, srcRapportini}) layout->addWidget(panel);
  layout->addWidget(CList1, 1);
  layout->addLayout(Forms::buttonRow(this, {{OKButton, "OKButton", Caption("Chiudi")}}));
  // Keeps Enter from pressing "Chiudi". Enter in a search box is handled by the event filter.
  OKButton->setAutoDefault(false);
  // Every panel starts hidden. preparePick shows the one for the key.
  showPanel(nullptr);

  // Esc works from each of these widgets. Down and Enter are handled only in the line edits.
  for (QWidget *w : std::initializer_list<QWidget *>{Titolo, srcNome, srcCognome, Ragione_Soc, Descrizione_Voce,
                                                     CList1->ListView(), OKButton})
    w->installEventFilter(this);

  connect(OKButton, &QPushButton::clicked, this, &HelpDialog::chiudi);
  connect(Search, &QPushButton::clicked, this, &HelpDialog::searchActivities);
  // Every change of a search text filters the list over every row of the picker query.
  connect(Ragione_Soc, &QLineEdit::textChanged, this, [this](const QString &t) {
    if (!t.isEmpty()) filterList(like(QStringLiteral("RAGIONE_SOCIALE"), t));
  });
  connect(srcCognome, &QLineEdit::textChanged, this, [this](const QString &t) {
    if (!t.isEmpty()) filterList(like(QStringLiteral("COGNOME"), t));
  });
  connect(srcNome, &QLineEdit::textChanged, this, [this](const QString &t) {
    if (!t.isEmpty()) filterList(like(QStringLiteral("NOME"), t));
  });
  connect(Descrizione_Voce, &QLineEdit::textChanged, this, [this](const QString &t) {
    // Tabella is set by preparePick. Only item lists are restricted to enabled rows.
    const bool voci = Tabella == QLatin1String("RAPPORTINI_VOCI");
    if (t.isEmpty())
      filterList(voci ? QStringLiteral(" AND ABILITATO") : QStringLiteral(" AND (1=1)"));
    else
      filterList(voci ? like(QStringLiteral("RV.DESCRIZIONE"), t) + QStringLiteral(" AND ABILITATO")
                      : like(QStringLiteral("DESCRIZIONE"), t));
  });
}

void HelpDialog::registerWindow() {
  WindowRegistry::instance().registerWindow(
      QStringLiteral("HelpDialog"), [] { return new HelpDialog; }, WindowRegistry::Kind::TopLevel);
}

HelpDialog *HelpDialog::open() {
  // Null when the registry gives nothing or a window of another class.
  return qobject_cast<HelpDialog *>(WindowRegistry::instance().open(QStringLiteral("HelpDialog")));
}

void HelpDialog::loadStep() {
  Return_Id = 0;
  ResetFields();
}

void HelpDialog::showEvent(QShowEvent *event) {
  Ui::Form::showEvent(event);
  // Each activation drops the list's filter without reloading: the rows on screen stay.
  CList1->ResetFilter();
  ResetFields();
  // Typing goes to the search box of what the field shows (a client's company name), so that
  // what is typed filters the list and Enter picks the row seen.
  if (searchBox_ && searchBox_->isVisibleTo(this)) searchBox_->setFocus(Qt::OtherFocusReason);
}

void HelpDialog::closeEvent(QCloseEvent *event) {
  if (event->spontaneous()) {
    // Closed by its frame: the one instance stays, and the pick ends without a choice.
    event->ignore();
    hide();
    return;
  }
  Ui::Form::closeEvent(event);
}

bool HelpDialog::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress) return Ui::Form::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent *>(event)->key();
  if (key == Qt::Key_Escape) {
    annulla();
    return true;
  }
  // Esc is handled above for every watched widget. Down and Enter are handled only in the search
  // boxes, so the list and the button keep their own keys.
  if (!qobject_cast<QLineEdit *>(watched)) return Ui::Form::eventFilter(watched, event);
  switch (key) {
    case Qt::Key_Down:
      // Into the list, on its first row unless one is already chosen.
      if (CList1->SelIndex() < 1 && CList1->count() > 0) CList1->setSelIndex(1);
      CList1->ListView()->setFocus(Qt::TabFocusReason);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A row chosen in the list is picked; without one, Enter picks nothing.
      if (CList1->SelIndex() >= 1) EditRow();
      return true;
    default: return Ui::Form::eventFilter(watched, event);
  }
}

void HelpDialog::annulla() {
  outcome_ = Outcome::None;
  hide();
}

void HelpDialog::showPanel(QGroupBox *panel) {
  for (QGroupBox *p : {srcAttivita, srcClienti, srcRapportini}) p->setVisible(p == panel);
}

void HelpDialog::HideSearch() { showPanel(nullptr); }

void HelpDialog::ResetFields() {
  Titolo->clear();
  // Unticked, the date adds no condition to an activity search.
  Data_Ini->setChecked(false);
  // Index -1 leaves no employee chosen, so searchActivities adds no employee condition.
  Dipendente->setCurrentIndex(-1);
  Ragione_Soc->clear();
}

void HelpDialog::LoadEmployeeLk() {
  // Emptied first, so that each opening does not append the employees again.
  Dipendente->clear();
  DAL::Recordset rs =
      DAL::OpenRecordset(QStringLiteral("SELECT EMPLOYEE_ID AS ID,COGNOME FROM EMPLOYEE WHERE STATO"));
  for (; !rs.Eof(); rs.MoveNext())
    Dipendente->addItem(DAL::NullToStr(rs.Fields(QStringLiteral("Cognome")), DAL::vbString),
                        rs.Fields(QStringLiteral("Id")));
  Dipendente->setCurrentIndex(-1);
}

void HelpDialog::preparePick(const QString &key, const QString &pickerQuery) {
  Return_Id = 0;
  outcome_ = Outcome::None;
  CList1->ResetFilter();
  // The order is cleared first, so only CLIENTI gets a default order.
  CList1->setDefaultOrder(QString());
  CList1->setBaseQuery(pickerQuery);
  // A pick starts from a clean search: a text left from the last one would no longer match the
  // rows listed, and what is typed would be added to it.
  for (QLineEdit *box : {Titolo, srcNome, srcCognome, Ragione_Soc, Descrizione_Voce}) {
    // Blocking textChanged keeps the clearing from running a filter query against the new base
    // query before the single Refresh.
    const QSignalBlocker quiet(box);
    box->clear();
  }
  // The list itself gets the focus unless the key has a search box of its own.
  searchBox_ = CList1->ListView();
  if (key == QLatin1String("CLIENTI") || key == QLatin1String("CONTATTI"))
    searchBox_ = Ragione_Soc;
  else if (key == QLatin1String("ACTIVITY"))
    searchBox_ = Titolo;
  else if (key == QLatin1String("RAPPORTINI_VOCI") || key == QLatin1String("PRESTAZIONI_ORARIE") ||
           key == QLatin1String("TIPI_SCADENZE"))
    searchBox_ = Descrizione_Voce;
  if (key == QLatin1String("CLIENTI")) {
    CList1->setDefaultOrder(QStringLiteral("RAGIONE_SOCIALE"));
    CList1->setFilterText(QStringLiteral(" and STATO and Tipo_anagrafica='Cliente'"));
    showPanel(srcClienti);
  } else if (key == QLatin1String("CONTATTI")) {
    CList1->setFilterText(QStringLiteral(" and STATO "));
    showPanel(srcClienti);
  } else if (key == QLatin1String("ACTIVITY")) {
    showPanel(srcAttivita);
    LoadEmployeeLk();
  } else if (key == QLatin1String("RAPPORTINI_VOCI") || key == QLatin1String("PRESTAZIONI_ORARIE")) {
    showPanel(srcRapportini);
    srcRapportini->setTitle(QStringLiteral("Ricerca Voce di Rapportino"));
    // The filter text also carries the ORDER BY, so it must stay last in the query.
    CList1->setFilterText(QStringLiteral(" and Abilitato order by RV.DESCRIZIONE"));
    Tabella = QStringLiteral("RAPPORTINI_VOCI");
  } else if (key == QLatin1String("TIPI_SCADENZE")) {
    // The same description panel, under its own caption.
    showPanel(srcRapportini);
    srcRapportini->setTitle(QStringLiteral("Ricerca Tipo Scadenza"));
    Tabella = QStringLiteral("TIPI_SCADENZE");
  } else if (key == QLatin1String("EMPLOYEE")) {
    HideSearch();
    CList1->setFilterText(QStringLiteral(" and STATO "));
  } else {
    HideSearch();
    CList1->setFilterText(QString());
  }
  // One load for the whole preparation.
  CList1->Refresh();
}

void HelpDialog::EditRow() {
  // The id of the chosen row. help::Pick reads it when the outcome is Chosen.
  Return_Id = CList1->RecordID();
  outcome_ = Outcome::Chosen;
  hide();
}

void HelpDialog::chiudi() {
  CList1->ResetFilter();
  // Return_Id 0 with Outcome::Closed makes help::Pick empty its field and raise onChange(old, 0).
  Return_Id = 0;
  outcome_ = Outcome::Closed;
  hide();
}

void HelpDialog::filterList(const QString &conditions) {
  try {
    // A filter built from typed text may fail. The error is shown and the dialog stays open.
    CList1->Filter(conditions);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void HelpDialog::searchActivities() {
  QString filter;
  // Qualified: the clients joined in the picker query have a TITOLO of their own.
  if (!Titolo->text().isEmpty()) filter += like(QStringLiteral("A.TITOLO"), Titolo->text());
  // Ticked, Value() gives a date-time. For example, title "Audit", a ticked date and employee 7
  // give " AND A.TITOLO LIKE '%Audit%' AND DATA_PIANIFICATA>=<date> AND EMPLOYEE_ID =7".
  const QVariant from = Data_Ini->Value();
  if (!from.isNull()) filter += QStringLiteral(" AND DATA_PIANIFICATA>=") + DAL::SqlDate(from.toDateTime());
  if (Dipendente->currentIndex() >= 0)
    filter += QStringLiteral(" AND EMPLOYEE_ID =") + QString::number(Dipendente->currentData().toInt());
  filterList(filter);
}
