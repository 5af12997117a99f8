/*
 * Tests the client profitability analysis. Each run fills the RENDITA_CLIENTI work table for one
 * commercial type and period, using each client's fee, its time reports and a share of the
 * office's fixed costs, and then previews a report. SetUp seeds the two commercial types. The
 * helpers insert clients and reports, open the window, set its filters and click Search, then read
 * the table back into a name-keyed map or take the text of the last preview. Some tests hook
 * database writes to fake a failed insert or another desk filling the same table, and TearDown
 * clears the stored print and any main window.
 */
#include <QAction>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>

#include "pdftext.h"
#include "analyses/clientiforfait.h"
#include "analyses/rendita.h"
#include "analyses_fixture.h"
#include "controls/looks.h"
#include "controls/lookup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/pgsession.h"
#include "services/costicliente.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"

namespace {

// One row of RENDITA_CLIENTI as read back: yearly fee, total cost, fixed-cost share and the
// cost/fee ratio.
struct Riga {
  double forfait, costo, fisso, rendita;
};

class RenditaClientiTest : public AnalysesTest {
 protected:
  void SetUp() override {
    AnalysesTest::SetUp();
    // Both values are active (STATO -1), and the menu test expects the combo to hold exactly these
    // two.
    for (const char *tipo : {"Piccole imprese", "Grandi imprese"})
      db.exec(QString("INSERT INTO LOOKUP_ITEM (LOOKUP_ID,VALORE,STATO,ORDINAMENTO) VALUES ((SELECT "
                      "LOOKUP_ID FROM LOOKUP WHERE NOME_ELENCO='Clienti_Tipologia_Commerciale'),'%1',-1,1)")
                  .arg(tipo));
  }
  void TearDown() override {
    // Clears the print kept by Analyses, which the PDF test reaches through stampaRendita(), so it
    // does not carry over into the next test.
    Analyses::resetStampaRendita();
    // Only the menu test creates Main, and the registry is reset before the instance is destroyed.
    if (Main::existing()) {
      WindowRegistry::instance().reset();
      Main::destroyInstance();
    }
    AnalysesTest::TearDown();
  }

  // forfait is raw SQL text, so "NULL" stores a client with no fee. The defaults give an active
  // client ("Cliente", STATO -1) of the first type. Returns the new id.
  qint32 cliente(const QString &nome, const QString &forfait, const QString &tipo = "Piccole imprese",
                 int stato = -1, const QString &anagrafica = "Cliente") {
    return insert(QString("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA,TIPOLOGIA_COMMERCIALE,STATO,"
                          "FORFAIT) VALUES ('%1','%2','%3',%4,%5)")
                      .arg(nome, anagrafica, tipo)
                      .arg(stato)
                      .arg(forfait));
  }
  // A time report of `tempo` hours and minutes costing `importo`.
  void ore(qint32 c, const QDate &day, const QString &tempo, double importo) {
    // tempo is an "HH:MM" string, always booked to the fixture's employee rossi.
    insert(QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,TEMPO_IMPIEGATO,IMPORTO) "
                   "VALUES (%1,%2,%3,'%4',%5)")
               .arg(DAL::SqlDate(day))
               .arg(rossi)
               .arg(c)
               .arg(tempo)
               .arg(importo));
  }

  // "Stampa" for that type and period.
  Rendita_Clienti *stampa(const QString &tipo, const QDate &from, const QDate &to) {
    auto *w = open<Rendita_Clienti>("Rendita_Clienti");
    // If the window could not be opened, no filter is set and nothing is searched.
    if (!w) return nullptr;
    w->Tipologia_Commerciale->SetValue(tipo);
    w->Data_Ini->setValue(from);
    w->Data_Fine->setValue(to);
    // Search runs the fill and opens the preview, so righe() and stampato() reflect this run.
    w->Search->click();
    return w;
  }
  static std::map<QString, Riga> righe() {
    std::map<QString, Riga> out;
    for (DAL::Recordset rs = DAL::OpenRecordset("SELECT * FROM RENDITA_CLIENTI"); !rs.Eof(); rs.MoveNext())
      out[rs["RAGIONE_SOCIALE"].toString()] = {rs["FORFAIT"].toDouble(), rs["COSTO"].toDouble(),
                                               rs["COSTO_FISSO"].toDouble(), rs["RENDITA"].toDouble()};
    return out;
  }
  // Names come out in std::map order, which is why the expected lists are alphabetical.
  static QStringList nomi() {
    QStringList n;
    for (const auto &[nome, r] : righe()) n << nome;
    return n;
  }
  QStringList stampato() const {
    // An empty list when nothing has been previewed yet, otherwise every text on the latest
    // preview's pages.
    return previews.previews.isEmpty() ? QStringList() : allTexts(previews.previews.back().pages);
  }
};

const QDate k2006Ini(2006, 1, 1), k2006Fine(2006, 12, 31);

// Worked case: Uno's 2006 cost is 600 + 300 = 900 (the 2007 report is excluded), and 900 / 1200
// gives 0.75, printed as 75,00%. With no COSTI rows, every fixed share is 0.
TEST_F(RenditaClientiTest, FlatFeeAgainstTheCostOfEachClient) {
  const qint32 uno = cliente("Uno Srl", "1200");
  const qint32 due = cliente("Due Spa", "NULL");
  ore(uno, QDate(2006, 3, 1), "02:00", 600);
  ore(uno, QDate(2006, 12, 31), "01:00", 300);
  ore(uno, QDate(2007, 1, 1), "01:00", 5000);  // outside the period
  ore(due, QDate(2006, 1, 1), "01:00", 350);

  stampa("Piccole imprese", k2006Ini, k2006Fine);
  const auto r = righe();
  ASSERT_EQ(r.size(), 2u);
  const Riga &u = r.at("Uno Srl");
  EXPECT_DOUBLE_EQ(u.forfait, 1200);
  EXPECT_DOUBLE_EQ(u.costo, 900);
  EXPECT_DOUBLE_EQ(u.fisso, 0);
  EXPECT_DOUBLE_EQ(u.rendita, 0.75);
  const Riga &d = r.at("Due Spa");  // no fee: no share of it
  EXPECT_DOUBLE_EQ(d.forfait, 0);
  EXPECT_DOUBLE_EQ(d.costo, 350);
  // A client without a fee gets a fee of 0 and a NULL ratio, which the print shows as "n.d.".
  EXPECT_TRUE(db.scalar("SELECT RENDITA FROM RENDITA_CLIENTI WHERE RAGIONE_SOCIALE='Due Spa'").isNull());

  ASSERT_EQ(previews.previews.size(), 1);
  EXPECT_EQ(previews.previews[0].caption, "Rendita Clienti");
  const QStringList t = texts(previews.previews[0].pages, "Dettaglio");
  const qsizetype at = t.indexOf("Uno Srl");
  ASSERT_GE(at, 0);
  // The five cells of a detail row, in order: name, fee, cost, fixed cost, ratio.
  EXPECT_EQ(t.mid(at, 5), (QStringList{"Uno Srl", "€ 1.200,00", "€ 900,00", "€ 0,00", "75,00%"}));
  const qsizetype senza = t.indexOf("Due Spa");
  ASSERT_GE(senza, 0);
  EXPECT_EQ(t.mid(senza, 5), (QStringList{"Due Spa", "€ 0,00", "€ 350,00", "€ 0,00", "n.d."}));
}

// The yearly fee is scaled by the days in the period, ends included, over 365, to the cent. 1200 ×
// 366 / 365 = 1203.29, 1200 / 365 = 3.29 for one day, and 1200 × 181 / 365 = 595.07.
TEST_F(RenditaClientiTest, FeeProRatedToThePeriod) {
  cliente("Uno Srl", "1200");
  struct Case {
    QDate from, to;
    double forfait;
  } cases[] = {
      {QDate(2024, 1, 1), QDate(2024, 12, 31), 1203.29},  // 366 days
      {QDate(2024, 3, 1), QDate(2024, 3, 1), 3.29},
      {QDate(2006, 1, 1), QDate(2006, 6, 30), 595.07},  // 181 days
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
    stampa("Piccole imprese", c.from, c.to);
    EXPECT_DOUBLE_EQ(righe().at("Uno Srl").forfait, c.forfait);
  }
}

// Fixed costs total 3650 and are shared by hours over the whole office, including the "Grandi
// imprese" client that is not printed. Uno has 25 of 100 hours, so 3650 × 0.25 = 912.5. Its cost
// is 140 + 912.5 = 1052.5, and 1052.5 / 1000 gives a ratio of 1.05 to two decimals.
TEST_F(RenditaClientiTest, FixedCostsSharedByHours) {
  db.exec("INSERT INTO COSTI (DESCRIZIONE,COSTO) VALUES ('Affitto',3000)");
  db.exec("INSERT INTO COSTI (DESCRIZIONE,COSTO) VALUES ('Utenze',650)");
  const qint32 uno = cliente("Uno Srl", "1000");
  const qint32 grande = cliente("Grande Spa", "NULL", "Grandi imprese");
  ore(uno, QDate(2006, 2, 1), "20:00", 100);
  ore(uno, QDate(2006, 2, 2), "05:00", 40);
  for (int i = 0; i < 3; ++i) ore(grande, QDate(2006, 5, 1 + i), "20:00", 10);
  ore(grande, QDate(2006, 5, 9), "15:00", 10);  // the office: 100 hours

  stampa("Piccole imprese", k2006Ini, k2006Fine);
  const Riga u = righe().at("Uno Srl");
  EXPECT_DOUBLE_EQ(u.fisso, 912.5);
  EXPECT_DOUBLE_EQ(u.costo, 140 + 912.5);
  EXPECT_DOUBLE_EQ(u.rendita, 1.05);
  EXPECT_TRUE(stampato().contains("€ 912,50"));
  EXPECT_TRUE(stampato().contains("€ 1.052,50"));
}

// Excluded from a run: clients with STATO 0, a "Fornitore" record type, or another commercial
// type. A client with a NULL fee is still listed.
TEST_F(RenditaClientiTest, EachRunHoldsOnlyItsOwnClientsAndAFailedRunKeepsThePrevious) {
  cliente("Uno Srl", "100");
  cliente("Spento Srl", "100", "Piccole imprese", 0);
  cliente("Fornitore Srl", "100", "Piccole imprese", -1, "Fornitore");
  cliente("Grande Spa", "100", "Grandi imprese");
  cliente("Secondo Snc", "NULL");

  stampa("Piccole imprese", k2006Ini, k2006Fine);
  EXPECT_EQ(nomi(), (QStringList{"Secondo Snc", "Uno Srl"}));
  stampa("Grandi imprese", k2006Ini, k2006Fine);
  EXPECT_EQ(nomi(), QStringList{"Grande Spa"});
  // The report open from the first run shows the second run's rows.
  ASSERT_EQ(previews.previews.size(), 2);
  EXPECT_TRUE(stampato().contains("Grande Spa"));
  EXPECT_FALSE(stampato().contains("Uno Srl"));

  // The failing insert hits the second client of the run, so a row has already been written when
  // the error comes.
  db.refuseWrites("INSERT", "RENDITA_CLIENTI", "disco pieno", "NEW.RAGIONE_SOCIALE='Secondo Snc'");
  // The answer given to the error box the failed run shows.
  boxes.answer(Ui::Answer::Ok);
  stampa("Piccole imprese", k2006Ini, k2006Fine);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_TRUE(boxes.last().text.contains("disco pieno"));
  // After the failure the table still holds the previous run's rows, and no new preview is opened.
  EXPECT_EQ(nomi(), QStringList{"Grande Spa"});
  EXPECT_EQ(previews.previews.size(), 2);
}

// Every desk fills the same work table: another desk's rows landing in it between this desk's
// fill and its print are not this desk's print.
TEST_F(RenditaClientiTest, ThePrintShowsTheRowsOfItsOwnFill) {
  cliente("Uno Srl", "100");
  // After each insert other than its own, another row is added. The condition stops the added row
  // from triggering the rule again.
  db.followWrites("INSERT", "RENDITA_CLIENTI",
                  "INSERT INTO RENDITA_CLIENTI (RAGIONE_SOCIALE,FORFAIT,COSTO,COSTO_FISSO,RENDITA) "
                  "VALUES ('ALTRA POSTAZIONE',99,99,0,1)",
                  "NEW.RAGIONE_SOCIALE <> 'ALTRA POSTAZIONE'");
  stampa("Piccole imprese", k2006Ini, k2006Fine);
  ASSERT_EQ(previews.previews.size(), 1);
  EXPECT_TRUE(stampato().contains("Uno Srl"));
  EXPECT_FALSE(stampato().contains("ALTRA POSTAZIONE"));
  // The table does hold the other desk's row, yet the print leaves it out.
  EXPECT_EQ(nomi(), (QStringList{"ALTRA POSTAZIONE", "Uno Srl"}));
}

// On a server another desk's fill may be committed while this desk's is still open (the file
// lets one desk write at a time): its rows are in the table when this desk would read it back.
TEST_F(RenditaClientiTest, AnotherDeskFillingOnTheServerMeanwhileIsNotPrinted) {
  // Only Postgres lets another connection write while this run's fill is open.
  if (TestDb::engine() != DAL::Engine::Postgres) GTEST_SKIP() << "the file lets one desk write at a time";
  cliente("Uno Srl", "100");
  DAL::Connection &altra = db.anotherDesk();
  bool riempita = false;
  const QRegularExpression clienti("FROM\\s+CLIENTI\\s+WHERE", QRegularExpression::CaseInsensitiveOption);
  // Before the first statement that reads from CLIENTI with a WHERE, the other connection inserts
  // its row once. The riempita flag stops any repeat.
  DAL::PgSession::setBeforeSending([&](const DAL::PgSession::Sending &s) {
    if (riempita || !clienti.match(QString::fromUtf8(s.statement)).hasMatch()) return;
    riempita = true;
    EXPECT_FALSE(altra.exec("INSERT INTO RENDITA_CLIENTI (RAGIONE_SOCIALE,FORFAIT,COSTO,COSTO_FISSO,RENDITA) "
                            "VALUES ('ALTRA POSTAZIONE',99,99,0,1)"));
  });
  stampa("Piccole imprese", k2006Ini, k2006Fine);
  // The hook is cleared right after the run, so later statements in this process are not
  // intercepted.
  DAL::PgSession::setBeforeSending(nullptr);
  EXPECT_TRUE(riempita);
  ASSERT_EQ(previews.previews.size(), 1);
  EXPECT_TRUE(stampato().contains("Uno Srl"));
  EXPECT_FALSE(stampato().contains("ALTRA POSTAZIONE"));
}

// The run reads every client's hours and amounts in one grouped statement: each client's figures
// must be what the per-client statements give, to the cent, with times that round, reports
// outside the period, reports of no client, missing times and amounts.
TEST_F(RenditaClientiTest, GroupedFiguresAreThoseOfEachClient) {
  // A fixed cost with cents exercises rounding of the fixed share.
  db.exec("INSERT INTO COSTI (DESCRIZIONE,COSTO) VALUES ('Affitto',3000.1)");
  const qint32 uno = cliente("Uno Srl", "1000");
  const qint32 due = cliente("Due Spa", "NULL");
  const qint32 fuori = cliente("Fuori Snc", "10");
  const qint32 vuoto = cliente("Vuoto Srl", "10");
  // Times are turned into hours to two decimals: 00:20 gives 0.33, 01:10 gives 1.17 and 00:05
  // gives 0.08.
  ore(uno, QDate(2006, 2, 1), "00:20", 10.1);
  ore(uno, QDate(2006, 2, 2), "00:20", 20.2);
  ore(uno, QDate(2006, 2, 3), "01:10", 0.3);
  ore(uno, QDate(2006, 12, 31), "00:05", 33.33);
  ore(due, QDate(2006, 1, 1), "00:07", 0.7);
  ore(due, QDate(2006, 6, 1), "23:59", 1234.56);
  ore(fuori, QDate(2005, 12, 31), "02:00", 99);
  ore(fuori, QDate(2007, 1, 1), "02:00", 99);
  // A report with no time and no amount, for Due: it must add nothing.
  db.exec("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID) VALUES (" + DAL::SqlDate(QDate(2006, 3, 3)) +
          "," + QString::number(rossi) + "," + QString::number(due) + ")");
  // A report with no client: it belongs to no client's figures.
  db.exec("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,TEMPO_IMPIEGATO,IMPORTO) VALUES (" +
          DAL::SqlDate(QDate(2006, 3, 3)) + "," + QString::number(rossi) + ",'03:00',7)");

  QDate dal = k2006Ini, al = k2006Fine;
  const QHash<qint32, DAL::RicaviOre> grouped = DAL::GetRicaviOreClienti(dal, al);
  const DAL::CostiStudio studio = DAL::GetCostiStudio(dal, al);
  // Amounts are compared in whole cents as well as within 1e-9, because the grouped and per-client
  // sums may add in a different order.
  const auto cents = [](double v) { return qRound64(v * 100); };
  for (const qint32 c : {uno, due, fuori, vuoto}) {
    SCOPED_TRACE(c);
    const std::array<double, 2> single = DAL::GetRicaviOreCliente(c, dal, al);
    // Clients with no report in the period are absent from the hash, so value() gives a default
    // RicaviOre, which must match the per-client figures.
    const DAL::RicaviOre g = grouped.value(c);
    EXPECT_DOUBLE_EQ(g.ore, single[0]);
    EXPECT_EQ(cents(g.importo), cents(single[1]));
    EXPECT_NEAR(g.importo, single[1], 1e-9);
    EXPECT_DOUBLE_EQ(DAL::QuotaCostiFissi(g.ore, dal, al, studio), DAL::CalcolaCostoCliente(c, dal, al));
  }
  EXPECT_DOUBLE_EQ(grouped.value(uno).ore, 1.91);  // 0.33 + 0.33 + 1.17 + 0.08
  // 0.7 + 1234.56 = 1235.26, that is 123526 cents.
  EXPECT_EQ(cents(grouped.value(due).importo), 123526);
  EXPECT_FALSE(grouped.contains(fuori));
  EXPECT_FALSE(grouped.contains(vuoto));

  stampa("Piccole imprese", k2006Ini, k2006Fine);
  const auto r = righe();
  ASSERT_EQ(r.size(), 4u);
  // The stored cost is the reports' amount plus the fixed share, to the cent.
  EXPECT_EQ(cents(r.at("Uno Srl").costo), cents(grouped.value(uno).importo + r.at("Uno Srl").fisso));
  EXPECT_EQ(cents(r.at("Uno Srl").fisso), cents(DAL::CalcolaCostoCliente(uno, dal, al)));
  // With no hours there is no fixed share, so the cost is 0.
  EXPECT_DOUBLE_EQ(r.at("Vuoto Srl").costo, 0);
}

// The page header and the amounts, written as a PDF and read back as text.
TEST_F(RenditaClientiTest, PdfShowsLetterheadHeaderAndAmounts) {
  // The studio's name is expected in the PDF's letterhead.
  db.exec("UPDATE STUDIO SET RAGIONE_SOCIALE='Studio Prova'");
  cliente("Uno Srl", "1200");
  stampa("Piccole imprese", QDate(2024, 1, 1), QDate(2024, 12, 31));
  ASSERT_EQ(previews.previews.size(), 1);
  const QStringList header = texts(previews.previews[0].pages, "IntestazionePagina");
  // Header items are the ones named "IntestazionePagina" on the preview pages.
  for (const char *s : {"Lista Rendita Clienti", "Pagina 1 di 1", "Cliente", "Forfait", "Costo",
                        "Costo Fisso", "% costo/forfait"})
    EXPECT_TRUE(header.contains(QString::fromUtf8(s))) << s;

  QTemporaryDir dir;
  const QString path = dir.filePath("rendita.pdf");
  // Writes the stored print to a temporary PDF and extracts its text. The 2024 fee of 1203.29 with
  // no hours gives 0,00%.
  ASSERT_TRUE(Analyses::stampaRendita().report().writePdf(path));
  const QString text = pdfText(path);
  for (const char *s : {"Studio Prova", "Lista Rendita Clienti", "% costo/forfait", "€ 1.203,29", "0,00%"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
  // Any run of whitespace is accepted between the words of the page counter in the extracted text.
  EXPECT_TRUE(text.contains(QRegularExpression("Pagina\\s+1\\s+di\\s+1"))) << text.toStdString();
}

TEST_F(RenditaClientiTest, MenuEntriesOpenBothWindows) {
  // The current operator is set as "Supervisore" before the menu is used.
  OperatoreCorrente().setItem(QStringLiteral("Supervisore"), true);
  Main *main = Main::instance();
  main->show();
  main->menuItem("RenditaClienti")->trigger();
  auto *w = qobject_cast<Rendita_Clienti *>(WindowRegistry::instance().existing("Rendita_Clienti"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Rendita Clienti");
  // The window opens on the current calendar year, from 1 January to 31 December.
  const int year = Clock::today().year();
  EXPECT_EQ(w->Data_Ini->date(), QDate(year, 1, 1));
  EXPECT_EQ(w->Data_Fine->date(), QDate(year, 12, 31));
  EXPECT_EQ(w->Tipologia_Commerciale->Combo()->count(), 2);

  EXPECT_EQ(main->caption("mnClientiForfait"), "Forfait Clienti");
  main->menuItem("mnClientiForfait")->trigger();
  auto *f = qobject_cast<Clienti_Forfait *>(WindowRegistry::instance().existing("Clienti_Forfait"));
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Inserimento Forfait");
  // SaveRow, reached by name on the freshly opened fee window, is expected to return false.
  EXPECT_FALSE(Ui::CallByName(f, "SaveRow"));
}

}  // namespace
