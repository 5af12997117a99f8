/*
 * Tests the delay analysis window. For the chosen year and month it refills the SCADENZE_RITARDO
 * work table with each deadline type's average delay, counted from today, and then previews a
 * report read from that table. SetUp pins Clock to 20 March 2024, creates client Alfa and type
 * IVA, and opens the window. The rec member collects each preview, so tests read the caption and
 * the laid-out pages. tabella reads the table back, and detailLines reads the rows the report
 * printed.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "controls/help.h"
#include "dal/dal.h"
#include "dal/pgsession.h"
#include "deadlines/scadenzeritardo.h"
#include "deadlines_fixture.h"
#include "report_rows.h"

namespace {

// Today is 20 March 2024 here, so deadlines of March are late or still to come.
class ScadenzeRitardoTest : public DeadlinesTest {
 protected:
  // Days of delay to due date: a positive value is a deadline already past on 20 March, a negative
  // one is still to come.
  static QDate giorno(int ritardo) { return QDate(2024, 3, 20).addDays(-ritardo); }
  void SetUp() override {
    DeadlinesTest::SetUp();
    Clock::setOverride([] { return QDateTime(QDate(2024, 3, 20), QTime(18, 30)); });
    alfa = cliente("Alfa");
    iva = tipo("IVA");
    w = open<Scadenze_Ritardo>("Scadenze_Ritardo");
    ASSERT_TRUE(w);
  }
  // 0 for the responsible stores NULL; 0 for the client uses Alfa.
  void scadenzaIn(qint32 type, int ritardo, qint32 responsabile = 0, qint32 client = 0) {
    scadenza(client ? client : alfa, type, giorno(ritardo), "x", "NULL", "NULL", "NULL", "NULL",
             responsabile ? QString::number(responsabile) : QString("NULL"));
  }
  QStringList tabella() {
    QStringList out;
    DAL::Recordset rs = DAL::OpenRecordset("SELECT TIPO,RITARDO_MEDIO FROM SCADENZE_RITARDO ORDER BY TIPO");
    for (; !rs.Eof(); rs.MoveNext())
      out << rs.Fields("TIPO").toString() + "=" + QString::number(rs.Fields("RITARDO_MEDIO").toDouble());
    return out;
  }
  // Months are selected by their item data, the month number, not by list position.
  void mese(int m) { w->Mese->setCurrentIndex(w->Mese->findData(m)); }

  Report::RecordingPreviewService rec;
  Scadenze_Ritardo *w = nullptr;
  qint32 alfa = 0, iva = 0;
};

TEST_F(ScadenzeRitardoTest, AveragesPerTypeFromTodayHalvesToEven) {
  EXPECT_EQ(w->windowTitle(), "Analisi Ritardi Scadenze");
  EXPECT_EQ(w->Anno->text(), "2024");
  EXPECT_EQ(w->Mese->count(), 12);
  EXPECT_EQ(w->Mese->currentData().toInt(), 3);
  EXPECT_EQ(w->Mese->itemText(11), "Dicembre");  // as the monthly grid writes it

  // A leftover row that must be gone after the refill.
  db.exec("INSERT INTO SCADENZE_RITARDO (TIPO,RITARDO_MEDIO) VALUES ('Vecchia',1)");
  const qint32 f24 = tipo("F24"), spento = cliente("Inattivo");
  db.exec(QString("UPDATE CLIENTI SET STATO=0 WHERE CLIENTI_ID=%1").arg(spento));
  scadenzaIn(iva, 10);
  // Due on 25 March, five days ahead, so it counts as -5: IVA averages (10 - 5) / 2 = 2.5.
  scadenza(alfa, iva, giorno(-5), "eseguita", QString::number(dipendente), "'2024-03-19'",
           QString::number(supervisore), "'2024-03-20'");
  for (int r : {5, 3, 2, 2, 2, 1, 1}) scadenzaIn(f24, r);
  scadenzaIn(f24, 1, 0, spento);  // inactive clients still count: 17 days over 8
  // A type id with no type row: not grouped into any average.
  scadenzaIn(9999, 4);            // no type: left out
  scadenza(alfa, iva, QDate(2024, 2, 10), "febbraio");

  w->Refresh->click();
  EXPECT_EQ(boxes.count(), 0);
  // F24's 17 / 8 = 2.125 is stored as 2.12, halving to the even digit.
  EXPECT_EQ(tabella(), (QStringList{"F24=2.12", "IVA=2.5"}));
  ASSERT_EQ(rec.previews.size(), 1);
  const Report::PageModel &m = rec.previews.last().pages;
  EXPECT_EQ(rec.previews.last().caption, "Lista Ritardi Scadenze");
  EXPECT_TRUE(m.pages[0].findText("Tipo Scadenza:"));
  EXPECT_TRUE(m.pages[0].findText("Ritardo Medio (in giorni)"));
  EXPECT_TRUE(m.pages[0].find("lblStudio"));
  // One printed row per type: F24 and IVA.
  EXPECT_EQ(detailLines(m).size(), 2);

  // A month without deadlines empties the table and prints no rows.
  mese(6);
  w->Refresh->click();
  EXPECT_TRUE(tabella().isEmpty());
  ASSERT_EQ(rec.previews.size(), 2);
  EXPECT_TRUE(detailLines(rec.previews.last().pages).isEmpty());
  EXPECT_TRUE(rec.previews.last().pages.pages[0].findText("Lista Ritardi Scadenze"));
}

// Every desk fills the same work table: another desk's rows landing in it between this desk's
// fill and its print are not this desk's print.
TEST_F(ScadenzeRitardoTest, ThePrintShowsTheRowsOfItsOwnFill) {
  scadenzaIn(iva, 10);
  // After each insert into the table other than its own, one more row is added as if from another
  // desk.
  db.followWrites("INSERT", "SCADENZE_RITARDO",
                  "INSERT INTO SCADENZE_RITARDO (TIPO,RITARDO_MEDIO) VALUES ('ALTRA POSTAZIONE',99)",
                  "NEW.TIPO <> 'ALTRA POSTAZIONE'");
  w->Refresh->click();
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(rec.previews.size(), 1);
  // The print holds only this desk's row, in the Italian number format, although the table also
  // holds the foreign one.
  EXPECT_EQ(detailLines(rec.previews.last().pages), QStringList{"IVA|10,00"});
  EXPECT_EQ(tabella(), (QStringList{"ALTRA POSTAZIONE=99", "IVA=10"}));
}

// On a server another desk's fill may be committed while this desk's is still open (the file
// lets one desk write at a time): its rows are in the table when this desk would read it back.
TEST_F(ScadenzeRitardoTest, AnotherDeskFillingOnTheServerMeanwhileIsNotPrinted) {
  // Needs two real concurrent sessions, which only the server engine gives.
  if (TestDb::engine() != DAL::Engine::Postgres) GTEST_SKIP() << "the file lets one desk write at a time";
  scadenzaIn(iva, 10);
  DAL::Connection &altra = db.anotherDesk();
  bool riempita = false;
  // The statement carrying AVG( is this desk's fill, so the hook waits for it.
  const QRegularExpression riempimento("AVG\\(", QRegularExpression::CaseInsensitiveOption);  // this desk's figures
  DAL::PgSession::setBeforeSending([&](const DAL::PgSession::Sending &s) {
    // Fires once, on the first fill statement, running the other desk's insert just before it is
    // sent.
    if (riempita || !riempimento.match(QString::fromUtf8(s.statement)).hasMatch()) return;
    riempita = true;
    EXPECT_FALSE(altra.exec("INSERT INTO SCADENZE_RITARDO (TIPO,RITARDO_MEDIO) VALUES ('ALTRA POSTAZIONE',99)"));
  });
  w->Refresh->click();
  // Removes the hook so that no later statement on this session triggers it.
  DAL::PgSession::setBeforeSending(nullptr);
  // Proves the fill statement was seen and the interleaving really happened.
  EXPECT_TRUE(riempita);
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(rec.previews.size(), 1);
  EXPECT_EQ(detailLines(rec.previews.last().pages), QStringList{"IVA|10,00"});
}

TEST_F(ScadenzeRitardoTest, YearIsCheckedAndCompleted) {
  // The only deadline, in March 2006, so a valid year shows a single IVA row.
  scadenza(alfa, iva, QDate(2006, 3, 20), "vecchia");
  struct Caso {
    const char *anno;
    bool valido;
  } casi[] = {{"abc", false}, {"", false}, {"20a4", false}, {"12345", false}, {"06", true}, {" 2006 ", true}};
  for (const Caso &c : casi) {
    SCOPED_TRACE(c.anno);
    rec.previews.clear();
    // Emptied per case, so the table checked holds only this refill.
    db.exec("DELETE FROM SCADENZE_RITARDO");
    w->Anno->setText(c.anno);
    // Only a refused year shows a box, the error notice.
    if (!c.valido) boxes.answer(Ui::Answer::Ok);
    w->Refresh->click();
    if (c.valido) {
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_EQ(tabella(),
                (QStringList{QString("IVA=%1").arg(QDate(2006, 3, 20).daysTo(QDate(2024, 3, 20)))}));
      EXPECT_EQ(rec.previews.size(), 1);
    } else {
      expectBox("Anno non valido", "Errore Immissione Anno");
      EXPECT_TRUE(rec.previews.isEmpty());
    }
  }
}

TEST_F(ScadenzeRitardoTest, AFailedRefillPrintsNothing) {
  // Without the work table the refill fails.
  db.exec("DROP TABLE SCADENZE_RITARDO");
  // Boxes are allowed without pinning their count or text, since the failure message comes from
  // the database layer.
  boxes.allowAny();
  w->Refresh->click();
  EXPECT_GE(boxes.count(), 1);
  EXPECT_TRUE(rec.previews.isEmpty());
}

// Splitting by employee prints each employee's average as a group header and the split by type as
// its detail rows.
TEST_F(ScadenzeRitardoTest, PerEmployeeAverageWithItsSplitByType) {
  const qint32 f24 = tipo("F24");
  scadenzaIn(iva, 1, dipendente);
  scadenzaIn(iva, 2, dipendente);
  scadenzaIn(f24, 6, dipendente);
  scadenzaIn(iva, 4, collega);
  // A deadline without a responsible belongs to no employee's group.
  scadenzaIn(f24, 30);  // no responsible: absent

  w->split->setChecked(true);
  w->Refresh->click();
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(rec.previews.size(), 1);
  const Report::PageModel &m = rec.previews.last().pages;
  EXPECT_EQ(rec.previews.last().caption, "Analisi ritardo medio per dipendente");
  // Each employee's group: the average of all its deadlines, then the split by type.
  const QStringList testi = m.pages[0].texts();
  const int bianchi = testi.indexOf("Bianchi");
  ASSERT_GE(bianchi, 0);
  // The employee with three deadlines averages (1 + 2 + 6) / 3 = 3,00. It splits into F24 at 6,00
  // and IVA at (1 + 2) / 2 = 1,50. The ten texts end at the next group's heading.
  EXPECT_EQ(testi.mid(bianchi, 10),
            (QStringList{"Bianchi", "3,00", "Ripartizione", "Tipo Scadenza", "Ritardo Medio", "F24", "6,00",
                         "IVA", "1,50", "Dipendente"}));
  EXPECT_EQ(testi.mid(testi.indexOf("Verdi"), 2), (QStringList{"Verdi", "4,00"}));
  // An employee with no deadlines gets no group.
  EXPECT_FALSE(testi.contains("Rossi"));
  // Detail rows are only the split lines; the second employee's single IVA deadline gives 4,00.
  EXPECT_EQ(detailLines(m), (QStringList{"F24|6,00", "IVA|1,50", "IVA|4,00"}));
  EXPECT_TRUE(m.pages[0].findText("Pagina 1 di 1"));
}

}  // namespace
