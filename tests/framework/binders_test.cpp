/*
 * Tests the binders that move values between a form's data controls and SQL text. FormToDictionary
 * collects the controls into a FieldSet of SQL literals, and BuildSQL turns a FieldSet into
 * INSERT, UPDATE, DELETE or SELECT text. RecordToForm fills the controls from a Recordset row, and
 * SetFormEditMode empties, locks or unlocks the detail and sets the toolbar. Every test builds a
 * Ui::Form named Prova holding a Dettaglio group box, on a TestDb, with RecordingBoxes capturing
 * the message boxes. RoundTripTest fills twenty controls of many kinds from one row and checks
 * both what they show and what they write back.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "binders/binders.h"
#include "boxes.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "forms/formbuilder.h"
#include "testdb.h"
#include "ui/form.h"
#include "ui/mainwindow.h"
#include "ui/toolbar.h"

namespace {

using DAL::FieldSet;

// The object name is what the binders match columns and FieldSet keys by. The "tag" property, set
// only when a tag is given, carries the value kind: Decimal, Key, Integer, String and so on.
template <typename W>
W *make(QWidget *parent, const QString &name, const QString &tag = {}) {
  auto *w = new W(parent);
  w->setObjectName(name);
  if (!tag.isEmpty()) w->setProperty("tag", tag);
  return w;
}

class BindersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.setObjectName("Prova");
    dettaglio = make<QGroupBox>(&window, "Dettaglio");
  }
  // Clears any fixed time set by a test, so it does not carry over into later tests.
  void TearDown() override { Clock::setOverride({}); }

  // Nuovo Modifica Salva Annulla Cerca, 1 = on.
  QString states() const {
    QString s;
    // Reads the five record buttons in the order of the comment above; for example "11000" means
    // only Nuovo and Modifica are on.
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla", "Cerca"}) s += bar.isOn(k) ? "1" : "0";
    return s;
  }
  // The field kinds are default-constructed, so the QVariant values alone decide the types;
  // row({"NOTE"}, {QString("x")}) gives one row with NOTE holding "x".
  static DAL::Recordset row(const QStringList &names, const QVector<QVariant> &values) {
    return DAL::Recordset(names, QVector<DAL::FieldKind>(names.size()), {values});
  }

  TestDb db;
  RecordingBoxes boxes;
  Ui::Toolbar bar;
  Ui::Form window;
  QGroupBox *dettaglio = nullptr;
};

TEST_F(BindersTest, CategoryFieldSetAndStatements) {
  make<QLineEdit>(dettaglio, "Descrizione")->setText("Consulenza");
  const FieldSet fields = DAL::FormToDictionary(&window);
  ASSERT_EQ(fields.Keys(), QStringList{"Descrizione"});
  // Text is stored already quoted as an SQL literal, so Consulenza becomes 'Consulenza'.
  EXPECT_EQ(fields.Item("Descrizione"), "'Consulenza'");
  const QString insert = DAL::BuildSQL(fields, DAL::sqlInsert, "CATEGORIE");
  EXPECT_EQ(insert, "INSERT INTO CATEGORIE(Descrizione)VALUES ('Consulenza')");
  EXPECT_EQ(DAL::BuildSQL(fields, DAL::sqlUpdate, "CATEGORIE"),
            "UPDATE CATEGORIE SET Descrizione='Consulenza'");
  // Kind 3 builds a SELECT whose first column is the table name plus _ID, aliased ID, followed by
  // the listed fields in their order.
  EXPECT_EQ(DAL::BuildSQL(DAL::ListaToDictionary("Nome,Cognome,Telefono,Cellulare,Email"), 3, "EMPLOYEE"),
            "SELECT EMPLOYEE_ID AS ID ,Nome,Cognome,Telefono,Cellulare,Email FROM EMPLOYEE");
  // A kind outside those used here gives an empty string instead of a statement.
  EXPECT_EQ(DAL::BuildSQL(fields, 7, "CATEGORIE"), "");

  // The statements are the engine's: written, then read back as the list reads them.
  ASSERT_FALSE(DAL::ExecuteSQL(insert));
  const qint64 id = DAL::LastInsertId();
  EXPECT_EQ(
      db.scalar("SELECT DESCRIZIONE FROM CATEGORIE WHERE CATEGORIE_ID=" + QString::number(id)).toString(),
      "Consulenza");
  DAL::Recordset rs =
      DAL::OpenRecordset(DAL::BuildSQL(DAL::ListaToDictionary("Descrizione"), 3, "CATEGORIE"));
  // The key comes back as column 0 named ID, and the first listed field as column 1.
  EXPECT_EQ(rs.FieldName(0), "ID");
  EXPECT_EQ(rs.Fields(1).toString(), "Consulenza");
}

TEST_F(BindersTest, FieldSetKeepsFirstPositionAndRefusesDuplicateNames) {
  // A name that appears twice throws invalid_argument instead of being merged.
  EXPECT_THROW(DAL::ListaToDictionary("Nome,Cognome,Nome"), std::invalid_argument);
  // Text after the name, such as an alias, stays part of the key.
  EXPECT_EQ(DAL::ListaToDictionary("Descrizione as Divisione").Keys(),
            QStringList{"Descrizione as Divisione"});
  // The list is split at commas only, so the blank before B stays in its key.
  EXPECT_EQ(DAL::ListaToDictionary("A, B").Keys(), (QStringList{"A", " B"}));
  FieldSet f;
  f.setItem("A", "1");
  f.setItem("B", "2");
  // Setting A again replaces its value but keeps its first position, so the INSERT lists A before
  // B with A=3.
  f.setItem("A", "3");
  EXPECT_EQ(DAL::BuildSQL(f, 0, "T"), "INSERT INTO T(A,B)VALUES (3,2)");
  // The PrimaryKey entry names the key column for kind 2 (DELETE) and does not show up as a column
  // of its own: DELETE FROM T WHERE A=3.
  f.setItem("PrimaryKey", "A");
  EXPECT_EQ(DAL::BuildSQL(f, 2, "T"), "DELETE FROM T WHERE A=3");
}

TEST_F(BindersTest, DataControlsAreFoundByTheirDirectContainerInDeclarationOrder) {
  auto *onWindow = make<QLineEdit>(&window, "SulForm");
  auto *inDettaglio = make<QLineEdit>(dettaglio, "Nome");
  auto *dati = make<QGroupBox>(dettaglio, "Dati");
  auto *nested = make<QLineEdit>(dati, "Nascosto");
  auto *tab = make<QGroupBox>(dettaglio, "tabFatturazione");
  auto *inTab = make<QLineEdit>(tab, "Iban");
  auto *other = make<QGroupBox>(&window, "dettaglio");  // the name counts letter case
  make<QLineEdit>(other, "Altro");
  auto *tabs = make<QTabWidget>(&window, "Tabs");
  auto *page = make<QWidget>(nullptr, "Anagrafica");
  tabs->addTab(page, "Anagrafica");
  auto *inPage = make<QLineEdit>(page, "Cap");
  auto *picker = make<help>(dettaglio, "CLIENTI_ID");  // its own text box is no data control

  // Declaration order: "Dettaglio" (declared first) with what it holds, then the window's own.
  EXPECT_EQ(DAL::DataControls(&window), (QList<QWidget *>{inDettaglio, inTab, picker, onWindow, inPage}));
  // Nascosto is filled too, to show that a filled control outside the found set still stays out of
  // the FieldSet.
  for (auto *e : {onWindow, inDettaglio, nested, inTab, inPage}) e->setText("x");
  EXPECT_EQ(DAL::FormToDictionary(&window).Keys(),
            (QStringList{"Nome", "Iban", "CLIENTI_ID", "SulForm", "Cap"}));
}

TEST_F(BindersTest, ColumnsFillControlsByNormalisedName) {
  auto *lower = make<QLineEdit>(dettaglio, "data_creazione");
  auto *mixed = make<QLineEdit>(dettaglio, "Data_Creazione");
  auto *untouched = make<QLineEdit>(dettaglio, "Note");
  untouched->setText("resta");
  // The column is matched to the control name with its blank as an underscore and with letter case
  // ignored, so DATA CREAZIONE fills both data_creazione and Data_Creazione. ALTRO matches no
  // control, and Note keeps its text.
  DAL::RecordToForm(&window, row({"DATA CREAZIONE", "ALTRO"}, {QString("12/03/2024"), QString("x")}));
  EXPECT_EQ(lower->text(), "12/03/2024");
  EXPECT_EQ(mixed->text(), "12/03/2024");
  EXPECT_EQ(untouched->text(), "resta");
  // When two columns match one control the later wins.
  DAL::RecordToForm(&window, row({"NOTE", "Note"}, {QString("prima"), QString("dopo")}));
  EXPECT_EQ(untouched->text(), "dopo");
  // At end of data the toolbar is set and the controls keep what they show.
  bar.setOn("Salva", true);
  DAL::Recordset empty({"NOTE"}, {DAL::FieldKind::Text}, {});
  DAL::RecordToForm(&window, empty);
  EXPECT_EQ(untouched->text(), "dopo");
  // Salva, switched on just above, is turned off again; only Nuovo and Modifica are left on.
  EXPECT_EQ(states(), "11000");
}

// Every kind of data control, filled from one row and collected again.
class RoundTripTest : public BindersTest {
 protected:
  // Adds the client with key 12, whose name the help picker must show, and two LOOKUP_ITEM rows
  // under LOOKUP_ID 3, ordered Studio then Cliente.
  void SetUp() override {
    BindersTest::SetUp();
    db.exec(
        "INSERT INTO CLIENTI (CLIENTI_ID, RAGIONE_SOCIALE, TIPO_ANAGRAFICA) VALUES (12, 'Rossi Srl', "
        "'Cliente')");
    db.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (3, 'Studio', -1, 1)");
    db.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (3, 'Cliente', -1, 2)");
    // The controls whose names begin with Null, together with DataNulla, OraNulla, Scadenza,
    // Responsabile and Titolo, get NULL from the row, one for each kind of control.
    nullText = make<QLineEdit>(dettaglio, "NullText", "Decimal");
    decimal = make<QLineEdit>(dettaglio, "Importo", "Decimal");
    key = make<QLineEdit>(dettaglio, "Codice", "Key");
    integer = make<QLineEdit>(dettaglio, "Quantita", "Integer");
    text = make<QLineEdit>(dettaglio, "Cognome");
    note = make<QPlainTextEdit>(dettaglio, "Note");
    yes = make<QCheckBox>(dettaglio, "Stato");
    no = make<QCheckBox>(dettaglio, "Escludi");
    shortDate = make<DTPicker>(dettaglio, "Data");
    time = make<DTPicker>(dettaglio, "Ora");
    time->setFormat(DTPicker::dtpTime);
    nullDate = make<DTPicker>(dettaglio, "DataNulla");
    nullTime = make<DTPicker>(dettaglio, "OraNulla");
    nullTime->setFormat(DTPicker::dtpTime);
    ticked = make<DTPicker>(dettaglio, "Scadenza");
    ticked->setCheckBox(true);
    cliente = make<help>(dettaglio, "Clienti_Id");
    cliente->setTabella("CLIENTI");
    nullCliente = make<help>(dettaglio, "Responsabile");
    nullCliente->setTabella("CLIENTI");
    tipo = make<Lookup>(dettaglio, "Tipologia");
    tipo->setElenco("Clienti_Tipologia_Commerciale");
    nullTipo = make<Lookup>(dettaglio, "Titolo");
    nullTipo->setElenco("Clienti_Tipologia_Commerciale");
    // The items carry integers as item data; 40000, which needs more than sixteen bits, is used by
    // a later test.
    combo = make<QComboBox>(dettaglio, "Periodo", "Integer");
    for (int d : {10, 15, 40000}) combo->addItem(QString("voce %1").arg(d), d);
    nullCombo = make<QComboBox>(dettaglio, "Modello", "Integer");
    nullCombo->addItem("primo", 4);
    nullCombo->addItem("secondo", 5);
    stringCombo = make<QComboBox>(dettaglio, "Sesso", "String");
    stringCombo->addItem("Maschio", 1);
    stringCombo->addItem("Femmina", 2);

    // Edit mode comes first because it empties the detail; the picker value set on the next line
    // would otherwise be cleared before the row is read.
    DAL::SetFormEditMode(&window, 1);
    nullCliente->SetValue(12, true);  // a null column leaves the picker as it was
    // The last value, femmina in lower case, has to match the String combo's item Femmina.
    DAL::RecordToForm(&window, row({"NULLTEXT",  "IMPORTO",  "CODICE",   "QUANTITA",   "COGNOME",
                                    "NOTE",      "STATO",    "ESCLUDI",  "DATA",       "ORA",
                                    "DATANULLA", "ORANULLA", "SCADENZA", "CLIENTI_ID", "RESPONSABILE",
                                    "TIPOLOGIA", "TITOLO",   "PERIODO",  "MODELLO",    "SESSO"},
                                   {QVariant(),
                                    12.5,
                                    7,
                                    3,
                                    QString("O'Neil"),
                                    QString("riga 1\nriga 2"),
                                    true,
                                    false,
                                    QDate(2006, 5, 4),
                                    QTime(9, 30),
                                    QVariant(),
                                    QVariant(),
                                    QVariant(),
                                    12,
                                    QVariant(),
                                    QString("Cliente"),
                                    QVariant(),
                                    15,
                                    QVariant(),
                                    QString("femmina")}));
  }
  QLineEdit *nullText, *decimal, *key, *integer, *text;
  QPlainTextEdit *note;
  QCheckBox *yes, *no;
  DTPicker *shortDate, *time, *nullDate, *nullTime, *ticked;
  help *cliente, *nullCliente;
  Lookup *tipo, *nullTipo;
  QComboBox *combo, *nullCombo, *stringCombo;
};

TEST_F(RoundTripTest, ShownAsTheRegionalFormsSay) {
  EXPECT_EQ(nullText->text(), "");
  // A Decimal is shown with a comma, so 12.5 becomes 12,5.
  EXPECT_EQ(decimal->text(), "12,5");
  EXPECT_EQ(key->text(), "7");
  EXPECT_EQ(integer->text(), "3");
  EXPECT_EQ(text->text(), "O'Neil");
  EXPECT_TRUE(yes->isChecked());
  EXPECT_FALSE(no->isChecked());
  EXPECT_EQ(shortDate->editor()->text(), "04/05/2006");
  EXPECT_EQ(time->editor()->text(), "9:30");
  // A null date shows 30 December 1899 and a null time shows midnight, while the checkable picker
  // given NULL stays unticked.
  EXPECT_EQ(nullDate->date(), QDate(1899, 12, 30));
  EXPECT_EQ(nullTime->time(), QTime(0, 0));
  EXPECT_FALSE(ticked->isChecked());
  EXPECT_EQ(cliente->laBEL()->text(), "Rossi Srl");
  EXPECT_EQ(nullCliente->GetValue(), 12);
  EXPECT_EQ(tipo->GetValue(), "Cliente");
  EXPECT_EQ(combo->currentText(), "voce 15");
  // The Integer combo given NULL selects nothing (index -1). The String combo matched femmina to
  // Femmina despite the letter case.
  EXPECT_EQ(nullCombo->currentIndex(), -1);
  EXPECT_EQ(stringCombo->currentText(), "Femmina");
}

TEST_F(RoundTripTest, WrittenBackAsLiterals) {
  const FieldSet f = DAL::FormToDictionary(&window);
  // Decimals are written back with a point, and quotes in text are doubled, so O'Neil becomes
  // 'O''Neil'. Check boxes write 1 or 0, dates become DateSerial(y,m,d) and times a quoted h:mm.
  // The list's order is the one the keys must follow.
  const QList<std::pair<QString, QString>> expected = {
      {"NullText", "NULL"},
      {"Importo", "12.5"},
      {"Codice", "7"},
      {"Quantita", "3"},
      {"Cognome", "'O''Neil'"},
      {"Note", "'riga 1\nriga 2'"},
      {"Stato", "1"},
      {"Escludi", "0"},
      {"Data", "DateSerial(2006,5,4)"},
      {"Ora", "'9:30'"},
      {"DataNulla", "DateSerial(1899,12,30)"},
      {"OraNulla", "'0:00'"},
      {"Scadenza", "NULL"},  // the tick box left unticked: no day zero
      {"Clienti_Id", "12"},
      {"Responsabile", "12"},
      {"Tipologia", "'Cliente'"},
      {"Titolo", "'Studio'"},  // an empty value shows the list's first item
      {"Periodo", "15"},
      {"Modello", "4"},  // nothing selected: the first item, which becomes selected
      {"Sesso", "'Femmina'"},
  };
  QStringList keys;
  for (const auto &[k, v] : expected) {
    keys << k;
    EXPECT_EQ(f.Item(k), v) << k.toStdString();
  }
  EXPECT_EQ(f.Keys(), keys);
  // Collecting had a side effect: the combo that had nothing selected now has its first item
  // selected.
  EXPECT_EQ(nullCombo->currentIndex(), 0);

  // The user ticks the date: it is written again.
  ticked->setChecked(true);
  ticked->setValue(QDate(2024, 1, 31));
  EXPECT_EQ(DAL::FormToDictionary(&window).Item("Scadenza"), "DateSerial(2024,1,31)");
}

TEST_F(RoundTripTest, ItemDataAboveSixteenBitsAreMatched) {
  // RecordToForm is run again with only this column, so the other controls keep what the SetUp row
  // put there.
  DAL::RecordToForm(&window, row({"PERIODO"}, {40000}));
  EXPECT_EQ(combo->currentText(), "voce 40000");
  EXPECT_EQ(DAL::FormToDictionary(&window).Item("Periodo"), "40000");
  // A value no item carries leaves the selection as it was.
  DAL::RecordToForm(&window, row({"PERIODO"}, {99}));
  EXPECT_EQ(combo->currentText(), "voce 40000");
}

TEST_F(BindersTest, EditModeEmptiesAndUnlocksTheDetail) {
  // A fixed clock makes the day and the time that edit mode puts into the pickers known in
  // advance.
  Clock::setOverride([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 45, 12)); });
  auto *box = make<QLineEdit>(dettaglio, "Descrizione");
  box->setText("vecchio");
  auto *check = make<QCheckBox>(dettaglio, "Abilitato");
  check->setChecked(true);
  auto *date = make<DTPicker>(dettaglio, "Data");
  date->setValue(QDate(2000, 1, 1));
  auto *time = make<DTPicker>(dettaglio, "Ora");
  time->setFormat(DTPicker::dtpTime);
  auto *combo = make<QComboBox>(dettaglio, "Tipo", "Key");
  combo->addItems({"a", "b"});
  // The Key combo starts on its second item and keeps that selection in both modes while being
  // unlocked and then locked.
  combo->setCurrentIndex(1);
  // Salva in the detail and Annulla on the window itself show only in edit mode, whatever the
  // letter case or & in their texts; Stampa stays visible in both modes.
  auto *salva = make<QPushButton>(dettaglio, "CmdSalva");
  salva->setText("&Salva");
  auto *annulla = make<QPushButton>(&window, "CmdAnnulla");
  annulla->setText("ANNULLA");
  auto *other = make<QPushButton>(dettaglio, "Stampa");
  other->setText("Stampa");
  // The window is shown so that isVisible reflects the buttons that each mode hides or shows.
  window.show();

  DAL::SetFormEditMode(&window, 1);
  // Edit mode turns on Salva and Annulla and turns off the other three.
  EXPECT_EQ(states(), "00110");
  EXPECT_EQ(box->text(), "");
  EXPECT_FALSE(box->isReadOnly());
  EXPECT_FALSE(check->isChecked());
  EXPECT_TRUE(check->isEnabled());
  // The day and the time shown, whatever the zone the picker keeps its value in.
  const QDateTime oggi = date->Value().toDateTime();
  EXPECT_EQ(oggi.date(), QDate(2024, 3, 15));
  EXPECT_EQ(oggi.time(), QTime(0, 0));
  EXPECT_EQ(time->time(), QTime(10, 45, 12));
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_TRUE(combo->isEnabled());
  EXPECT_TRUE(salva->isVisible());
  EXPECT_TRUE(annulla->isVisible());
  EXPECT_TRUE(other->isVisible());

  box->setText("nuovo");
  // Leaving edit mode empties the detail again, so "nuovo" is dropped rather than kept.
  DAL::SetFormEditMode(&window, 0);
  EXPECT_EQ(states(), "11000");
  EXPECT_EQ(box->text(), "");
  EXPECT_TRUE(box->isReadOnly());
  EXPECT_FALSE(check->isEnabled());
  EXPECT_FALSE(date->isEnabled());
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_FALSE(salva->isVisible());
  EXPECT_FALSE(annulla->isVisible());
  EXPECT_TRUE(other->isVisible());
}

TEST_F(BindersTest, HelpAndLookupFollowTheMode) {
  db.exec("INSERT INTO CLIENTI (CLIENTI_ID, RAGIONE_SOCIALE) VALUES (3, 'Bianchi')");
  auto *cliente = make<help>(dettaglio, "CLIENTI_ID");
  cliente->setTabella("Clienti");
  cliente->SetValue(3);
  auto *stato = make<Lookup>(dettaglio, "STATO");
  stato->setElenco("Activity_Stato");
  stato->SetValue("Sospesa");
  int changes = 0;
  // Counts onChange, to prove that edit mode empties the picker without firing it.
  QObject::connect(cliente, &help::onChange, [&] { ++changes; });
  DAL::SetFormEditMode(&window, 1);
  EXPECT_EQ(cliente->GetValue(), 0);
  EXPECT_EQ(changes, 0);  // emptied without its change event
  EXPECT_TRUE(cliente->Bottone()->isEnabled());
  // The Lookup does not keep Sospesa: edit mode sets it to Pianificata and moves its Modo to 1.
  EXPECT_EQ(stato->GetValue(), "Pianificata");
  EXPECT_EQ(stato->Modo(), 1);
  DAL::SetFormEditMode(&window, 0);
  EXPECT_FALSE(cliente->Bottone()->isEnabled());
  EXPECT_EQ(stato->Modo(), 0);
}

// A value that cannot be written refuses the save: one box, nothing collected.
TEST_F(BindersTest, ValuesThatCannotBeWrittenRefuseTheSave) {
  struct Case {
    const char *tag, *text;
  };
  // Each tag is paired with a text it cannot accept; INTEGER in capitals shows that the tag is
  // read whatever its letter case.
  const Case cases[] = {
      {"Key", "abc"}, {"Integer", "x"}, {"INTEGER", "1,5"}, {"DateTime", "ieri"}, {"Decimal", "dodici"}};
  // The caption in FieldError comes from the buddy label with its & and colon removed, so &Valore:
  // gives Valore.
  auto *label = new QLabel("&Valore:", dettaglio);
  auto *box = make<QLineEdit>(dettaglio, "VALORE");
  label->setBuddy(box);
  // Altro has no label, so the box further down names it by its object name.
  auto *unlabelled = make<QLineEdit>(dettaglio, "Altro", "Key");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    box->setProperty("tag", c.tag);
    box->setText(c.text);
    try {
      DAL::FormToDictionary(&window);
      ADD_FAILURE() << "no error";
    } catch (const DAL::FieldError &e) {
      EXPECT_EQ(e.control, box);
      EXPECT_EQ(e.caption, "Valore");
    }
  }
  box->setProperty("tag", "Key");
  box->setText("12");
  unlabelled->setText("1a");
  boxes.answer(Ui::Answer::Ok);
  // With a value it cannot write, FormToDictionaryOrWarn returns nothing, shows one critical box
  // and sets Main::ErrOnSave.
  EXPECT_FALSE(DAL::FormToDictionaryOrWarn(&window));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Dato non valido");
  EXPECT_EQ(boxes.last().text, "Il valore del campo \"Altro\" non è valido");
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
  EXPECT_TRUE(Main::ErrOnSave);

  unlabelled->setText("12,4");  // a key is rounded, not refused
  const auto ok = DAL::FormToDictionaryOrWarn(&window);
  ASSERT_TRUE(ok);
  // 12,4 in a Key box is written as 12.
  EXPECT_EQ(ok->Item("Altro"), "12");
  // The successful collection adds no box to the one counted before.
  EXPECT_EQ(boxes.count(), 1);
}

TEST_F(BindersTest, EmptyDropDownListWritesNull) {
  make<QComboBox>(dettaglio, "Dipendente", "Key");
  // A Key combo with no items has no selection to write, so its value is NULL.
  EXPECT_EQ(DAL::FormToDictionary(&window).Item("Dipendente"), "NULL");
}

// Another desk changed the record the window loaded: the box names each changed field by the
// caption its user reads (the label beside it, a check box's own text; on a page of tabs not in
// front too; one full stop after a caption that ends with its own), and says in one sentence that
// fields the window does not show changed (a control kept hidden, one hidden to this operator
// with its label).
TEST_F(BindersTest, TheChangedRecordBoxNamesFieldsByTheirCaptionsAndSumsUpTheUnshown) {
  QLineEdit *cognome, *telefono, *cellulare, *email, *costo;
  QCheckBox *stato;
  QTabWidget *tabs;
  QWidget *recapiti;
  // The Grid makes each control with its label: Cognome labelled &Cognome:, the check box
  // captioned Attivo by its own text, and Email with no label.
  Forms::Grid(dettaglio).add({{cognome, "Cognome", "&Cognome:"},
                              {stato, "Stato", Forms::Caption("Attivo")},
                              {cellulare, "Cellulare", "Cellulare:"},
                              {email, "Email"},
                              {costo, "Costo_Orario", "Costo Or.:"}});
  // Telefono sits on the second page, Recapiti, which is not in front, and is still named by its
  // label.
  Forms::Grid(dettaglio).addRow({tabs, "TabAltro"});
  tabs->addTab(new QWidget, "Generale");
  tabs->addTab(recapiti = new QWidget, "Recapiti");
  Forms::Grid(recapiti).add({telefono, "Telefono", "Telefono:"});
  email->hide();      // the window's own, never shown
  cellulare->hide();  // hidden to this operator
  Forms::labelOf(cellulare)->hide();
  // The hidden controls still count among the six data controls.
  ASSERT_EQ(DAL::DataControls(&window).size(), 6);

  db.exec(
      "INSERT INTO EMPLOYEE (COGNOME, STATO, TELEFONO, CELLULARE, EMAIL) VALUES ('Rossi', -1, '06', '333', "
      "'a@b.it')");
  const auto id = static_cast<qint32>(db.db().lastInsertId());
  const QStringList columns{"Cognome", "Stato", "Telefono", "Cellulare", "Email", "Costo_Orario"};
  const QString opening =
      QString::fromUtf8("Il record è stato modificato da un altro operatore dopo che è stato aperto.");
  const QString closing = QString::fromUtf8(
      "\nI dati inseriti non sono stati salvati.\n\nRileggere il record com'è ora? I dati inseriti andranno "
      "persi.");
  // The cases cover several situations: the check box named by its own text (Attivo), a field on a
  // hidden page, an unshown field changed alone ("Sono cambiati") or with a shown one ("anche"),
  // and Costo Or., which keeps a single full stop.
  const struct {
    const char *change, *named;  // the sentence's end, or none
    const char *unshown;         // the sentence, or none
  } cases[] = {
      {"COGNOME='Bianchi',STATO=0", "Cognome, Attivo.", nullptr},
      {"TELEFONO='02'", "Telefono.", nullptr},
      {"CELLULARE='334'", nullptr, "Sono cambiati dati che questa finestra non mostra."},
      {"EMAIL='c@d.it',COGNOME='Verdi'", "Cognome.",
       "Sono cambiati anche dati che questa finestra non mostra."},
      {"COSTO_ORARIO=30", "Costo Or.", nullptr},
      {"COSTO_ORARIO=35,COGNOME='Neri'", "Cognome, Costo Or.", nullptr},
  };
  // Writes through a second connection, so the change comes from outside the window's own
  // connection.
  DAL::Connection &altra = db.anotherDesk();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.change);
    // The row is read again on each pass, so every case starts from the record as it stands after
    // the previous updates.
    DAL::RecordToForm(&window,
                      DAL::OpenRecordset("SELECT * FROM EMPLOYEE WHERE EMPLOYEE_ID=" + QString::number(id)));
    ASSERT_FALSE(altra.exec(QString("UPDATE EMPLOYEE SET %1 WHERE EMPLOYEE_ID=%2").arg(c.change).arg(id)));
    // Answers No to the offer to read the record again, so the window keeps what it shows.
    boxes.answer(Ui::Answer::No);
    // Compares the listed columns of the row with the key id against what the window loaded, and
    // reports a difference by returning false.
    EXPECT_FALSE(DAL::StillAsLoaded({&window, "EMPLOYEE", "EMPLOYEE_ID", id, {}}, columns));
    ASSERT_EQ(boxes.count(), 1);
    QString text = opening;
    if (c.named) text += QString::fromUtf8("\nCampi modificati: ") + c.named;
    if (c.unshown) text += QString("\n") + c.unshown;
    EXPECT_EQ(boxes.last().text, text + closing);
    // Clears the recorded boxes so that the next case counts exactly one.
    boxes.clear();
  }
}

TEST_F(BindersTest, HideFormHidesTheWindowGivenOnly) {
  window.show();
  // Called with no window, HideForm leaves the shown window visible.
  DAL::HideForm();
  EXPECT_TRUE(window.isVisible());
  DAL::HideForm(&window);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
