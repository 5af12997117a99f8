#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "startup/configurazione.h"
#include "startup/upgrade.h"
#include "startup_fixture.h"

namespace {

class UpgradeTest : public StartupTest {
 protected:
  void storedVersion(const char *v) {
    db.exec("DELETE FROM CONF_APPLICATION WHERE NOME='Versione'");
    if (v) db.exec(QString("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Versione','%1')").arg(v));
  }
  // The exact texts of the version rows.
  QStringList versions() {
    QStringList v;
    DAL::Recordset rs = db.db().query("SELECT VALORE FROM CONF_APPLICATION WHERE NOME='Versione'");
    for (; !rs.Eof(); rs.MoveNext()) v << rs.Fields(0).toString();
    return v;
  }
  bool tableExists(const QString &name) {
    return db.scalar(QString("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='%1'").arg(name))
               .toInt() == 1;
  }
  // Start-up with the upgrade window answered: records what it showed, then presses "Chiudi".
  void loadClosingTheWindow() {
    whenModal([this] {
      QWidget *w = topLevel("AggiornamentoVersione");
      if (!w || !w->isVisible()) return;
      windowShown = true;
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
  for (const char *stored : {"V 1.5", "v 1.6", static_cast<const char *>(nullptr)}) {
    SCOPED_TRACE(stored ? stored : "(none)");
    storedVersion(stored);
    ASSERT_TRUE(CaricaConfigurazione());
    EXPECT_EQ(versions(), QStringList{"V 1.6"});
    EXPECT_FALSE(topLevel("AggiornamentoVersione"));
  }
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UpgradeTest, TriggerRunsTheStatementsAndWaitsForChiudi) {
  storedVersion("V 1.5");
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
  EXPECT_EQ(progress, 3);  // pieces 0..3, the last handled
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(UpgradeTest, SingleBytePilcrowsSplitToo) {
  storedVersion("V 1.5");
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
  EXPECT_FALSE(tableExists("TABLEX2"));
  EXPECT_EQ(versions(), QStringList{"V 1.5"});
}

TEST_F(UpgradeTest, TriggerWithoutStatementsFileTellsAtEveryStart) {
  storedVersion("V 1.5");
  writeFile("Aggiornamento_V 1.6.txt", "");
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
  EXPECT_EQ(SplitDDL(QString::fromUtf8("A\r\nB¶¶C D¶")), QStringList({"AB", "", "C D", ""}));
  EXPECT_EQ(SplitDDL(QString::fromLatin1("X\xC2\xB6Y")), QStringList({"X", "Y"}));
  EXPECT_EQ(NomeFileAggiornamento(), "Aggiornamento_V 1.6.txt");
}

}  // namespace
