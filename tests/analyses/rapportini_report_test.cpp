/*
 * Tests the time-report (rapportini) prints per client, per employee, per division, per item and
 * per case. A fixture subclass drives the per-client selector window: it clears both date bounds,
 * sets the given ones, client and billing choice, clicks Search and returns the pages of the
 * preview added. Tests read group headers, details and footers by band name, check billing legends
 * and period limits, and check that several searches in one window each open their own preview.
 * Other tests build reports directly through Analyses::stampe(), write them as PDF and read the
 * text back, to check letterhead, page numbering, totals, long texts printed whole and detail
 * lines sorted by date.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "pdftext.h"
#include "analyses_fixture.h"
#include "demo.h"

namespace {
// Band names as texts() expects them: group bands carry the Command1 prefix, detail lines
// Command2.
const QString kGroupFooter = "Command1_PieDiPagina";
const QString kGroupHeader = "Command1_Intestazione";
const QString kReportFooter = "PieDiPaginaReport";
}  // namespace

class ClientiRapportiniTest : public AnalysesTest {
 protected:
  // Runs the per-client selector and returns the pages of the report it shows.
  Report::PageModel search(int fattura = 2, const QDate &from = {}, const QDate &to = {},
                           qint32 cliente = 0) {
    auto *w = open<SelettoreRapportini>("ClientiRapportini");
    if (!w) return {};
    if (cliente) w->Picker->SetValue(cliente);
    // Both bounds are unchecked before the given ones are set, so a bound left out is not kept
    // from an earlier search in the same window.
    w->Data_Ini->setChecked(false);
    w->Data_Fine->setChecked(false);
    if (from.isValid()) period(w->Data_Ini, from);
    if (to.isValid()) period(w->Data_Fine, to);
    // From the cases below: index 0 prints "Da Fatturare", 1 "Da Non Fatturare", 2 "Tutti"; the
    // default 2 applies no billing restriction.
    w->flFattura[fattura]->setChecked(true);
    const int before = previews.previews.size();
    w->Search->click();
    EXPECT_EQ(previews.previews.size(), before + 1);
    return previews.previews.isEmpty() ? Report::PageModel{} : previews.previews.back().pages;
  }
};

TEST_F(ClientiRapportiniTest, EveryClientWithReportsAndItsTotals) {
  const QDate d(2024, 3, 10);
  // Alfa totals 50 + 30.5 = 80.50, Beta 12, all together 92.50; the Beta report is 40 days earlier
  // but no period is set.
  report(rossi, alfa, d, 50);
  // Not to bill, so its billing column prints "No".
  report(bianchi, alfa, d.addDays(1), 30.5, false);
  report(rossi, beta, d.addDays(-40), 12);

  const Report::PageModel m = search();
  EXPECT_TRUE(m.pages[0].texts().contains("Tutti"));
  // Alfa and Beta, in the database's order; the client without reports is absent.
  ASSERT_EQ(groups(m), 2);
  EXPECT_EQ(texts(m, kGroupHeader, 0).first(), "Alfa Srl");
  EXPECT_EQ(texts(m, kGroupHeader, 1).first(), "Beta Spa");
  EXPECT_FALSE(allTexts(m).contains("Gamma Sas"));
  EXPECT_EQ(texts(m, kGroupFooter, 0), (QStringList{"Totale cliente", "€ 80,50"}));
  EXPECT_EQ(texts(m, kGroupFooter, 1), (QStringList{"Totale cliente", "€ 12,00"}));
  EXPECT_EQ(texts(m, kReportFooter), (QStringList{"Totale Generale", "€ 92,50"}));
  // A detail line: date, item, cost, time, employee, billing.
  EXPECT_TRUE(allTexts(m).contains("10/03/2024"));
  EXPECT_TRUE(allTexts(m).contains("No"));
}

TEST_F(ClientiRapportiniTest, BillingChoiceAndPeriodRestrictTheLinesOnly) {
  // In March alfa has 10 and 20 not to bill (30.00) and 40 to bill (40.00), 70.00 in all; the 29
  // February and 1 April reports fall outside the period.
  report(rossi, alfa, QDate(2024, 3, 1), 10, false);
  report(rossi, alfa, QDate(2024, 3, 31), 20, false);
  report(rossi, alfa, QDate(2024, 3, 15), 40, true);  // to bill
  report(rossi, alfa, QDate(2024, 2, 29), 80, false);
  report(rossi, alfa, QDate(2024, 4, 1), 160, false);
  report(rossi, beta, QDate(2024, 5, 1), 7, false);  // outside the period

  struct Case {
    int fattura;
    const char *legend;
    const char *alfa;
  } cases[] = {{1, "Da Non Fatturare", "€ 30,00"}, {0, "Da Fatturare", "€ 40,00"}, {2, "Tutti", "€ 70,00"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.legend);
    const Report::PageModel m = search(c.fattura, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(m.pages[0].texts().contains(c.legend));
    ASSERT_EQ(groups(m), 2);
    EXPECT_EQ(texts(m, kGroupFooter, 0), (QStringList{"Totale cliente", c.alfa}));
    // Beta prints its name and headings, no lines and a total of 0.
    EXPECT_TRUE(texts(m, kGroupHeader, 1).contains("Beta Spa"));
    EXPECT_TRUE(texts(m, kGroupHeader, 1).contains("Data Prestazione"));
    EXPECT_TRUE(texts(m, "Command2_Dettaglio", 1).isEmpty());
    EXPECT_EQ(texts(m, kGroupFooter, 1), (QStringList{"Totale cliente", "€ 0,00"}));
  }
  // A bound left empty is no bound on the next run either; one client chosen.
  const Report::PageModel all = search(2, {}, {}, alfa);
  ASSERT_EQ(groups(all), 1);
  EXPECT_EQ(texts(all, kReportFooter), (QStringList{"Totale Generale", "€ 310,00"}));
}

// Two searches from one selector must give two previews, each with its own window.
TEST_F(AnalysesTest, EachEmployeeSearchOpensItsOwnReport) {
  report(rossi, alfa, QDate(2024, 3, 1), 10);
  report(bianchi, beta, QDate(2024, 3, 2), 20, false);
  auto *w = open<SelettoreRapportini>("ListaRapportiniDipendente");
  ASSERT_TRUE(w);
  w->Picker->SetValue(bianchi);
  w->Search->click();
  // Zero drops the employee choice; with "to bill", only rossi's 10 report is listed, bianchi's 20
  // is not to bill, yet Bianchi still forms a group.
  w->Picker->SetValue(0);
  w->flFattura[0]->setChecked(true);
  w->Search->click();
  ASSERT_EQ(previews.previews.size(), 2);
  EXPECT_TRUE(previews.previews[0].window && previews.previews[1].window);
  const Report::PageModel &first = previews.previews[0].pages;
  EXPECT_EQ(groups(first), 1);
  EXPECT_TRUE(texts(first, kGroupHeader, 0).contains("Bianchi"));
  EXPECT_EQ(texts(first, kGroupFooter, 0), (QStringList{"Totale Dipendente", "€ 20,00"}));
  const Report::PageModel &second = previews.previews[1].pages;
  EXPECT_TRUE(second.pages[0].texts().contains("Da Fatturare"));
  EXPECT_EQ(groups(second), 2);  // Bianchi still listed, without lines
  EXPECT_EQ(texts(second, kReportFooter), (QStringList{"Totale Generale", "€ 10,00"}));
}

TEST_F(AnalysesTest, DivisionAndItemListsGroupTheirReports) {
  report(rossi, alfa, QDate(2024, 3, 1), 10);
  report(bianchi, beta, QDate(2024, 3, 2), 20, true, bilancio);
  report(bianchi, alfa, QDate(2024, 3, 3), 5);
  insert("INSERT INTO DIVISION (DESCRIZIONE) VALUES ('Legale')");  // a division without reports

  auto *div = open<SelettoreRapportini>("RapportiniDivisione");
  ASSERT_TRUE(div);
  // The division selector has no billing choice.
  EXPECT_EQ(div->flFattura[0], nullptr);
  div->Picker->SetValue(paghe);
  div->Search->click();
  ASSERT_EQ(previews.previews.size(), 1);
  const Report::PageModel m = previews.previews[0].pages;
  ASSERT_EQ(groups(m), 1);
  // The two expected lines, 20 and 5, are bianchi's reports; rossi's 10 is not listed.
  EXPECT_EQ(texts(m, "Command2_Dettaglio").filter("€"), (QStringList{"€ 20,00", "€ 5,00"}));
  EXPECT_EQ(texts(m, kReportFooter), QStringList{"€ 25,00"});

  auto *voci = open<SelettoreRapportini>("ListaCategoriePrestazione");
  ASSERT_TRUE(voci);
  voci->Search->click();
  ASSERT_EQ(previews.previews.size(), 2);
  const Report::PageModel v = previews.previews[1].pages;
  ASSERT_EQ(groups(v), 2);
  // Grouped by item: the two default-item reports make 10 + 5 = 15, the bilancio report 20.
  EXPECT_EQ(texts(v, kGroupFooter, 0) + texts(v, kGroupFooter, 1), (QStringList{"€ 15,00", "€ 20,00"}));
}

// The per-client report of the demo office, written as a PDF and read back as text.
TEST_F(AnalysesTest, DemoOfficePerClientPdfShowsLetterheadPagesAndTotals) {
  Schema::addDemoOffice(db.db(), QStringLiteral("demo"));
  Analyses::dteRapportiniClienti &dte = Analyses::stampe().clienti;
  dte.ApplyFilter();
  Analyses::RapportiniClienti &r = Analyses::stampe().rapportiniClienti();
  r.Refresh();
  // The expected total uses the same inner joins on employee and client, so a report without
  // either counts in neither sum.
  const double total = db.scalar(
                             "SELECT SUM(R.IMPORTO) FROM (RAPPORTINI R INNER JOIN EMPLOYEE E ON "
                             "R.EMPLOYEE_ID=E.EMPLOYEE_ID) INNER JOIN CLIENTI C ON R.CLIENTI_ID=C.CLIENTI_ID")
                           .toDouble();
  QTemporaryDir dir;
  const QString path = dir.filePath("clienti.pdf");
  ASSERT_TRUE(r.writePdf(path));
  const QString text = pdfText(path);
  const int pages = r.layout().pageCount();
  EXPECT_TRUE(text.contains("Studio Associato Rossi & Bianchi")) << text.left(400).toStdString();
  // The page count comes from the same layout; \s+ lets the extracted text space "Pagina 1 di N"
  // in any way.
  EXPECT_TRUE(text.contains(QRegularExpression(QString("Pagina\\s+1\\s+di\\s+%1").arg(pages))))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Totale cliente"));
  EXPECT_TRUE(text.contains("Totale Generale"));
  // The total is formatted with the same function the report uses, so both strings agree on
  // currency sign and decimal comma.
  EXPECT_TRUE(text.contains(Report::Format::money(total))) << Report::Format::money(total).toStdString();
}

TEST_F(AnalysesTest, ReportFromAnSqlTextPrintsItsRows) {
  report(rossi, alfa, QDate(2024, 3, 1), 10);
  Analyses::rptClientiRapportini r;
  // The column aliases become the printed headings, as "Verificato Da" shows; the LEFT JOIN keeps
  // reports with no verifier.
  r.ReportSource(
      "SELECT C.RAGIONE_SOCIALE AS Cliente, R.DATA_CREAZIONE AS Data, E.COGNOME AS Dipendente, "
      "V.DESCRIZIONE AS Prestazione, R.TEMPO_IMPIEGATO AS [Tempo Imp], R.IMPORTO AS Importo, "
      "V2.COGNOME AS [Verificato Da] FROM (((RAPPORTINI R INNER JOIN CLIENTI C ON R.CLIENTI_ID=C.CLIENTI_ID) "
      "INNER JOIN EMPLOYEE E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID) INNER JOIN RAPPORTINI_VOCI V ON "
      "R.RAPPORTINI_VOCI_ID=V.RAPPORTINI_VOCI_ID) LEFT JOIN EMPLOYEE V2 ON R.VERIFICATO_DA=V2.EMPLOYEE_ID");
  const QStringList t = r.layout().pages[0].texts();
  for (const char *s : {"Alfa Srl", "Verificato Da", "01/03/2024", "Rossi", "Consulenza", "€ 10,00"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
}

// What a page shows of each text: the lines painted, joined, not the text behind them.
static QStringList printed(const Report::PageModel &m) {
  QStringList out;
  for (const Report::Page &p : m.pages)
    for (const Report::PlacedItem &it : p.items)
      if (it.kind == Report::PlacedItem::Kind::Text) out << it.lines.join(QLatin1Char(' '));
  return out;
}

// Descriptions and names longer than their column print whole in every time-report print, and
// each group lists its reports by date, whatever the order they were entered in.
TEST_F(AnalysesTest, TimeReportPrintsShowLongTextsWholeAndTheirReportsByDate) {
  const QString descrizione = "Tenuta contabilità semplificata";
  const QString nome = "Gelateria Il Cono Dorato di Bianchi Snc";
  // Values are concatenated into the SQL; none of them contains a quote.
  const qint32 voce = insert(
      "INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,IMPORTO,TIPO) VALUES ('" + descrizione + "',60,'Prestazione')");
  const qint32 gelateria =
      insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('" + nome + "','Cliente')");
  const qint32 pratica = insert(
      "INSERT INTO PRATICHE (NOME,CLIENTI_ID,STATO) VALUES ('Dichiarazione dei redditi della gelateria'," +
      QString::number(gelateria) + ",'Aperta')");
  // The case's report is entered first but comes last by date; another comes first by date.
  report(rossi, gelateria, QDate(2024, 3, 20), 30, true, voce, QString::number(pratica));
  report(rossi, gelateria, QDate(2024, 3, 5), 10, true, voce);
  report(rossi, gelateria, QDate(2024, 3, 12), 20, true, voce, QString::number(pratica));

  Analyses::Stampe &s = Analyses::stampe();
  struct Case {
    const char *name;
    // Each prepare sets one filter, applies it, refreshes the report and returns it for layout and
    // PDF.
    std::function<Report::BandedReport &()> prepare;
    bool showsClient;
  } cases[] = {
      {"per cliente",
       [&]() -> Report::BandedReport & {
         s.clienti.Clienti_Id = gelateria;
         s.clienti.ApplyFilter();
         s.rapportiniClienti().Refresh();
         return s.rapportiniClienti();
       },
       true},
      {"per dipendente",
       [&]() -> Report::BandedReport & {
         s.dipendenti.Employee_Id = rossi;
         s.dipendenti.ApplyFilter();
         Analyses::Rapportini_employee &r = s.nuovoRapportiniEmployee();
         r.Refresh();
         return r;
       },
       true},
      {"per divisione",
       [&]() -> Report::BandedReport & {
         s.divisioni.Division_Id = contabilita;
         s.divisioni.ApplyFilter();
         s.rapportiniDivisioni().Refresh();
         return s.rapportiniDivisioni();
       },
       true},
      {"per pratica",
       [&]() -> Report::BandedReport & {
         s.praticheRapportini.Pratiche_Id = pratica;
         s.praticheRapportini.ApplyFilter();
         s.dtrPraticheRapportini().Refresh();
         return s.dtrPraticheRapportini();
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Report::BandedReport &r = c.prepare();
    const Report::PageModel m = r.layout();
    const QStringList shown = printed(m);
    EXPECT_TRUE(shown.contains(descrizione)) << shown.join(" | ").toStdString();
    if (c.showsClient) EXPECT_TRUE(shown.contains(nome)) << shown.join(" | ").toStdString();
    QStringList dates;
    // Only dates of March 2024 end so; since month and year match, text order is date order, e.g.
    // "05/03/2024" < "12/03/2024" < "20/03/2024".
    for (const QString &t : shown)
      if (t.endsWith("/03/2024")) dates << t;
    QStringList sorted = dates;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(dates, sorted);
    // At least two, since the per-case print has only the 12 and 20 March reports; the others have
    // all three.
    EXPECT_GE(dates.size(), 2);

    // Read back from the PDF as a reader gets it.
    QTemporaryDir dir;
    const QString path = dir.filePath("stampa.pdf");
    ASSERT_TRUE(r.writePdf(path));
    // The PDF writes "fi" as one ligature: compared as a reader reads it.
    const QString text = pdfText(path).normalized(QString::NormalizationForm_KC).simplified();
    EXPECT_TRUE(text.contains("contabilità") && text.contains("semplificata")) << text.toStdString();
  }
}
