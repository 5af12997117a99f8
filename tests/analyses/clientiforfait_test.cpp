/*
 * Drives the client fee window through key and mouse events sent straight to its list, then checks
 * both the list cells and the fee stored in CLIENTI. SetUp adds fees and two more clients. It then
 * installs a trigger that adds a row to SCRITTURE on each update of FORFAIT, so tests can count
 * writes. The trigger is created after the SetUp updates, so those are not counted. Each test
 * selects a row, types into the box fed by the keys, and presses Return, Enter, Up or Down to
 * write or move.
 */
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

#include "analyses/clientiforfait.h"
#include "analyses_fixture.h"

namespace {

// Alfa (fee 100), Beta (200), Gamma (none) and D'Amico (50), in this order, plus a supplier.
class ClientiForfaitTest : public AnalysesTest {
 protected:
  void SetUp() override {
    AnalysesTest::SetUp();
    db.exec(QString("UPDATE CLIENTI SET FORFAIT=100 WHERE CLIENTI_ID=%1").arg(alfa));
    db.exec(QString("UPDATE CLIENTI SET FORFAIT=200 WHERE CLIENTI_ID=%1").arg(beta));
    damico = insert(
        "INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA,PARTITA_IVA,FORFAIT) VALUES "
        "('D''Amico Snc','CLIENTE','01234567890',50)");
    // The supplier is left out of the list, as the expected names show.
    insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Fornitore Spa','Fornitore')");
    // Every write of a fee is counted.
    db.exec("CREATE TABLE SCRITTURE (N INTEGER)");
    // SQLite takes the trigger body inline; PostgreSQL needs a plpgsql function, returning NEW,
    // for the row trigger to call.
    if (TestDb::engine() == DAL::Engine::SQLite)
      db.db().execNative(
          "CREATE TRIGGER conta AFTER UPDATE OF FORFAIT ON CLIENTI BEGIN INSERT INTO SCRITTURE VALUES (1); "
          "END");
    else
      db.db().execNative(
          "CREATE FUNCTION conta() RETURNS trigger LANGUAGE plpgsql AS "
          "$$BEGIN INSERT INTO scritture VALUES (1); RETURN NEW; END$$;"
          "CREATE TRIGGER conta AFTER UPDATE OF forfait ON clienti FOR EACH ROW EXECUTE FUNCTION conta()");
    // Opened only after the data and trigger exist, so its first load sees the four clients.
    w = open<Clienti_Forfait>("Clienti_Forfait");
    ASSERT_TRUE(w);
    lista = w->Lista;
  }

  void key(int k, const QString &text = {}) {
    // Press and release go straight to the list with sendEvent, so each is handled before the call
    // returns.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(lista, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(lista, &release);
  }
  void type(const QString &chars) {
    // Only digits and commas map to keys here: a comma becomes Key_Comma and a digit d becomes
    // Key_0 + d, so '7' sends Key_7 with text "7".
    for (QChar c : chars) key(c == ',' ? Qt::Key_Comma : Qt::Key_0 + c.digitValue(), QString(c));
  }
  void select(int row) { lista->setCurrentItem(lista->topLevelItem(row)); }
  // Gives -1 when no item is current.
  int row() const { return lista->indexOfTopLevelItem(lista->currentItem()); }
  QString cell(int r) const { return lista->topLevelItem(r)->text(1); }
  QStringList names() const {
    QStringList n;
    for (int r = 0; r < lista->topLevelItemCount(); ++r) n << lista->topLevelItem(r)->text(0);
    return n;
  }
  QVariant fee(qint32 id) {
    return db.scalar(QString("SELECT FORFAIT FROM CLIENTI WHERE CLIENTI_ID=%1").arg(id));
  }
  int writes() { return db.scalar("SELECT COUNT(*) FROM SCRITTURE").toInt(); }
  void click(int r) {
    // The centre of the row, in viewport coordinates, where the events are delivered.
    const QPoint at = lista->visualItemRect(lista->topLevelItem(r)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, lista->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lista->viewport(), &press);
    // The release carries no held buttons, as after a real click.
    QMouseEvent release(QEvent::MouseButtonRelease, at, lista->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lista->viewport(), &release);
  }

  Clienti_Forfait *w = nullptr;
  QTreeWidget *lista = nullptr;
  qint32 damico = 0;
};

TEST_F(ClientiForfaitTest, DigitsAndOneCommaThenEnterWritesTheRowAndMovesDown) {
  EXPECT_EQ(names(), (QStringList{"Alfa Srl", "Beta Spa", "Gamma Sas", "D'Amico Snc"}));
  EXPECT_EQ((QStringList{cell(0), cell(2), cell(3)}), (QStringList{"100", "", "50"}));
  select(0);
  // The second comma is ignored, so the box keeps one decimal separator.
  type("12,5,");
  EXPECT_EQ(w->Forfait->text(), "12,5");
  key(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(fee(alfa).toDouble(), 12.5);
  EXPECT_EQ(cell(0), "12,5");
  EXPECT_TRUE(w->Forfait->text().isEmpty());
  EXPECT_EQ(row(), 1);

  select(3);
  type("7");
  // Enter writes as Return does; on the last row the selection has nowhere to move.
  key(Qt::Key_Enter);
  EXPECT_DOUBLE_EQ(fee(damico).toDouble(), 7);
  EXPECT_EQ(row(), 3);  // the last row stays selected
}

// A client deleted at another desk takes no fee: the box says so and the cell shows the fee read.
TEST_F(ClientiForfaitTest, AFeeOfAClientDeletedMeanwhileIsNotReportedWritten) {
  ASSERT_FALSE(db.anotherDesk().exec(QString("DELETE FROM CLIENTI WHERE CLIENTI_ID=%1").arg(alfa)));
  select(0);
  type("7");
  // Announced before Return, which raises the box.
  boxExpected();
  key(Qt::Key_Return);
  expectRecordDeletedBox();
  EXPECT_EQ(cell(0), "100");
}

// Typed on the keypad (Num Lock pressed first, its decimal key typing '.'), or with a lone Shift
// pressed on the way, the fee is the one typed.
TEST_F(ClientiForfaitTest, AFeeTypedOnTheKeypadIsTheFeeStored) {
  select(1);
  // Only a press is sent; it is enough for the list to take each key.
  const auto pad = [&](int k, const QString &text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::KeypadModifier, text);
    QCoreApplication::sendEvent(lista, &press);
  };
  key(Qt::Key_NumLock);
  pad(Qt::Key_1, "1");
  pad(Qt::Key_2, "2");
  // NumLock and a lone Shift add nothing to the box; the keypad '.' shows as a comma.
  key(Qt::Key_Shift);
  pad(Qt::Key_Period, ".");
  pad(Qt::Key_5, "5");
  EXPECT_EQ(w->Forfait->text(), "12,5");
  pad(Qt::Key_Enter);
  EXPECT_DOUBLE_EQ(fee(beta).toDouble(), 12.5);
  EXPECT_EQ(row(), 2);
}

// A fee typed on the keyboard is read whole as every number is, and lands on the row it was typed
// on or nowhere: a text that is no number is refused there, letters typed in it never move the list.
TEST_F(ClientiForfaitTest, ATypedFeeIsReadWholeAndStoredOnItsOwnRow) {
  // Added after the window opened, so cerca must reload to list it last; its fee, and Alfa's, show
  // that writes stay on Beta's row.
  const qint32 edil = insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA,FORFAIT) VALUES "
                             "('Edil Nord Snc','CLIENTE',300)");
  w->cerca();
  ASSERT_EQ(names().last(), "Edil Nord Snc");
  // A dot groups thousands and a comma marks decimals: "2.500,5" stores 2500.5, while "1,250.5"
  // and "1.2,5" mix the two and are refused, leaving 200.
  const struct {
    const char *typed;
    double stored;  // Beta's fee afterwards; 200 when refused
    bool refused;
  } cases[] = {
      {"85.5", 85.5, false},   {"1.250", 1250, false}, {"2.500,5", 2500.5, false}, {"12,5", 12.5, false},
      {"1,250.5", 200, true}, {"1.2,5", 200, true},   {"12x", 200, true},         {"1e3", 200, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts from Beta at 200 with a reloaded list, and counts writes from here.
    db.exec(QString("UPDATE CLIENTI SET FORFAIT=200 WHERE CLIENTI_ID=%1").arg(beta));
    w->cerca();
    const int before = writes();
    select(1);
    // typeInto also sends letters, which type cannot.
    typeInto(lista, c.typed);
    EXPECT_EQ(row(), 1) << "the list stays on the row typed on";
    EXPECT_EQ(w->Forfait->text(), c.typed);
    if (c.refused) boxExpected();
    key(Qt::Key_Return);
    if (c.refused) expectBox("Forfait deve contenere valori numerici", Ui::applicationTitle(), Ui::Icon::None);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_DOUBLE_EQ(fee(beta).toDouble(), c.stored);
    EXPECT_EQ(writes() - before, c.refused ? 0 : 1);
    // A refused fee keeps the selection on Beta; a stored one moves it to Gamma.
    EXPECT_EQ(row(), c.refused ? 1 : 2);
    EXPECT_DOUBLE_EQ(fee(edil).toDouble(), 300);
    EXPECT_DOUBLE_EQ(fee(alfa).toDouble(), 100);
    boxes.clear();
  }
}

TEST_F(ClientiForfaitTest, UpAndDownStoreIntoTheRowTheyLeave) {
  struct Case {
    const char *what;
    int from;
    int key;
    const char *typed;
    int stored;  // row written
    int to;      // row selected afterwards
  } cases[] = {
      {"up from the second row", 1, Qt::Key_Up, "3", 1, 0},
      {"up on the first row", 0, Qt::Key_Up, "4", 0, 0},
      {"down from the first row", 0, Qt::Key_Down, "8", 0, 1},
      {"down on the last row", 3, Qt::Key_Down, "9", 3, 3},
  };
  // Row 2 is Gamma, whose id is not kept; no case writes it.
  const qint32 ids[] = {alfa, beta, 0, damico};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    select(c.from);
    type(c.typed);
    key(c.key);
    EXPECT_EQ(row(), c.to);
    EXPECT_EQ(cell(c.stored), c.typed);
    EXPECT_EQ(fee(ids[c.stored]).toString(), c.typed);
  }
}

TEST_F(ClientiForfaitTest, ClickDropsTheTypedValueAndBackspaceEditsIt) {
  select(0);
  key(Qt::Key_Backspace);  // nothing typed: nothing changes
  EXPECT_TRUE(w->Forfait->text().isEmpty());
  EXPECT_EQ(row(), 0);
  type("125");
  key(Qt::Key_Backspace);
  EXPECT_EQ(w->Forfait->text(), "12");
  // Clicking another row drops the typed 12 without writing it.
  click(1);
  EXPECT_TRUE(w->Forfait->text().isEmpty());
  EXPECT_EQ(row(), 1);
  EXPECT_EQ((QStringList{cell(0), cell(1)}), (QStringList{"100", "200"}));
  EXPECT_EQ(writes(), 0);
}

TEST_F(ClientiForfaitTest, OnlyNumbersAreWrittenAndAnEmptyFeeStaysEmpty) {
  // A lone comma, or a text put into the box by hand.
  for (const char *typed : {",", "1.2.3a"}) {
    SCOPED_TRACE(typed);
    select(1);
    if (QString(typed) == ",")
      type(typed);
    else
      w->Forfait->setText(typed);
    // The box is answered Ok in advance.
    boxes.answer(Ui::Answer::Ok);
    key(Qt::Key_Return);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Forfait deve contenere valori numerici");
    EXPECT_EQ(boxes.last().title, Ui::applicationTitle());
    EXPECT_EQ(boxes.last().icon, Ui::Icon::None);
    EXPECT_EQ(boxes.last().buttons, Ui::Buttons::Ok);
    EXPECT_EQ(cell(1), "200");
    boxes.clear();
  }
  // Gamma has no fee: leaving it untyped writes nothing; Beta's stored fee is written back.
  select(2);
  // Return on a row with no fee and nothing typed.
  key(Qt::Key_Return);
  EXPECT_TRUE(db.scalar("SELECT FORFAIT FROM CLIENTI WHERE RAGIONE_SOCIALE='Gamma Sas'").isNull());
  EXPECT_EQ(writes(), 0);
  EXPECT_DOUBLE_EQ(fee(beta).toDouble(), 200);
}

TEST_F(ClientiForfaitTest, SearchByNameAndVatNumber) {
  struct Case {
    const char *nome, *piva;
    QStringList found;
  } cases[] = {
      {"", "", {"Alfa Srl", "Beta Spa", "Gamma Sas", "D'Amico Snc"}},
      {"d'am", "", {"D'Amico Snc"}},  // the quote is doubled inside the pattern
      {"", "4567", {"D'Amico Snc"}},
      {"a", "4567", {"D'Amico Snc"}},
      {"Beta", "4567", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.nome);
    w->Ragione_Soc->setText(QString::fromUtf8(c.nome));
    w->PIva->setText(QString::fromUtf8(c.piva));
    w->Search->click();
    EXPECT_EQ(names(), c.found);
  }
  EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
