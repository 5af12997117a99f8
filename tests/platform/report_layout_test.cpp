/*
 * Tests build BandedReport definitions over small recordsets or master-detail ReportData, call
 * layout(), and inspect the placed items of the resulting PageModel page by page. They cover
 * pagination, the page-number placeholders, grouping with per-group and report sums, page breaks
 * after group footers, fields that grow with their text, before-place hooks, visibility flags and
 * definition errors. Helpers build the data and two report definitions. dump and itemOfRow read
 * the layout back. Each report gets setData before layout(), and one test calls layout() twice to
 * show that it gives the same result both times.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <memory>

#include "report/report.h"

using namespace Report;

namespace {

// Used to find where the page footer starts: the height minus the bottom margin minus the footer
// height.
constexpr int kA4Height = 16838;
// Used as both the top and the bottom page margin.
constexpr int kMargin = 567;

// Builds a Recordset with one FieldKind::Unknown per column name, so the tests need not state
// column kinds.
DAL::Recordset table(const QStringList &names, const QVector<QVector<QVariant>> &rows) {
  return DAL::Recordset(names, QVector<DAL::FieldKind>(names.size(), DAL::FieldKind::Unknown), rows);
}

// Row i is titled "Attività i+1" and dated i days after 1 Jan 2024; its status is "Pianificata"
// for even i and "Eseguita" for odd i.
DAL::Recordset activities(int count) {
  QVector<QVector<QVariant>> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({QStringLiteral("Attività %1").arg(i + 1), QDate(2024, 1, 1).addDays(i),
                    i % 2 ? QStringLiteral("Eseguita") : QStringLiteral("Pianificata")});
  return table({"TITOLO", "DATA_PIANIFICATA", "STATO"}, rows);
}

// The activity list: letterhead, a page header with the page numbers, one 405-twip line per row.
std::unique_ptr<BandedReport> activityList(const DAL::Recordset &rows) {
  auto r = std::make_unique<BandedReport>("Stampa lista attività");
  // The chained assignment sets both margins to kMargin.
  r->page().topMargin = r->page().bottomMargin = kMargin;
  // The letterhead is 615 high and the tests expect it only on the first page. Its label is named
  // so it can be found and changed.
  r->reportHeader("DatiStudio", 615).label(0, 0, 6795, "Studio", 570).setName("lblStudio");
  // The %p and %P in the label below become the page number and the page count.
  auto &ph = r->pageHeader("Section2", 720);
  ph.box(0, 0, 10998, 680, QColor(0xE0E0E0));
  ph.label(0, 0, 6803, "Lista Attivita pagina %p di %P").setName("lblPagina");
  ph.label(0, 340, 2494, "Titolo");
  // Each data row takes one 405-high detail band.
  auto &d = r->detail("Section1", 405);
  d.field("TITOLO", 0, 0, 2494);
  d.field("DATA_PIANIFICATA", 4649, 0, 1710);
  d.field("STATO", 8844, 0, 2154);
  // The page footer takes 360 at the bottom of every page, and it bounds how many rows fit.
  r->pageFooter("Section3", 360);
  r->reportFooter("Section5", 360);
  // Data is set last; layout() reads the rows from it.
  r->setData(rows);
  return r;
}

// Everything placed, as text, to compare two layouts.
QString dump(const PageModel &m) {
  // Writes one line per placed item with its page index, rectangle and text, so two layouts are
  // equal exactly when their dumps are.
  QString out;
  for (int p = 0; p < m.pageCount(); ++p)
    for (const PlacedItem &it : m.pages[p].items)
      out += QStringLiteral("%1|%2,%3,%4,%5|%6\n")
                 .arg(p)
                 .arg(it.rect.x())
                 .arg(it.rect.y())
                 .arg(it.rect.width())
                 .arg(it.rect.height())
                 .arg(it.text);
  return out;
}

// Returns the first item on the page with that data row and that name, ignoring letter case, or
// nullptr. Several callers dereference the result without a check.
const PlacedItem *itemOfRow(const Page &page, int row, const QString &name) {
  for (const PlacedItem &it : page.items)
    if (it.row == row && it.name.compare(name, Qt::CaseInsensitive) == 0) return &it;
  return nullptr;
}

// Page 1 body starts at 567+615+720 = 1902 and must end by 16838-567-360 = 15911, and 14009/405
// leaves room for 34 rows. Later pages start at 1287 and fit 14624/405, so 36 rows. That gives 60
// rows as 34+26 and 100 rows as 34+36+30.
TEST(ReportLayout, FlatListPaginatesTheSameWayWithPageNumbersAndLetterheadOnce) {
  // Page 1 starts below the margin, letterhead and page header (567 + 615 + 720); the page
  // footer keeps 360 free above the bottom margin, so 34 lines of 405 fit; later pages have no
  // letterhead and take 36.
  struct Case {
    int rows;
    QVector<int> perPage;
  } cases[] = {{60, {34, 26}}, {100, {34, 36, 30}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows);
    auto r = activityList(activities(c.rows));
    const PageModel m = r->layout();
    ASSERT_EQ(m.pageCount(), c.perPage.size());
    // Laying out the same report a second time must place the same items in the same places.
    EXPECT_EQ(dump(m), dump(r->layout()));

    int next = 0;
    for (int p = 0; p < m.pageCount(); ++p) {
      const Page &page = m.pages[p];
      const PlacedItem *title = page.find("lblPagina");
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->text, QStringLiteral("Lista Attivita pagina %1 di %2").arg(p + 1).arg(m.pageCount()));
      // The letterhead appears only on the first page.
      EXPECT_EQ(page.find("lblStudio") != nullptr, p == 0);

      const QVector<int> rows = page.rows();
      ASSERT_EQ(rows.size(), c.perPage[p]);
      // Rows run on across pages with none skipped or repeated.
      for (int row : rows) EXPECT_EQ(row, next++);
      const PlacedItem *first = itemOfRow(page, rows.front(), "TITOLO");
      // Each page's first row sits right under the page header, with the letterhead included only
      // on page 1.
      EXPECT_EQ(first->rect.top(), kMargin + (p == 0 ? 615 : 0) + 720);
      EXPECT_EQ(first->text, QStringLiteral("Attività %1").arg(rows.front() + 1));
    }
    EXPECT_EQ(next, c.rows);
    // A date column prints in the default dd/MM/yyyy form.
    EXPECT_EQ(itemOfRow(m.pages[0], 0, "DATA_PIANIFICATA")->text, "01/01/2024");
  }
}

// With no rows there is still one page, with its header, its headings and "1 di 1".
TEST(ReportLayout, EmptyResultPrintsOnePageWithHeadings) {
  auto r = activityList(table({"TITOLO", "DATA_PIANIFICATA", "STATO"}, {}));
  const PageModel m = r->layout();
  ASSERT_EQ(m.pageCount(), 1);
  EXPECT_TRUE(m.pages[0].rows().isEmpty());
  EXPECT_EQ(m.pages[0].find("lblPagina")->text, "Lista Attivita pagina 1 di 1");
  EXPECT_TRUE(m.pages[0].texts().contains("Titolo"));
}

// Masters keyed 5, 'X', 7 and 9; children keyed '5', 'X', 9, 5.0, 99 (no master) and 'x',
// interleaved as a database could return them.
ReportData clientsWithReports() {
  // The relation is given as "clienti_id"/"CLIENTE" against columns "CLIENTI_ID"/"Cliente", so
  // columns are looked up ignoring case. Matching crosses types and case: "5" and 5.0 relate to 5,
  // "x" relates to "X", and 99 relates to no master.
  const DAL::Recordset master =
      table({"CLIENTI_ID", "RAGIONE_SOCIALE"},
            {{5, "Rossi"}, {QStringLiteral("X"), "Bianchi"}, {7, "Verdi"}, {9, "Neri"}});
  const DAL::Recordset child =
      table({"Cliente", "DESCRIZIONE", "IMPORTO"}, {{QStringLiteral("5"), "a", 10.5},
                                                    {QStringLiteral("X"), "b", 1.25},
                                                    {9, "c", 100.0},
                                                    {5.0, "d", 2.25},
                                                    {99, "orfano", 1000.0},
                                                    {QStringLiteral("x"), "e", 0.5}});
  return ReportData(master, child, "clienti_id", "CLIENTE");
}

std::unique_ptr<BandedReport> clientsReport(const ReportData &data) {
  // A group header per master, a detail band per related child, and a group footer summing IMPORTO
  // for that master. The report footer sums over the whole report and formats the total with a
  // pattern string.
  auto r = std::make_unique<BandedReport>("Lista rapportini per cliente");
  r->pageHeader("IntestazionePagina", 600).label(7170, 0, 2000, "Pagina %p di %P");
  r->groupHeader("Command1_Intestazione", 400).field("RAGIONE_SOCIALE", 90, 0, 3480);
  auto &d = r->detail("Command2_Dettaglio", 300);
  d.field("DESCRIZIONE", 1695, 0, 2280);
  // Format::money is passed as the field's formatter function.
  d.field("IMPORTO", 3975, 0, 2265).setAlign(Align::Right).setFormat(Format::money);
  // setFromMaster makes this detail field read RAGIONE_SOCIALE from the related master row. It is
  // named "Cliente" so the test can find it.
  d.field("RAGIONE_SOCIALE", 7000, 0, 2000).setName("Cliente").setFromMaster();
  auto &gf = r->groupFooter("Command1_PièDiPagina", 400);
  gf.label(2265, 0, 1600, "Totale cliente");
  gf.sum("IMPORTO", 3975, 0, 2265).setName("Somma").setFormat(Format::money);
  r->pageFooter("PièDiPaginaPagina", 420);
  r->reportFooter("PièDiPaginaReport", 885)
      .sum("IMPORTO", 3960, 0, 2265, SumOver::Report)
      .setName("Totale")
      .setFormat("\"€\" #.##0,00");
  r->setData(data);
  return r;
}

TEST(ReportLayout, MasterDetailPrintsEachMasterWithItsChildrenAndSums) {
  const ReportData data = clientsWithReports();
  // groupRows holds indices into the child recordset, in child order; a master with no children
  // (7) gets an empty list.
  ASSERT_EQ(data.groupCount(), 4);
  EXPECT_EQ(data.groupRows(0), QVector<int>({0, 3}));  // 5 relates '5' and 5.0, in their order
  EXPECT_EQ(data.groupRows(1), QVector<int>({1, 5}));  // 'X' relates 'x'
  EXPECT_TRUE(data.groupRows(2).isEmpty());
  EXPECT_EQ(data.groupRows(3), QVector<int>({2}));

  auto r = clientsReport(data);
  const PageModel m = r->layout();
  ASSERT_EQ(m.pageCount(), 1);

  // The printed sequence: header, children, footer for every master, in database order.
  QStringList seq;
  for (const PlacedItem &it : m.pages[0].items) {
    if (it.sectionKind == SectionKind::GroupHeader) seq << "H:" + it.text;
    if (it.sectionKind == SectionKind::Detail && it.name == "DESCRIZIONE") seq << "D:" + it.text;
    if (it.name == "Somma") seq << "F:" + it.text;
  }
  // Rossi 10.5+2.25 = 12.75, Bianchi 1.25+0.5 = 1.75, Verdi has no children and so 0,00, and Neri
  // 100. The groups print in master order.
  EXPECT_EQ(seq, QStringList({"H:Rossi", "D:a", "D:d", "F:€ 12,75", "H:Bianchi", "D:b", "D:e", "F:€ 1,75",
                              "H:Verdi", "F:€ 0,00", "H:Neri", "D:c", "F:€ 100,00"}));
  // The report's total is the sum of every detail printed: the orphan child is not among them.
  EXPECT_EQ(m.pages[0].find("Totale")->text, "€ 114,50");
  // A detail field may read its master's row.
  EXPECT_EQ(itemOfRow(m.pages[0], 3, "Cliente")->text, "Rossi");
}

TEST(ReportLayout, MissingRelationColumnIsAnError) {
  // The child has no "NOPE" column, so the constructor throws.
  EXPECT_THROW(ReportData(table({"A"}, {}), table({"B"}, {}), "A", "NOPE"), ReportError);
}

// A group footer with setPageBreakAfter puts each of the three masters on its own page. The report
// footer total is 1+2+3+4+5 = 15, which has no format and prints as "15" on the last page.
TEST(ReportLayout, PageBreakAfterGroupFooterStartsEachMasterOnANewPage) {
  const DAL::Recordset master = table({"ID", "NOME"}, {{1, "Uno"}, {2, "Due"}, {3, "Tre"}});
  const DAL::Recordset child = table({"ID", "IMPORTO"}, {{1, 1.0}, {1, 2.0}, {2, 3.0}, {3, 4.0}, {3, 5.0}});
  auto r = std::make_unique<BandedReport>("Scadenze per cliente");
  r->pageHeader("Intestazione", 600).label(0, 0, 2000, "Pagina %p di %P").setName("lblPagina");
  r->groupHeader("TestaCliente", 400).field("NOME", 0, 0, 3000);
  r->detail("Dettaglio", 300).field("IMPORTO", 0, 0, 2000);
  r->groupFooter("PieCliente", 300).setPageBreakAfter().sum("IMPORTO", 0, 0, 2000);
  r->reportFooter("Fine", 360).sum("IMPORTO", 0, 0, 2000, SumOver::Report).setName("Totale");
  r->setData(ReportData(master, child, "ID", "ID"));

  const PageModel m = r->layout();
  ASSERT_EQ(m.pageCount(), 3);
  const char *names[] = {"Uno", "Due", "Tre"};
  for (int p = 0; p < 3; ++p) {
    QStringList headers;
    for (const PlacedItem &it : m.pages[p].items)
      if (it.sectionKind == SectionKind::GroupHeader) headers << it.text;
    EXPECT_EQ(headers, QStringList({names[p]}));
    EXPECT_EQ(m.pages[p].find("lblPagina")->text, QStringLiteral("Pagina %1 di 3").arg(p + 1));
  }
  // The report footer follows the last group on its page.
  EXPECT_EQ(m.pages[2].find("Totale")->text, "15");
}

QString longNote() {
  // Repeats "parola " until the text reaches 600 characters, then cuts it to exactly 600 and trims
  // the trailing blank.
  QString s;
  while (s.size() < 600) s += QStringLiteral("parola ");
  return s.left(600).trimmed();
}

// Rows with i % 3 == 1 carry the long note and the others carry "breve". The test checks that a
// growing NOTE field pushes down the field below it but not the field beside it, and that no row
// is split over two pages.
TEST(ReportLayout, CanGrowTextPushesDownAndMovesWholeRowsToTheNextPage) {
  QVector<QVector<QVariant>> rows;
  for (int i = 0; i < 30; ++i)
    rows.push_back({QStringLiteral("Riga %1").arg(i), i % 3 == 1 ? longNote() : "breve", "Ok"});
  auto r = std::make_unique<BandedReport>("Note");
  r->page().topMargin = r->page().bottomMargin = kMargin;
  r->pageHeader("Testa", 300).label(0, 0, 2000, "Pagina %p");
  auto &d = r->detail("Dettaglio", 405);
  d.field("NOTE", 0, 0, 3000).setCanGrow();
  // TITOLO starts 200 down with a height of 200, so it lies under the note.
  d.field("TITOLO", 0, 200, 2000, 200);  // below the note: pushed down by its growth
  d.field("STATO", 4000, 0, 2000);       // beside it: stays
  r->pageFooter("Piede", 360);
  r->setData(table({"TITOLO", "NOTE", "STATO"}, rows));

  const PageModel m = r->layout();
  ASSERT_GT(m.pageCount(), 1);
  // 567+300 = 867.
  const int bodyTop = kMargin + 300;
  // 16838-567-360 = 15911.
  const int bodyBottom = kA4Height - kMargin - 360;

  QHash<int, int> pageOf;
  QHash<int, int> topOf;
  int longHeight = 0;
  for (int p = 0; p < m.pageCount(); ++p) {
    const Page &page = m.pages[p];
    for (const PlacedItem &it : page.items) {
      // Items with a negative row are not tied to a data row and are skipped.
      if (it.row < 0) continue;
      // value(row, p) defaults to the current page, so the first time a row is seen the check
      // passes, and any later item of that row on another page fails it.
      EXPECT_EQ(pageOf.value(it.row, p), p) << "row " << it.row << " split across pages";
      pageOf[it.row] = p;
      EXPECT_GE(it.rect.top(), bodyTop);
      EXPECT_LE(it.rect.top() + it.rect.height(), bodyBottom);
    }
    for (int row : page.rows()) {
      const PlacedItem *note = itemOfRow(page, row, "NOTE");
      const PlacedItem *titolo = itemOfRow(page, row, "TITOLO");
      const PlacedItem *stato = itemOfRow(page, row, "STATO");
      topOf[row] = note->rect.top();
      EXPECT_EQ(stato->rect.top(), note->rect.top());
      // The field below the note starts at or under the note's grown bottom.
      EXPECT_GE(titolo->rect.top(), note->rect.top() + note->rect.height());
      if (row % 3 == 1) {
        EXPECT_GT(note->lines.size(), 3);
        // The wrapped lines, joined and simplified, equal the note, so no word is lost.
        EXPECT_EQ(note->lines.join(' ').simplified(), longNote().simplified());
      }
    }
  }
  // Each row starts where the one before ended; the height of a long row follows from that.
  for (int row = 1; row < 30; ++row) {
    if (pageOf[row] != pageOf[row - 1]) continue;
    const int height = topOf[row] - topOf[row - 1];
    if ((row - 1) % 3 == 1) {
      EXPECT_GT(height, 405 + 1000);
      // Every long row holds the same text, so one measured height stands for all of them.
      longHeight = height;
    } else {
      EXPECT_EQ(height, 405);
    }
  }
  ASSERT_GT(longHeight, 0);
  // A row starts a new page only because it did not fit below the previous one.
  for (int row = 1; row < 30; ++row) {
    if (pageOf[row] == pageOf[row - 1]) continue;
    EXPECT_EQ(topOf[row], bodyTop);
    const int prevEnd = topOf[row - 1] + ((row - 1) % 3 == 1 ? longHeight : 405);
    const int need = row % 3 == 1 ? longHeight : 405;
    EXPECT_GT(prevEnd + need, bodyBottom) << "row " << row;
  }
}

TEST(ReportLayout, HookSeesPageCountAndTheLastDetailPage) {
  // 50 rows give 34 on the first page and 16 on the second.
  auto r = activityList(activities(50));  // two pages
  auto &pf = r->section("Section3");
  pf.label(0, 0, 3000, "").setName("lblPagine");
  pf.label(5000, 0, 2000, "Continua").setName("lblcont");
  pf.label(8000, 0, 2000, "").setName("lblTotNetto");
  // The hook runs before each page footer is placed. It may change a named item's text or
  // visibility and can read the page number, the page count and whether the page holds the last
  // detail row.
  pf.setBeforePlace([](SectionEvent &e) {
    e.setText("lblPagine", QStringLiteral("%1/%2").arg(e.page()).arg(e.pageCount()));
    e.setVisible("lblcont", !e.lastDetailOnPage());
    if (e.lastDetailOnPage()) e.setText("lblTotNetto", Format::money(1234.5));
  });
  const PageModel m = r->layout();
  ASSERT_EQ(m.pageCount(), 2);
  EXPECT_EQ(m.pages[0].find("lblPagine")->text, "1/2");
  EXPECT_EQ(m.pages[1].find("lblPagine")->text, "2/2");
  EXPECT_NE(m.pages[0].find("lblcont"), nullptr);
  EXPECT_EQ(m.pages[0].find("lblTotNetto")->text, "");
  EXPECT_EQ(m.pages[1].find("lblcont"), nullptr);
  EXPECT_EQ(m.pages[1].find("lblTotNetto")->text, "€ 1.234,50");
  // The page footer sits at the bottom of every page, whatever the page holds.
  for (const Page &p : m.pages) EXPECT_EQ(p.find("lblPagine")->rect.top(), kA4Height - kMargin - 360);
}

TEST(ReportLayout, HooksAndFlagsChangeWhatPrints) {
  auto r = activityList(activities(6));
  // The label is found by "LBLSTUDIO" though it is named "lblStudio".
  r->label("LBLSTUDIO").setText("Studio Rossi");  // named labels: letter case ignored
  // Cancelling in the detail hook drops the odd rows marked "Eseguita", so rows 0, 2 and 4 remain.
  // value() finds "titolo" ignoring case, and setText replaces the printed text of that row only.
  r->section("Section1").setBeforePlace([](SectionEvent &e) {
    if (e.value("STATO").toString() == "Eseguita") e.cancel();
    e.setText("TITOLO", e.value("titolo").toString().toUpper());
  });
  // A hidden item is not placed at all, so find returns nullptr.
  r->section("Section2").item("lblPagina").setVisible(false);
  r->section("Section5").setVisible(false);
  // The section was hidden before this label was added, and the label still does not print.
  r->section("Section5").label(0, 0, 1000, "Fine").setName("lblFine");
  const PageModel m = r->layout();
  ASSERT_EQ(m.pageCount(), 1);
  EXPECT_EQ(m.pages[0].rows(), QVector<int>({0, 2, 4}));
  EXPECT_EQ(itemOfRow(m.pages[0], 2, "TITOLO")->text, "ATTIVITÀ 3");
  EXPECT_EQ(m.pages[0].find("lblStudio")->text, "Studio Rossi");
  EXPECT_EQ(m.pages[0].find("lblPagina"), nullptr);
  EXPECT_EQ(m.pages[0].find("lblFine"), nullptr);
  // Cancelled rows take no room.
  EXPECT_EQ(itemOfRow(m.pages[0], 2, "TITOLO")->rect.top() - itemOfRow(m.pages[0], 0, "TITOLO")->rect.top(),
            405);
}

TEST(ReportLayout, DefinitionMistakesAreReported) {
  auto r = activityList(activities(3));
  // A second detail section, an unknown section and an unknown item each throw as soon as they are
  // asked for.
  EXPECT_THROW(r->detail("Altro", 100), ReportError);
  EXPECT_THROW(r->section("Nessuna"), ReportError);
  EXPECT_THROW(r->item("Section1", "Nessuno"), ReportError);
  // A field missing from the data is accepted here and reported only by layout(), whose message
  // names the field.
  r->section("Section1").field("CAMPO_ASSENTE", 0, 0, 1000);
  try {
    r->layout();
    FAIL() << "a missing field must be reported";
  } catch (const ReportError &e) {
    EXPECT_TRUE(e.message().contains("CAMPO_ASSENTE"));
  }
}

}  // namespace

// A word wider than its field is never dropped silently: a growing field breaks it across
// lines, a fixed one prints what fits on its line and ends it with a visible "…".
TEST(ReportLayout, AWordWiderThanItsFieldIsBrokenInAGrowingFieldAndShortenedVisiblyInAFixedOne) {
  // A 60-letter word, too wide for the 2000-wide field.
  const QString parola = QString(60, QLatin1Char('x'));
  const QString testo = QStringLiteral("Lungo ") + parola;
  for (bool cresce : {true, false}) {
    SCOPED_TRACE(cresce ? "growing" : "fixed");
    BandedReport r("Parole lunghe");
    auto &d = r.detail("Dettaglio", 300);
    d.field("NOTE", 0, 0, 2000, 225).setName("Note").setCanGrow(cresce);
    r.setData(table({"NOTE"}, {{testo}}));
    const PageModel m = r.layout();
    const PlacedItem *it = itemOfRow(m.pages.value(0), 0, "Note");
    ASSERT_TRUE(it);
    if (cresce) {
      // The lines are joined with no separator and the blanks are removed, so the comparison shows
      // that every character survives, even where the long word is broken.
      const QString stampato = it->lines.join(QString());
      EXPECT_EQ(QString(stampato).remove(QLatin1Char(' ')), QString(testo).remove(QLatin1Char(' ')))
          << it->lines.join("|").toStdString();
      EXPECT_GT(it->lines.size(), 2);
      // "Lungo" stands alone on the first line, since the long word does not fit after it.
      EXPECT_EQ(it->lines.first(), "Lungo");
    } else {
      ASSERT_EQ(it->lines.size(), 1);
      // The fixed field keeps one line: it starts with what fits of the text and ends with U+2026
      // "…".
      EXPECT_TRUE(it->lines[0].startsWith("Lungo x")) << it->lines[0].toStdString();
      EXPECT_TRUE(it->lines[0].endsWith(QChar(0x2026))) << it->lines[0].toStdString();
      EXPECT_LT(it->lines[0].size(), testo.size());
    }
  }
}

// A text longer than its field prints whole when the field grows; a fixed field shows what
// fits and ends its last line with "…", so "Tenuta contabilità semplificata" never prints as a
// bare "Tenuta contabilità".
TEST(ReportLayout, ATextThatDoesNotFitGrowsOrEndsInAnEllipsisNeverCutSilently) {
  const QString testo = QStringLiteral("Tenuta contabilità semplificata");
  struct Case {
    const char *name;
    bool grows;
    int height;
  } cases[] = {{"growing", true, 225}, {"fixed one line", false, 225}, {"fixed two lines", false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BandedReport r("Descrizioni");
    auto &d = r.detail("Dettaglio", 300);
    auto &f = d.field("DESCRIZIONE", 0, 0, 1500, c.height).setName("Descrizione").setCanGrow(c.grows);
    // Room for two lines of a text that needs three.
    if (c.height == 0) f.setHeight(440);
    const QString lungo = c.height == 0 ? testo + QStringLiteral(" ordinaria trimestrale") : testo;
    r.setData(table({"DESCRIZIONE"}, {{lungo}}));
    const PageModel m = r.layout();
    const PlacedItem *it = itemOfRow(m.pages.value(0), 0, "Descrizione");
    ASSERT_TRUE(it);
    // Lines joined with blanks, so a text that grows fully reads back exactly as given.
    const QString stampato = it->lines.join(' ');
    if (c.grows) {
      EXPECT_EQ(stampato, lungo);
      EXPECT_GT(it->lines.size(), 1);
    } else {
      EXPECT_NE(stampato, lungo);
      EXPECT_TRUE(stampato.endsWith(QChar(0x2026))) << it->lines.join("|").toStdString();
      // What shows is the text's own beginning.
      EXPECT_TRUE(lungo.startsWith(QString(stampato).chopped(1).trimmed())) << stampato.toStdString();
    }
  }
}
