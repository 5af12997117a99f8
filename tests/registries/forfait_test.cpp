#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <optional>

#include "registries/forfait.h"
#include "registries_fixture.h"

namespace {

class ForfaitTest : public RegistriesTest {
 protected:
  void SetUp() override {
    RegistriesTest::SetUp();
    rossi = cliente("Rossi Srl", "Cliente", 100);
    verdi = cliente("Verdi Spa", "CLIENTE", 0);
    cliente("Bianchi Sas", "Contatto", 50);
    cliente("Neri Snc", "Fornitore", 0);
    spento = cliente("Grigi Srl", "cliente", 0);
    db.exec(QString("UPDATE CLIENTI SET STATO=0 WHERE CLIENTI_ID=%1").arg(spento));
    main->menuItem("InserimentoForfait")->trigger();
    w = qobject_cast<Forfait *>(WindowRegistry::instance().existing("Forfait"));
    ASSERT_TRUE(w);
    grid = w->DataGrid1;
  }
  qint32 cliente(const QString &nome, const QString &tipo, double forfait) {
    return insert(
        QString("INSERT INTO CLIENTI (RAGIONE_SOCIALE, TIPO_ANAGRAFICA, FORFAIT) VALUES ('%1', '%2', %3)")
            .arg(nome, tipo)
            .arg(forfait));
  }
  QAbstractItemModel *model() const { return grid->model(); }
  int rowOf(qint32 id) const {
    for (int r = 0; r < model()->rowCount(); ++r)
      if (model()->index(r, 0).data().toInt() == id) return r;
    return -1;
  }
  QStringList names() const {
    QStringList n;
    for (int r = 0; r < model()->rowCount(); ++r) n << model()->index(r, 1).data().toString();
    return n;
  }
  // The user leaves the fee cell of that client after typing `text`.
  void type(qint32 id, const QString &text) {
    const QModelIndex cell = model()->index(rowOf(id), 2);
    grid->setCurrentIndex(cell);
    model()->setData(cell, text, Qt::EditRole);
    QCoreApplication::processEvents();
  }
  // The user's click on a cell of the grid, the frame being the active window.
  void clickCell(int row, int column) {
    QApplication::setActiveWindow(main);
    grid->setFocus();
    clickAt(grid->viewport(), grid->visualRect(model()->index(row, column)).center());
    QCoreApplication::processEvents();  // the event loop's turn before the next key
  }
  void enterFee(const QString &text) {
    typeKeys(grid, text + "\n");
    QCoreApplication::processEvents();  // the commit
    QCoreApplication::processEvents();  // the cursor's move that follows it
  }
  QVariant fee(qint32 id) {
    return db.scalar(QString("SELECT FORFAIT FROM CLIENTI WHERE CLIENTI_ID=%1").arg(id));
  }

  qint32 rossi = 0, verdi = 0, spento = 0;
  Forfait *w = nullptr;
  QTableView *grid = nullptr;
};

TEST_F(ForfaitTest, TheGridHoldsEveryClientAndOnlyTheFeeIsEditable) {
  QStringList n = names();
  n.sort();
  EXPECT_EQ(n, (QStringList{"Grigi Srl", "Rossi Srl", "Verdi Spa"}));
  EXPECT_TRUE(grid->isColumnHidden(0));
  EXPECT_FALSE(grid->isColumnHidden(1));
  EXPECT_FALSE(model()->flags(model()->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model()->flags(model()->index(0, 2)) & Qt::ItemIsEditable);
  EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), "Ragione Soc");
  EXPECT_EQ(model()->headerData(2, Qt::Horizontal).toString(), "Forfait");
  EXPECT_EQ(model()->index(rowOf(rossi), 2).data().toString(), "100");
  EXPECT_FALSE(model()->setData(model()->index(rowOf(rossi), 1), "Altro nome", Qt::EditRole));
  EXPECT_EQ(count("CLIENTI", "RAGIONE_SOCIALE='Altro nome'"), 0);

  w->Ragione_Soc->setText("rossi");
  w->Search->click();
  EXPECT_EQ(names(), QStringList{"Rossi Srl"});
  w->Ragione_Soc->setText("'");
  w->Search->click();
  EXPECT_TRUE(names().isEmpty());
  w->Ragione_Soc->clear();
  w->Search->click();
  EXPECT_EQ(model()->rowCount(), 3);
  EXPECT_TRUE(grid->isColumnHidden(0));
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ForfaitTest, AFeeIsReadAsEveryNumberBoxReadsIt) {
  const struct {
    const char *typed;
    std::optional<double> stored;  // nullopt: refused, the fee stays 100
    const char *shown;
  } cases[] = {
      {"1500", 1500, "1500"},    {"1,5", 1.5, "1,5"},           {"1.500", 1500, "1500"},
      {"-200", -200, "-200"},    {"", 0, "0"},                  {" 12,25 ", 12.25, "12,25"},
      {"12.5", 12.5, "12,5"},    {"1.000,50", 1000.5, "1000,5"}, {"1,2,3", {}, "100"},
      {"abc", {}, "100"},        {"12a", {}, "100"},            {",", {}, "100"},
      {"1e3", {}, "100"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    db.exec(QString("UPDATE CLIENTI SET FORFAIT=100 WHERE CLIENTI_ID=%1").arg(rossi));
    w->Search->click();
    if (!c.stored) boxExpected();
    type(rossi, c.typed);
    if (c.stored) {
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_DOUBLE_EQ(fee(rossi).toDouble(), *c.stored);
    } else {
      expectBox("Forfait deve contenere valori numerici", Ui::applicationTitle(), Ui::Icon::None);
      EXPECT_DOUBLE_EQ(fee(rossi).toDouble(), 100);
      // The cell is open again on what was typed; Esc gives it up.
      auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
      ASSERT_TRUE(editor);
      EXPECT_EQ(editor->text(), c.typed);
      pressKey(editor, Qt::Key_Escape);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(model()->index(rowOf(rossi), 2).data().toString(), c.shown);
  }
  EXPECT_DOUBLE_EQ(fee(verdi).toDouble(), 0);
}

// A client deleted at another desk takes no fee: the box says so.
TEST_F(ForfaitTest, AFeeOfAClientDeletedMeanwhileIsNotReportedWritten) {
  ASSERT_FALSE(db.anotherDesk().exec(QString("DELETE FROM CLIENTI WHERE CLIENTI_ID=%1").arg(rossi)));
  boxExpected();
  type(rossi, "150");
  expectRecordDeletedBox();
  EXPECT_EQ(count("CLIENTI", "FORFAIT=150"), 0);
}

// Another desk sets the client's fee while the list shows the old one: the fee typed here writes
// nothing, names the field and stays typed; "Sì" shows the stored fee, and the next one is written.
TEST_F(ForfaitTest, AFeeChangedByAnotherDeskIsNeverOverwrittenUnseen) {
  ASSERT_FALSE(db.anotherDesk().exec(QString("UPDATE CLIENTI SET FORFAIT=120 WHERE CLIENTI_ID=%1").arg(rossi)));
  const int row = rowOf(rossi);
  boxes.answer(Ui::Answer::No);
  type(rossi, "150");
  expectRecordChangedBox("Forfait");
  EXPECT_DOUBLE_EQ(fee(rossi).toDouble(), 120);
  EXPECT_EQ(model()->index(row, 2).data().toString(), "150");

  boxes.answer(Ui::Answer::Yes);
  type(rossi, "150");
  expectRecordChangedBox("Forfait");
  EXPECT_EQ(model()->index(rowOf(rossi), 2).data().toString(), "120");
  type(rossi, "150");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_DOUBLE_EQ(fee(rossi).toDouble(), 150);
}

TEST_F(ForfaitTest, EnterGoesOneRowDownExceptOnTheLastRow) {
  const int last = model()->rowCount() - 1;
  for (const int row : {0, last}) {
    SCOPED_TRACE(row);
    clickCell(row, 2);
    enterFee("10");
    EXPECT_DOUBLE_EQ(fee(model()->index(row, 0).data().toInt()).toDouble(), 10);
    EXPECT_EQ(grid->currentIndex().row(), std::min(row + 1, last));
    EXPECT_EQ(grid->currentIndex().column(), 2);
  }

  // A cell left unchanged writes nothing and stays.
  grid->setCurrentIndex(model()->index(0, 2));
  model()->setData(model()->index(0, 2), "10", Qt::EditRole);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_EQ(boxes.count(), 0);
}

// A fee typed and left by a click on another client is that first client's; what is typed next
// goes to the client clicked, whether on the name or on the fee.
TEST_F(ForfaitTest, AFeeIsWrittenToItsRowAndTheNextToTheRowClicked) {
  for (const int column : {1, 2}) {
    SCOPED_TRACE(column);
    db.exec("UPDATE CLIENTI SET FORFAIT=1800");
    w->Search->click();
    const qint32 first = model()->index(0, 0).data().toInt();
    const qint32 between = model()->index(1, 0).data().toInt();
    const qint32 third = model()->index(2, 0).data().toInt();
    clickCell(0, column);
    typeKeys(grid, "300");
    clickCell(2, column);
    enterFee("400");
    EXPECT_DOUBLE_EQ(fee(first).toDouble(), 300);
    EXPECT_DOUBLE_EQ(fee(between).toDouble(), 1800);
    EXPECT_DOUBLE_EQ(fee(third).toDouble(), 400);
    EXPECT_EQ(boxes.count(), 0);
  }
}

// The refusal's box is a window of its own, as on screen; once it is closed the keyboard is back
// in the cell, on what was typed, and the corrected fee is the row's.
TEST_F(ForfaitTest, AfterARefusedFeeTheKeyboardStaysInItsCell) {
  main->menuItem("GestioneDivisioni")->trigger();  // another window the focus could wander to
  main->menuItem("InserimentoForfait")->trigger();
  ASSERT_EQ(WindowRegistry::instance().activeChild(), w);
  boxes.takeKeyboard();
  const int row = rowOf(verdi);
  clickCell(row, 1);
  boxExpected();
  enterFee("12x");
  expectBox("Forfait deve contenere valori numerici", Ui::applicationTitle(), Ui::Icon::None);
  EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
  auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  ASSERT_TRUE(editor);
  EXPECT_TRUE(grid->isAncestorOf(editor));
  EXPECT_EQ(editor->text(), "12x");
  EXPECT_EQ(grid->currentIndex(), model()->index(row, 2));

  pressKey(editor, Qt::Key_End);
  pressKey(editor, Qt::Key_Backspace);  // "12"
  enterFee("");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_DOUBLE_EQ(fee(verdi).toDouble(), 12);
  EXPECT_DOUBLE_EQ(fee(rossi).toDouble(), 100);
  EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
}

TEST_F(ForfaitTest, ARefusedWriteKeepsTheTypedFee) {
  db.refuseWrites("UPDATE", "CLIENTI", "scrittura bloccata");
  const int row = rowOf(rossi);
  boxExpected();
  type(rossi, "750");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.contains("scrittura bloccata"));
  boxes.clear();
  EXPECT_DOUBLE_EQ(fee(rossi).toDouble(), 100);
  EXPECT_EQ(model()->index(row, 2).data().toString(), "750");
  EXPECT_EQ(grid->currentIndex().row(), row);  // the cursor stays for the correction

  db.allowWrites();
  type(rossi, "750");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_DOUBLE_EQ(fee(rossi).toDouble(), 750);
}

}  // namespace
