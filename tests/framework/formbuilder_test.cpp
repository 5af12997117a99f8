/*
 * Checks the form builder through the Qt widgets it makes. Forms::Grid chains place each declared
 * control and its label in a grid of label/control column pairs, and the form's binders then read
 * the same controls back in declaration order. A fixture puts a fresh group box on a Ui::Form
 * before each test. Each test declares typed pointers that the builder fills, then inspects names,
 * tags, labels, grid cells and parents. The later tests show real windows and send focus and key
 * events, so they need a running QApplication.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "binders/binders.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "forms/formbuilder.h"
#include "ui/form.h"

namespace {

// Where a widget sits in its grid: row, column, row span, column span.
struct Cell {
  int row, column, rowSpan, columnSpan;
  // The defaulted comparison lets EXPECT_EQ compare whole positions at once.
  bool operator==(const Cell &) const = default;
};
// Returns the grid position of `w`, or {-1, -1, 0, 0} when `w` is not a direct item of the grid. A
// widget placed inside a nested layout, such as a row of buttons, therefore matches no real cell.
Cell cellOf(QGridLayout *grid, QWidget *w) {
  Cell c{-1, -1, 0, 0};
  const int i = grid->indexOf(w);
  if (i >= 0) grid->getItemPosition(i, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
  return c;
}

class FormBuilderTest : public ::testing::Test {
 protected:
  // Every test starts from a new box named Dettaglio on the window, captioned
  // "Dettaglio/Modifica"; Forms::make fills the Dettaglio member.
  void SetUp() override {
    window.setObjectName("Prova");
    Forms::make(&window, {Dettaglio, "Dettaglio", Forms::Caption("Dettaglio/Modifica")});
  }
  Ui::Form window;
  QGroupBox *Dettaglio;
};

TEST_F(FormBuilderTest, DeclaredFieldsAreNamedLabelledTaggedAndLaidOutInOrder) {
  QLineEdit *Nome, *Costo;
  QCheckBox *Stato;
  DTPicker *Data_Creazione;
  help *Division_Id;
  // Two column pairs per row: each label takes the even column of its pair and its control the odd
  // one. The five fields therefore fill rows 0 and 1, and the fifth starts row 2 at columns 0 and
  // 1.
  Forms::Grid(Dettaglio, 2)
      .add({
          {Nome, "Nome", "Nome:"},
          {Costo, "Costo", "Valore", Forms::Decimal},
          {Stato, "Stato", "Attivo:"},
          {Data_Creazione, "Data_Creazione", "Creato il:"},
          {Division_Id, "Division_Id", Forms::Label("Divisione:", "Label7")},
      });
  ASSERT_EQ(Dettaglio->findChild<QLineEdit *>("Costo"), Costo);
  EXPECT_EQ(Stato->objectName(), "Stato");
  // A DTPicker made by the builder starts in short-date format.
  EXPECT_EQ(Data_Creazione->Format(), DTPicker::dtpShortDate);
  EXPECT_EQ(Costo->property("tag").toString(), "Decimal");
  // A field declared without a tag has no "tag" property at all, not an empty one.
  EXPECT_FALSE(Nome->property("tag").isValid());

  auto *grid = qobject_cast<QGridLayout *>(Dettaglio->layout());
  ASSERT_TRUE(grid);
  struct Case {
    QWidget *control;
    const char *label, *labelName;
    Cell cell;
  };
  // A label is named "lbl" plus its control's name unless Forms::Label gives a second argument, as
  // Label7 does.
  const Case cases[] = {{Nome, "Nome:", "lblNome", {0, 1, 1, 1}},
                        {Costo, "Valore", "lblCosto", {0, 3, 1, 1}},
                        {Stato, "Attivo:", "lblStato", {1, 1, 1, 1}},
                        {Data_Creazione, "Creato il:", "lblData_Creazione", {1, 3, 1, 1}},
                        {Division_Id, "Divisione:", "Label7", {2, 1, 1, 1}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    EXPECT_EQ(c.control->parentWidget(), Dettaglio);
    QLabel *label = Forms::labelOf(c.control);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), c.label);
    EXPECT_EQ(label->objectName(), c.labelName);
    EXPECT_EQ(label->parentWidget(), Dettaglio);
    EXPECT_EQ(cellOf(grid, c.control), c.cell);
    // Each label sits in the same row one column left of its control, one cell wide.
    EXPECT_EQ(cellOf(grid, label), (Cell{c.cell.row, c.cell.column - 1, 1, 1}));
  }

  // The binders write the columns in declaration order and name a field by its label.
  Nome->setText("Anna");
  Costo->setText("abc");
  try {
    // FormToDictionary checks values as it reads them. The letters in the Decimal field raise
    // DAL::FieldError, which names the control and the text its label shows.
    DAL::FormToDictionary(&window);
    FAIL() << "a letter in a number box was written";
  } catch (const DAL::FieldError &e) {
    EXPECT_EQ(e.control, Costo);
    EXPECT_EQ(e.caption, "Valore");
  }
  // "12" parses as a number, so the same call now succeeds.
  Costo->setText("12");
  const QStringList columns = DAL::FormToDictionary(&window).Keys();
  EXPECT_EQ(columns, QStringList({"Nome", "Costo", "Stato", "Data_Creazione", "Division_Id"}));
}

TEST_F(FormBuilderTest, BreaksEmptyPairsCaptionsAndWholeRows) {
  QLineEdit *Plumedo_Url, *Lunghezza, *Scadenza;
  QPushButton *Command2, *Command1;
  QRadioButton *Option;
  QLabel *Avviso;
  // The grid is kept in a variable so its layout can be inspected afterwards.
  Forms::Grid grid(Dettaglio, 2);
  // addRow spans all four columns, and Caption sets the label's own text instead of making a
  // separate label.
  grid.addRow({Avviso, "Label9", Forms::Caption("ATTENZIONE")})
      .add({
          {Plumedo_Url, "Plumedo_Url", "Indirizzo:"},
          {Command2, "Command2", Forms::Caption("Test Url")},
          {Lunghezza, "Lunghezza", "Lunghezza:", Forms::Tag{"INTEGER"}},
          Forms::br,
          Forms::br,  // a second break at a row's start adds no empty row
          Forms::skip,
          {Scadenza, "Scadenza", "Scadenza:"},
      })
      .add({Option, "Option"}, Qt::AlignCenter)
      .addRow(Forms::buttonRow(Dettaglio, {{Command1, "Command1", Forms::Caption("Salva")}}));

  EXPECT_EQ(Avviso->text(), "ATTENZIONE");
  EXPECT_EQ(Command2->text(), "Test Url");
  EXPECT_EQ(Dettaglio->title(), "Dettaglio/Modifica");
  EXPECT_EQ(Lunghezza->property("tag").toString(), "INTEGER");
  EXPECT_EQ(Forms::labelOf(Command2), nullptr);
  QGridLayout *g = grid.layout();
  EXPECT_EQ(cellOf(g, Avviso), (Cell{0, 0, 1, 4}));
  EXPECT_EQ(cellOf(g, Plumedo_Url), (Cell{1, 1, 1, 1}));
  EXPECT_EQ(cellOf(g, Command2), (Cell{1, 2, 1, 2}));  // no label: the whole pair
  // Command2 filled the second pair of row 1, so Lunghezza starts row 2.
  EXPECT_EQ(cellOf(g, Lunghezza), (Cell{2, 1, 1, 1}));
  // The first break ends row 2 and the second adds nothing; skip leaves the first pair of row 3
  // empty, so Scadenza lands at column 3.
  EXPECT_EQ(cellOf(g, Scadenza), (Cell{3, 3, 1, 1}));
  // A field with no label takes its whole pair; row 3 is full, so Option starts row 4.
  EXPECT_EQ(cellOf(g, Option), (Cell{4, 0, 1, 2}));
  EXPECT_EQ(g->itemAt(g->indexOf(Option))->alignment(), Qt::AlignCenter);
  EXPECT_EQ(cellOf(g, Command1), (Cell{-1, -1, 0, 0}));  // in the row of buttons
  EXPECT_EQ(Command1->parentWidget(), Dettaglio);
  // Rows 0 to 5 hold the banner, three field rows, the option row and the row of buttons.
  ASSERT_EQ(g->rowCount(), 6);
  auto *buttons = qobject_cast<QHBoxLayout *>(g->itemAtPosition(5, 0)->layout());
  ASSERT_TRUE(buttons);
  ASSERT_EQ(buttons->count(), 2);
  EXPECT_TRUE(buttons->itemAt(0)->spacerItem());  // the buttons keep to the right
  EXPECT_EQ(buttons->itemAt(1)->widget(), Command1);
}

TEST_F(FormBuilderTest, AnotherGridGoesOnBelowAndOnlyOnAGrid) {
  QLineEdit *Primo, *Secondo, *Terzo;
  Forms::Grid(Dettaglio, 2).add({Primo, "Primo", "Primo:"});
  // A Grid made on a box that already has a grid goes on below its last row instead of replacing
  // it, so Secondo starts row 1.
  Forms::Grid(Dettaglio, 2).add({{Secondo, "Secondo", "Secondo:"}, {Terzo, "Terzo", "Terzo:"}});
  auto *grid = qobject_cast<QGridLayout *>(Dettaglio->layout());
  EXPECT_EQ(cellOf(grid, Primo), (Cell{0, 1, 1, 1}));
  EXPECT_EQ(cellOf(grid, Secondo), (Cell{1, 1, 1, 1}));
  EXPECT_EQ(cellOf(grid, Terzo), (Cell{1, 3, 1, 1}));

  QWidget other;
  new QVBoxLayout(&other);
  // A widget whose layout is not a grid cannot take a Grid: the constructor throws
  // std::logic_error.
  EXPECT_THROW(Forms::Grid(&other, 1), std::logic_error);
}

}  // namespace

namespace {

// The names of the shown controls Tab reaches from `first`, in order, until it comes back.
QStringList tabChain(QWidget *first, int max = 40) {
  // Only visible, named controls that take Tab focus are listed. The walk stops when the chain
  // returns to `first`, ends, or reaches `max` names, so a broken chain cannot loop for ever.
  QStringList names;
  QWidget *w = first;
  do {
    if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && !w->objectName().isEmpty()) names << w->objectName();
    w = w->nextInFocusChain();
  } while (w && w != first && names.size() < max);
  return names;
}

// Tab follows what the eye reads, whatever order the code made the controls in: the lower
// frame's controls are made first here, the buttons before both, a two-column grid row by row,
// and the detail frame shown only later is placed then.
TEST(FormBuilderTabOrder, FollowsTheVisualOrderOfEveryWindowBuiltWithTheBuilder) {
  Ui::Form window;
  auto *layout = new QVBoxLayout(&window);
  QPushButton *Ok = nullptr, *Chiudi = nullptr;
  QGroupBox *Sopra = nullptr, *Dettaglio = nullptr;
  QLineEdit *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr, *Nota = nullptr, *Poi = nullptr;
  QCheckBox *E = nullptr;
  QHBoxLayout *buttons = Forms::buttonRow(&window, {{Ok, "Ok", Forms::Caption("Ok")},
                                                    {Chiudi, "Chiudi", Forms::Caption("Chiudi")}});
  Forms::make(&window, {Dettaglio, "Dettaglio", Forms::Caption("Dettaglio")});
  Forms::make(&window, {Sopra, "Sopra", Forms::Caption("Ricerca")});
  // With two pairs per row, C and Poi fill row 0, A and E row 1, and B row 2, so the reading order
  // is C Poi A E B.
  Forms::Grid(Dettaglio, 2).add({{C, "C", "C:"}, {Poi, "Poi", "Poi:"}, {A, "A", "A:"}, {E, "E", "E:"}, {B, "B", "B:"}});
  Poi->hide();  // shown only for some records
  Forms::Grid(Sopra).add({{Nota, "Nota", "Nota:"}, {D, "D", "D:"}});
  layout->addWidget(Sopra);
  layout->addWidget(Dettaglio);
  layout->addLayout(buttons);
  // The frame is hidden before the first show, so the first chain has to pass over the whole
  // frame.
  Dettaglio->hide();
  window.resize(500, 400);
  window.show();
  EXPECT_EQ(tabChain(Nota), (QStringList{"Nota", "D", "Ok", "Chiudi"}));

  Dettaglio->show();  // a record is shown: its frame now sits between the search and the buttons
  // Pending events are processed before the chain is read again, so the show has taken effect.
  QCoreApplication::processEvents();
  EXPECT_EQ(tabChain(Nota), (QStringList{"Nota", "D", "C", "A", "E", "B", "Ok", "Chiudi"}));

  Poi->show();  // a record that has it: it takes its place
  QCoreApplication::processEvents();
  EXPECT_EQ(tabChain(Nota).join(' '), "Nota D C Poi A E B Ok Chiudi");
}

// Enter in a control that does not take it presses the window's default button; on another
// button, that button.
TEST(FormBuilderDefaultButton, EnterPressesIt) {
  Ui::Form window;
  QLineEdit *Testo = nullptr;
  QCheckBox *Spunta = nullptr;
  QPushButton *Ok = nullptr, *Annulla = nullptr;
  Forms::Grid(&window).add({{Testo, "Testo", "Testo:"}, {Spunta, "Spunta", "Spunta:"}});
  Forms::Grid(&window).addRow(
      Forms::buttonRow(&window, {{Ok, "Ok", Forms::Caption("Ok")}, {Annulla, "Annulla", Forms::Caption("Annulla")}}));
  // Ok becomes the window's default button.
  Forms::setDefaultButton(&window, Ok);
  int ok = 0, annulla = 0;
  QObject::connect(Ok, &QPushButton::clicked, [&] { ++ok; });
  QObject::connect(Annulla, &QPushButton::clicked, [&] { ++annulla; });
  window.show();
  QApplication::setActiveWindow(&window);
  // Return in the line edit and in the check box, then keypad Enter in the line edit, each click
  // Ok once, for three clicks in all.
  for (QWidget *w : {static_cast<QWidget *>(Testo), static_cast<QWidget *>(Spunta)}) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
  }
  QTest::keyClick(Testo, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(ok, 3);
  Annulla->setFocus();
  // Return on a focused button clicks that button, not the default one.
  QTest::keyClick(Annulla, Qt::Key_Return);
  EXPECT_EQ(annulla, 1);
  EXPECT_EQ(ok, 3);
  // Once disabled, the default button is not clicked by Return.
  Ok->setEnabled(false);
  Testo->setFocus();
  QTest::keyClick(Testo, Qt::Key_Return);
  EXPECT_EQ(ok, 3);
}

}  // namespace
