/*
 * Tests the version upgrade that CaricaConfigurazione runs. When the stored 'Versione' row differs
 * from the program's version and a trigger file named after that version exists, the statements in
 * Aggiornamento_DDL.txt are split on pilcrows and run in one transaction under a modal window. The
 * test closes that window through "Command1". On success the version row is rewritten to "V 1.6".
 * On failure everything is rolled back, one query-error box is shown and the old version stays.
 * Without a trigger file only the row is rewritten. A trigger with no statements file gives a
 * warning at every start.
 */
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStringEncoder>

#include "dal/dal.h"
#include "faultydisk.h"
#include "startup/configurazione.h"
#include "startup/upgrade.h"
#include "startup_fixture.h"

namespace {

class UpgradeTest : public StartupTest {
 protected:
  // Every 'Versione' row is deleted first, so at most one is left; a null v leaves none, the case
  // of a database that stores no version.
  void storedVersion(const char *v) {
    db.exec("DELETE FROM CONF_APPLICATION WHERE NOME='Versione'");
    if (v) db.exec(QString("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Versione','%1')").arg(v));
  }
  // The exact texts of the version rows.
  QStringList versions() {
    // All version rows are read, so a duplicate row would show up as a second entry and fail the
    // comparisons.
    QStringList v;
    DAL::Recordset rs = db.db().query("SELECT VALORE FROM CONF_APPLICATION WHERE NOME='Versione'");
    for (; !rs.Eof(); rs.MoveNext()) v << rs.Fields(0).toString();
    return v;
  }
  bool tableExists(const QString &name) {
    // Each engine is asked through its own catalogue. On the server the name is lowered before
    // comparing, so a mixed-case name such as "X1" is matched against its lower-case entry in the
    // catalogue.
    const QString sql = TestDb::engine() == DAL::Engine::SQLite
                            ? "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='%1'"
                            : "SELECT COUNT(*) FROM pg_tables WHERE schemaname = ANY (current_schemas(false)) "
                              "AND tablename=lower('%1')";
    return db.db().queryNative(sql.arg(name)).Fields(0).toInt() == 1;
  }
  // Start-up with the upgrade window answered: records what it showed, then presses "Chiudi".
  void loadClosingTheWindow() {
    // The step is armed before the load because the upgrade window runs a modal loop and the timer
    // fires inside it. When no visible window is found nothing is recorded, so windowShown stays
    // false.
    whenModal([this] {
      QWidget *w = topLevel("AggiornamentoVersione");
      if (!w || !w->isVisible()) return;
      windowShown = true;
      // Progress and outcome are read before "Chiudi" is pressed, while the window still shows the
      // upgrade's final state.
      progress = w->findChild<QProgressBar *>("Avanzamento")->value();
      outcome = w->findChild<QLabel *>("Esito")->text();
      w->findChild<QPushButton *>("Command1")->click();
    });
    ASSERT_TRUE(CaricaConfigurazione());
  }
  bool windowShown = false;
  int progress = -1;
  QString outcome;
};

TEST_F(UpgradeTest, OtherVersionWithoutTriggerRewritesTheRowOnly) {
  // A row differing only in letter case, and a missing row, both end as exactly one row with the
  // text "V 1.6".
  for (const char *stored : {"V 1.5", "v 1.6", static_cast<const char *>(nullptr)}) {
    SCOPED_TRACE(stored ? stored : "(none)");
    storedVersion(stored);
    ASSERT_TRUE(CaricaConfigurazione());
    EXPECT_EQ(versions(), QStringList{"V 1.6"});
    // No trigger file was written, so the upgrade window is never built.
    EXPECT_FALSE(topLevel("AggiornamentoVersione"));
  }
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UpgradeTest, TriggerRunsTheStatementsAndWaitsForChiudi) {
  storedVersion("V 1.5");
  // Only the trigger file's presence counts; here it is empty, in another test it holds "x".
  writeFile("Aggiornamento_V 1.6.txt", "");
  // UTF-8 pilcrows, a statement over two lines, a final pilcrow and an empty piece.
  writeFile("Aggiornamento_DDL.txt",
            "CREATE TABLE X1 (A INT)\xC2\xB6"
            "CREATE TABLE X2\r\n (A INT)\xC2\xB6\xC2\xB6");
  loadClosingTheWindow();
  EXPECT_TRUE(windowShown);
  EXPECT_TRUE(tableExists("X1"));
  EXPECT_TRUE(tableExists("X2"));
  EXPECT_EQ(versions(), QStringList{"V 1.6"});
  // The text splits into the two statements and two empty pieces (one between the last two
  // pilcrows, one after them), so the bar ends at index 3.
  EXPECT_EQ(progress, 3);  // pieces 0..3, the last handled
  EXPECT_EQ(boxes.count(), 0);
}

// The upgrade may change what the start-up read ahead for the load step: the step reads it
// again afterwards.
TEST_F(UpgradeTest, AnUpgradeOutdatesTheRowsReadAhead) {
  storedVersion("V 1.5");
  // The statement below changes this value from 2 to 4; a load step using the read-ahead rows
  // would give 2.
  db.exec("UPDATE STUDIO SET Percentuale_Cassa=2");
  writeFile("Aggiornamento_V 1.6.txt", "");
  writeFile("Aggiornamento_DDL.txt", "UPDATE STUDIO SET Percentuale_Cassa=4");
  Startup::readAheadOfLogin();
  loadClosingTheWindow();
  Startup::forgetReadAhead();  // what the login's step would have taken
  EXPECT_TRUE(windowShown);
  EXPECT_EQ(PercentualeCassa(), 4);
  EXPECT_EQ(versions(), QStringList{"V 1.6"});
}

TEST_F(UpgradeTest, SingleBytePilcrowsSplitToo) {
  storedVersion("V 1.5");
  // Found despite the lower-case name and the upper-case extension.
  writeFile("aggiornamento_v 1.6.TXT", "x");  // names written in other letter case are found
  writeFile("Aggiornamento_DDL.txt",
            "CREATE TABLE X1 (A INT)\xB6"
            "CREATE TABLE X2 (A INT)");
  loadClosingTheWindow();
  EXPECT_TRUE(tableExists("X1"));
  EXPECT_TRUE(tableExists("X2"));
}

TEST_F(UpgradeTest, FailingStatementRollsEverythingBack) {
  storedVersion("V 1.5");
  writeFile("Aggiornamento_V 1.6.txt", "");
  // Lines are joined with nothing between them: "TABLE" and "X2" run together.
  writeFile("Aggiornamento_DDL.txt",
            "CREATE TABLE X1 (A INT)\xC2\xB6"
            "CREATE TABLE\nX2 (A INT)\xC2\xB6");
  boxes.answer(Ui::Answer::Ok);
  loadClosingTheWindow();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_TRUE(windowShown);
  EXPECT_TRUE(outcome.contains("non riuscito"));
  EXPECT_FALSE(tableExists("X1"));
  // Checks that the run-together name was not created either.
  EXPECT_FALSE(tableExists("TABLEX2"));
  EXPECT_EQ(versions(), QStringList{"V 1.5"});
}

// Columns an upgrade adds keep stored values in one form and compare as the schema's own do.
TEST_F(UpgradeTest, AddedColumnsOfEveryKindFollowTheStorageRules) {
  const struct {
    const char *type;
    const char *written;
    const char *found;  // the condition that finds the row
    QVariant read;
    const char *stored;  // the engine's type and the text stored, on the file
    const char *onServer;  // the same on a server
    // What is written on a server when it differs: its typed yes/no column takes no text, as
    // the schema's own do not.
    const char *writtenOnServer = nullptr;
  } cases[] = {
      {"BIT", "1", "= True", true, "integer:-1", "calv_yesno:-1"},
      {"YESNO", "2", "<> False", true, "integer:-1", "calv_yesno:-1"},
      {"LOGICAL", "'True'", "", true, "integer:-1", "calv_yesno:-1", "True"},  // a bare test
      {"TEXT(50)", "'Città'", "= 'CITTÀ'", QString("Città"), "text:Città", "text:Città"},
      {"MEMO", "'Forlì e Città'", "LIKE '%citta%'", QString("Forlì e Città"), "text:Forlì e Città",
       "calv_memo:Forlì e Città"},
      {"LONG", "'12'", "= 12", 12, "integer:12", "integer:12"},
      {"SHORT", "'7'", "= 7", 7, "integer:7", "smallint:7"},
      {"BYTE", "255", "= 255", 255, "integer:255", "smallint:255"},
      {"SINGLE", "'2.5'", "= 2.5", 2.5, "real:2.5", "double precision:2.5"},
      {"DOUBLE", "12.25", "= 12.25", 12.25, "real:12.25", "double precision:12.25"},
      {"CURRENCY", "'1234.56'", "= 1234.56", 1234.56, "real:1234.56", "double precision:1234.56"},
      {"DATETIME", "'2024-02-29 00:00:00'", "= DateSerial(2024,2,29)",
       QDateTime(QDate(2024, 2, 29), QTime(0, 0)), "text:2024-02-29",
       "timestamp without time zone:2024-02-29 00:00:00"},
      {"DATE", "'29/2/2024'", "= DateSerial(2024,2,29)", QDate(2024, 2, 29), "text:2024-02-29", "date:2024-02-29"},
      {"TIME", "'9:30'", "= TimeSerial(9,30,0)", QTime(9, 30), "text:09:30:00", "time without time zone:09:30:00"},
      {"COUNTER", "5", "= 5", 5, "integer:5", "integer:5"},  // added to a table that has its key: a whole number
  };
  const bool file = TestDb::engine() == DAL::Engine::SQLite;
  // Shows the engine's type and the stored text together. The %1 serves both as the column and as
  // NOME, since each case's row is inserted with NOME equal to its column's name.
  const char *storedForm = file ? "SELECT typeof(%1) || ':' || %1 FROM U1 WHERE NOME='%1'"
                                : "SELECT pg_typeof(%1)::text || ':' || %1::text FROM U1 WHERE NOME='%1'";
  // U1 gets its counter key and one row before any column is added, so every added column meets a
  // row that existed already.
  QByteArray ddl =
      "CREATE TABLE U1 (U1_ID COUNTER PRIMARY KEY, NOME TEXT(20))\xC2\xB6"
      "INSERT INTO U1 (NOME) VALUES ('vecchia')\xC2\xB6";
  int n = 0;
  // Columns are named C0, C1 and so on in case order; the second loop counts n again from 0 to
  // match them.
  for (const auto &c : cases)
    ddl += QString("ALTER TABLE U1 ADD COLUMN C%1 %2\xC2\xB6").arg(n++).arg(c.type).toUtf8();
  storedVersion("V 1.5");
  writeFile("Aggiornamento_V 1.6.txt", "");
  writeFile("Aggiornamento_DDL.txt", ddl);
  loadClosingTheWindow();
  ASSERT_EQ(versions(), QStringList{"V 1.6"});
  ASSERT_EQ(boxes.count(), 0);
  n = 0;
  for (const auto &c : cases) {
    const QString col = QString("C%1").arg(n++);
    SCOPED_TRACE(c.type);
    // Only the LOGICAL case has a server override, writing the bare True in place of the quoted
    // text.
    const char *written = !file && c.writtenOnServer ? c.writtenOnServer : c.written;
    db.exec(QString("INSERT INTO U1 (NOME,%1) VALUES ('%1',%2)").arg(col, QString::fromUtf8(written)));
    // Exactly the case's own row must match. For example 'Città' is found by = 'CITTÀ', and 'Forlì
    // e Città' by LIKE '%citta%'.
    EXPECT_EQ(db.scalar(QString("SELECT COUNT(*) FROM U1 WHERE NOME='%1' AND %1 %2")
                            .arg(col, QString::fromUtf8(c.found)))
                  .toInt(),
              1);
    EXPECT_EQ(db.scalar(QString("SELECT %1 FROM U1 WHERE NOME='%1'").arg(col)), c.read);
    EXPECT_EQ(db.db().queryNative(QString(storedForm).arg(col)).Fields(0).toString(),
              QString::fromUtf8(file ? c.stored : c.onServer));
  }
  // A yes/no is stored as -1 however it was written: found as -1 as well as True.
  for (const char *col : {"C0", "C1", "C2"}) {
    SCOPED_TRACE(col);
    EXPECT_EQ(db.scalar(QString("SELECT COUNT(*) FROM U1 WHERE %1 = -1").arg(col)).toInt(), 1);
    EXPECT_EQ(db.scalar(QString("SELECT SUM(IIF(%1 = -1, 1, 0)) FROM U1").arg(col)).toInt(), 1);
    EXPECT_EQ(db.scalar(QString("SELECT COUNT(*) FROM U1 WHERE %1 = True").arg(col)).toInt(), 1);
  }
  // Rows already there read No in an added yes/no column.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM U1 WHERE NOME='vecchia' AND C0 = False AND NOT C1").toInt(), 1);
  // The counter key is handed out once: a deleted key does not come back.
  const int top = DAL::GetMaxId("U1");
  db.exec(QString("DELETE FROM U1 WHERE U1_ID=%1").arg(top));
  db.exec("INSERT INTO U1 (NOME) VALUES ('nuova')");
  EXPECT_EQ(DAL::LastInsertId(), top + 1);
}

// The upgrade runs in one transaction that none of its statements may end.
TEST_F(UpgradeTest, StatementsThatWouldEndTheTransactionAreRefused) {
  // Each of these would end, open or leave the transaction, or attach another file. Each must be
  // refused with "non ammessa", and U4, created before it, must be rolled back too.
  for (const char *statement : {"COMMIT", "BEGIN", "ROLLBACK", "END", "SAVEPOINT s", "RELEASE s", "VACUUM",
                                "ATTACH DATABASE 'altro.db' AS altro", "DETACH DATABASE altro"}) {
    SCOPED_TRACE(statement);
    storedVersion("V 1.5");
    // The boxes are cleared on each round, so a count of 1 refers to this statement alone.
    boxes.clear();
    writeFile("Aggiornamento_V 1.6.txt", "");
    writeFile("Aggiornamento_DDL.txt", QByteArray("CREATE TABLE U4 (A INT)\xC2\xB6") + statement +
                                           "\xC2\xB6" + "CREATE TABLE U5 (A INT)");
    boxes.answer(Ui::Answer::Ok);
    loadClosingTheWindow();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
    EXPECT_TRUE(boxes.last().text.contains("non ammessa")) << boxes.last().text.toStdString();
    EXPECT_TRUE(outcome.contains("non riuscito"));
    EXPECT_FALSE(tableExists("U4"));
    EXPECT_FALSE(tableExists("U5"));
    EXPECT_EQ(versions(), QStringList{"V 1.5"});
    // After the rollback the connection must be left outside any transaction, ready for the next
    // round.
    EXPECT_FALSE(DAL::connection().inTransaction());
  }
}

TEST_F(UpgradeTest, DeeplyNestedStatementFailsWithoutHarm) {
  storedVersion("V 1.5");
  writeFile("Aggiornamento_V 1.6.txt", "");
  // 50000 nested parentheses must end in a "troppo annidata" error box and a rollback of U6.
  writeFile("Aggiornamento_DDL.txt",
            "CREATE TABLE U6 (A INT)\xC2\xB6SELECT " + QByteArray(50000, '(') + "1" + QByteArray(50000, ')'));
  boxes.answer(Ui::Answer::Ok);
  loadClosingTheWindow();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.contains("troppo annidata"));
  EXPECT_TRUE(outcome.contains("non riuscito"));
  EXPECT_FALSE(tableExists("U6"));
  EXPECT_EQ(versions(), QStringList{"V 1.5"});
}

TEST_F(UpgradeTest, StatementsFileSavedAsUtf16) {
  storedVersion("V 1.5");
  writeFile("Aggiornamento_V 1.6.txt", "");
  QStringEncoder utf16(QStringConverter::Utf16LE);
  // A little-endian byte order mark, then UTF-16LE text; the pilcrows and the accented letter must
  // survive the decoding.
  writeFile("Aggiornamento_DDL.txt",
            "\xFF\xFE" + QByteArray(utf16.encode(QString::fromUtf8("CREATE TABLE U7 (NOME TEXT)¶\r\n"
                                                                   "INSERT INTO U7 VALUES ('Forlì')¶"))));
  loadClosingTheWindow();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(db.scalar("SELECT NOME FROM U7").toString(), QString::fromUtf8("Forlì"));
  EXPECT_EQ(versions(), QStringList{"V 1.6"});
}

TEST_F(UpgradeTest, FullDiskDuringTheUpgradeShowsItsFailure) {
  storedVersion("V 1.5");
  writeFile("Aggiornamento_V 1.6.txt", "");
  writeFile("Aggiornamento_DDL.txt", "CREATE TABLE X1 (A INT)\xC2\xB6INSERT INTO X1 VALUES (1)");
  // Closed here so that the load opens the connection again while the disk below reports itself
  // full.
  DAL::ChiudiConnessione();  // the start opens it through the failing disk
  {
    FaultyDisk disk;
    disk.setFull(true);
    boxes.answer(Ui::Answer::Ok);
    loadClosingTheWindow();
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(outcome.contains("non riuscito"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(
        boxes.last().text.startsWith("Errore nell'esecuzione della query : Spazio su disco esaurito: "))
        << boxes.last().text.toStdString();
    // Closed inside the scope, so no connection opened through the failing disk outlives it.
    DAL::ChiudiConnessione();
  }
  EXPECT_FALSE(tableExists("X1"));
  EXPECT_EQ(versions(), QStringList{"V 1.5"});
}

TEST_F(UpgradeTest, TriggerWithoutStatementsFileTellsAtEveryStart) {
  storedVersion("V 1.5");
  writeFile("Aggiornamento_V 1.6.txt", "");
  // Two starts, because the warning must come at each one while the version row stays "V 1.5".
  for (int start = 0; start < 2; ++start) {
    boxes.answer(Ui::Answer::Ok);
    ASSERT_TRUE(CaricaConfigurazione());
    ASSERT_EQ(boxes.count(), start + 1);
    EXPECT_EQ(
        boxes.last().text,
        "Attenzione , la versione del DB non è aggiornata e il file aggiornamento_ddl non è stato trovato");
    EXPECT_EQ(boxes.last().icon, Ui::Icon::None);
    EXPECT_EQ(boxes.last().title, Ui::applicationTitle());
    EXPECT_EQ(versions(), QStringList{"V 1.5"});
  }
}

TEST(SplitDDL, PiecesAsSplit) {
  // Line breaks are removed without a space ("A\r\nB" gives "AB"). Two pilcrows in a row give an
  // empty piece, and a final pilcrow gives a trailing empty one.
  EXPECT_EQ(SplitDDL(QString::fromUtf8("A\r\nB¶¶C D¶")), QStringList({"AB", "", "C D", ""}));
  // Read as Latin-1, the two bytes of a UTF-8 pilcrow become two characters; both are dropped,
  // leaving only X and Y.
  EXPECT_EQ(SplitDDL(QString::fromLatin1("X\xC2\xB6Y")), QStringList({"X", "Y"}));
  EXPECT_EQ(NomeFileAggiornamento(), "Aggiornamento_V 1.6.txt");
}

}  // namespace
