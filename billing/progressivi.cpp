/*
 * Edits the yearly counters of invoices or drafts, kept in one table for each type and chosen by
 * the two options above the list. The chosen option decides both the table the editor binds, keyed
 * by ANNO, and the list query. So Filter runs after each change of option, and loadStep resets to
 * invoices before binding. Saving refuses a year that already has a counter in the chosen table,
 * both for a new row and when an edited row's year changes. An existing row is updated by its year
 * as loaded, held in id_.
 */
#include "progressivi.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "billing/analisifatturato.h"
#include "binders/binders.h"
#include "controls/clist.h"
#include "dal/dal.h"
#include "ui/mainwindow.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Used both by the box's input rule and by SaveRow's read, so the year checked for duplicates is
// the one the box validated.
const Input::Rule kAnno{.kind = Input::Kind::Year, .required = true};

}  // namespace

Gestione_Progressivi::Gestione_Progressivi()
    : RegistryEditor(QStringLiteral("Gestione_Progressivi"),
                     QStringLiteral("Gestione Progressivi Bozze/Fatture"), QStringLiteral("NUMERI_FATTURE"),
                     QStringLiteral("ANNO")) {
  using Forms::Caption;
  Forms::make(this, {Frame1, "Frame1", Caption("Ricerca")});
  auto *riga = new QHBoxLayout(Frame1);
  auto *gruppo = new QButtonGroup(Frame1);
  const char *const testi[] = {"Fatture", "Bozze"};
  // Button ids equal the array indexes, so the id that idClicked passes to flTipo_Click indexes
  // flTipo directly.
  for (int i = 0; i < 2; ++i) {
    Forms::make(Frame1, {flTipo[i], "flTipo", Caption(QString::fromLatin1(testi[i]))});
    flTipo[i]->setProperty("index", i);
    gruppo->addButton(flTipo[i], i);
    riga->addWidget(flTipo[i]);
  }
  riga->addStretch();
  flTipo[0]->setChecked(true);
  // Puts the options above the editor's own widgets; the cast relies on the base layout being a
  // vertical box.
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, Frame1);
  connect(gruppo, &QButtonGroup::idClicked, this, &Gestione_Progressivi::flTipo_Click);

  detail({
      {Anno, "Anno", "Anno:"},
      {Progressivo, "Progressivo", "Progressivo:", Forms::Integer},
  });
  Input::setRule(Anno, kAnno);
  setFocusField(Anno);
  setPreferredSize(QSize(420, 420));
}

// Anything but Bozze counts as invoices, so with neither option checked the invoice table is used.
bool Gestione_Progressivi::fatture() const { return !flTipo[1]->isChecked(); }

QString Gestione_Progressivi::tabella() const {
  return fatture() ? QStringLiteral("NUMERI_FATTURE") : QStringLiteral("NUMERI_BOZZE");
}

QString Gestione_Progressivi::listQuery() const {
  return QStringLiteral("SELECT ANNO AS ID,ANNO,PROGRESSIVO FROM ") + tabella();
}

// Invoices are chosen again before binding, so on reload the bound table matches the option shown.
void Gestione_Progressivi::loadStep() {
  flTipo[0]->setChecked(true);
  setTable(tabella(), QStringLiteral("ANNO"));
  RegistryEditor::loadStep();
}

// Ending the edit first drops any half-typed row of the previous type; Filter then rebinds and
// hides whatever detail that showed.
void Gestione_Progressivi::flTipo_Click(int index) {
  flTipo[index]->setChecked(true);
  CancelEditRow();
  Filter();
}

void Gestione_Progressivi::Filter() {
  setTable(tabella(), QStringLiteral("ANNO"));
  // The row shown belongs to the other type.
  Dettaglio->hide();
  // With no row loaded, a save that follows inserts into the newly chosen table.
  id_ = 0;
  try {
    CList1->setQuery(listQuery());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

bool Gestione_Progressivi::esiste(const QString &tabella, int anno) const {
  return !DAL::OpenRecordset(QStringLiteral("SELECT * FROM ") + tabella + QStringLiteral(" WHERE ANNO=") +
                             QString::number(anno))
              .Eof();
}

// A text that is no year gives false without touching the database; a failed query also gives
// false, after its box.
bool Gestione_Progressivi::CheckField(const QString &tabella) {
  const auto anno = DAL::parseAnno(Anno->text());
  if (!anno) return false;
  try {
    return !esiste(tabella, *anno);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    return false;
  }
}

void Gestione_Progressivi::Detail() {
  Dettaglio->show();
  DAL::SetFormEditMode(this, 0);
  showRow(rowQuery(CList1->RecordID()));
}

void Gestione_Progressivi::CancelEditRow() {
  if (CList1->RecordID() != 0)
    Detail();
  else
    Dettaglio->hide();
  SetToolbarButtons(false, false, true, true, true);
}

void Gestione_Progressivi::SaveRow() {
  auto campi = collectFields();  // a year or a number that is none: its box, ErrOnSave
  if (!campi) return;
  const int anno = Input::read(Anno, kAnno).toInt();
  const QString nome = tabella();
  try {
    // A year that has its counter already: the key would be duplicated.
    if ((id_ == 0 || anno != id_) && esiste(nome, anno)) {
      Ui::MsgBox(QStringLiteral("Esiste già un progressivo per l'anno fornito,impossibile duplicare"),
                 Ui::Buttons::Ok, QStringLiteral("Tentata duplicazione progressivo"), Ui::Icon::Critical);
      Main::ErrOnSave = true;
      editingToolbar();
      return;
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
    Main::ErrOnSave = true;
    return;
  }
  // An update targets the year as loaded (id_), so changing a row's year rewrites that row's key
  // instead of adding a row.
  const QString sql = id_ == 0 ? DAL::BuildSQL(*campi, DAL::sqlInsert, nome)
                               : DAL::BuildSQL(*campi, DAL::sqlUpdate, nome) +
                                     QStringLiteral(" WHERE ANNO=") + QString::number(id_);
  if (id_ == 0 && DAL::ExecuteSQL(sql)) {  // its box is shown; the detail stays as typed
    Main::ErrOnSave = true;
    return;
  }
  // Deleted meanwhile, or changed by another desk since it was shown: its box says so.
  if (id_ != 0 && !DAL::ExecuteOnRecord(sql, loadedRecord(nome, QStringLiteral("ANNO")), campi->Keys())) {
    editingToolbar();
    return;
  }
  refreshList();
  // The list is reread first, then the saved year is selected when found at a positive index, so
  // CancelEditRow shows that row locked.
  if (const int riga = CList1->IndexOf(anno); riga > 0) CList1->setSelIndex(riga);
  CancelEditRow();
}

// Each name is bound to a factory that builds a new window on each call.
void registerProgressiviWindows() {
  WindowRegistry::instance().registerWindow(QStringLiteral("Gestione_Progressivi"),
                                            [] { return new Gestione_Progressivi; });
  WindowRegistry::instance().registerWindow(QStringLiteral("AnalisiFatturato"),
                                            [] { return new AnalisiFatturato; });
}
