#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <functional>

#include "registries/dipendenti.h"
#include "registries/elenchivalori.h"
#include "registries_fixture.h"
#include "ui/form.h"

namespace {

// A window a toolbar button opens, with a box that takes the focus.
class Cronometri : public Ui::Form {
 public:
  Cronometri() {
    setObjectName(QStringLiteral("Cronometri"));
    (new QVBoxLayout(this))->addWidget(new QLineEdit(this));
  }
};

// A number box holding no number while the user turns to another window: the frame's child
// windows, its menu and its toolbar are no leaving of the box.
class UscitaCampoTest : public RegistriesTest {
 protected:
  void SetUp() override {
    RegistriesTest::SetUp();
    WindowRegistry::instance().registerWindow(QStringLiteral("Cronometri"), [] { return new Cronometri; });
    main->refreshCommands();
    QApplication::setActiveWindow(main);
  }

  QWidget *activeChild() const {
    QMdiSubWindow *frame = main->mdiArea()->activeSubWindow();
    return frame ? frame->widget() : nullptr;
  }
  void activate(Ui::Form *w) {
    main->mdiArea()->setActiveSubWindow(w->subWindow());
    QCoreApplication::processEvents();
  }
  // The box being typed into when the user turns away.
  void typeInto(QLineEdit *box, const QString &text) {
    box->setFocus(Qt::MouseFocusReason);
    box->setText(text);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
  }

  struct Way {
    const char *name;
    const char *window;  // the window that comes up
    std::function<void(UscitaCampoTest &)> go;
  };
  const std::vector<Way> ways{
      {"another child window", "Divisioni",
       [](UscitaCampoTest &t) { t.activate(t.open<Ui::Form>("Divisioni")); }},
      {"a menu entry", "Tipi_Attivita",
       [](UscitaCampoTest &t) { t.main->menuItem("mnuTipi_attivita")->trigger(); }},
      {"a toolbar button", "Cronometri",
       [](UscitaCampoTest &t) { t.main->Toolbar1()->button("Cronometri")->trigger(); }},
  };
};

TEST_F(UscitaCampoTest, TurningToAnotherWindowShowsNoBoxAndTheRecordStaysSavable) {
  for (const Way &way : ways) {
    SCOPED_TRACE(way.name);
    auto *w = open<Dipendenti>("Dipendenti");
    click("Nuovo");
    w->Nome->setText("Anna");
    w->Cognome->setText("Verdi");
    typeInto(w->Costo_Orario, "abc");

    way.go(*this);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_TRUE(activeChild());
    EXPECT_EQ(activeChild()->objectName(), way.window);

    // Back in the employee's window: still editing what was typed, and still savable.
    activate(w);
    EXPECT_EQ(activeChild(), w);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(w->Costo_Orario->text(), "abc");
    EXPECT_FALSE(w->Costo_Orario->isReadOnly());
    boxExpected();
    click("Salva");  // the save checks the box
    expectBox("Dato non valido", "Errore immisione numero");
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(count("EMPLOYEE"), 0);

    // Cancelled, the window is no longer being edited when it comes back.
    click("Annulla");
    EXPECT_EQ(recordButtons(), "1000");
    activate(open<Ui::Form>(way.window));
    activate(w);
    EXPECT_EQ(recordButtons(), "1000");
    EXPECT_EQ(boxes.count(), 0);
  }
}

TEST_F(UscitaCampoTest, APositionOfAValueListIsLeftAsTypedForAnotherWindow) {
  auto *w = open<ElencoValori>("Tipi_Documento");
  click("Nuovo");
  typeInto(w->Ordinamento, "abc");

  ways.front().go(*this);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(activeChild()->objectName(), "Divisioni");

  activate(w);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Ordinamento->text(), "abc");
  // Leaving it for another control of its own window is checked, once.
  boxExpected();
  moveFocus(w->Ordinamento, w->Valore);
  expectBox("Previsto numero intero", "Errore inputazione");
  EXPECT_EQ(QApplication::focusWidget(), w->Ordinamento);
}

}  // namespace
