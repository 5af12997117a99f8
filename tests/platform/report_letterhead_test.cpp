/*
 * Tests how the office letterhead is built from the STUDIO row and written into a report's
 * "lblStudio" label, and how a command object opens its data. composeLetterhead turns a recordset
 * into up to four CRLF-separated lines, or into no value when the recordset has no row.
 * SetIntestazioneReport reads STUDIO through the TestDb database and puts that text into the
 * label. When there is no row it leaves the design caption, and it throws ReportError when the
 * header section or the label is absent. The last test drives a DataCommand subclass whose
 * ApplyFilter builds a SHAPE command that opens as master/detail groups.
 */
#include <gtest/gtest.h>

#include "dal/dberror.h"
#include "report/report.h"
#include "testdb.h"

using namespace Report;

namespace {

// The cases' rows are positional, so every row in the table below must list its values in this
// order, id first.
const QStringList kStudioColumns = {"STUDIO_ID", "RAGIONE_SOCIALE", "INDIRIZZO", "CAP",  "CITTA",
                                    "PROVINCIA", "TELEFONO",        "FAX",       "EMAIL"};

// Every column is typed Text, so composeLetterhead gets each value as written in the case, nulls
// and blanks included.
DAL::Recordset studio(const QVector<QVector<QVariant>> &rows) {
  return DAL::Recordset(kStudioColumns, QVector<DAL::FieldKind>(kStudioColumns.size(), DAL::FieldKind::Text),
                        rows);
}

// One table row: a label printed on failure, the positional column values, and the letterhead text
// expected.
struct Case {
  const char *what;
  QVector<QVariant> row;
  QString want;
};

TEST(ReportLetterhead, ComposesTheLinesFromTheOfficeRow) {
  const QVariant null;
  // The expected texts carry the rules. Line one is the name as stored. Line two is address, CAP
  // and city, with the trimmed province in parentheses. Line three joins "Tel." and "Fax" with " -
  // ", or the fax goes onto line two when there is no phone. Line four is "eMail". Blank optional
  // values are dropped, but null first-line values keep " - " and the blank after CAP. With every
  // value null: "" + CRLF + "" + " - " + "" + " " + "" gives "\r\n -  ".
  const Case cases[] = {
      {"every column",
       {1, "Studio Rossi", "Via Roma 1", "20100", "Milano", "MI", "02 123", "02 456", "a@b.it"},
       "Studio Rossi\r\nVia Roma 1 - 20100 Milano (MI)\r\nTel. 02 123 - Fax 02 456\r\neMail "
       "a@b.it"},
      {"no telephone: the fax joins the address line",
       {1, "Studio Rossi", "Via Roma 1", "20100", "Milano", "MI", null, " 02 456 ", "a@b.it"},
       "Studio Rossi\r\nVia Roma 1 - 20100 Milano (MI) - Fax 02 456\r\neMail a@b.it"},
      {"province written without its blanks, the first values as stored",
       {1, "Studio Rossi ", " Via Roma 1", "20100", "Milano", "  MI ", "02 123", null, null},
       "Studio Rossi \r\n Via Roma 1 - 20100 Milano (MI)\r\nTel. 02 123"},
      {"no province, no e-mail",
       {1, "Studio Rossi", "Via Roma 1", "20100", "Milano", null, "02 123", "02 456", null},
       "Studio Rossi\r\nVia Roma 1 - 20100 Milano\r\nTel. 02 123 - Fax 02 456"},
      {"empty first-line values keep their separators",
       {1, null, null, null, null, null, null, null, null},
       "\r\n -  "},
      {"blank optional columns count as missing", {1, "S", "V", "C", "T", "", " ", "", ""}, "S\r\nV - C T"},
  };
  // Each case becomes a one-row recordset; the case label is streamed so a failure says which rule
  // broke.
  for (const Case &c : cases) EXPECT_EQ(composeLetterhead(studio({c.row})), c.want) << c.what;
  // An empty recordset gives an empty optional, not an empty string.
  EXPECT_FALSE(composeLetterhead(studio({})).has_value());
}

// The header label is 570 twips tall with a page header below it, so the layout test can see the
// label grow and push that header down.
std::unique_ptr<BandedReport> withLetterhead() {
  auto r = std::make_unique<BandedReport>("Stampa Scadenze");
  r->reportHeader("DatiStudio", 615).label(0, 0, 6795, "Intestazione di prova", 570).setName("lblStudio");
  r->pageHeader("Intestazione", 400).label(0, 0, 3000, "Lista Scadenze");
  return r;
}

TEST(ReportLetterhead, WritesTheStudioRowIntoTheReport) {
  TestDb t;
  t.exec(
      "UPDATE STUDIO SET RAGIONE_SOCIALE='Studio Àlfa & Associati', INDIRIZZO='Via Verdi 3', "
      "CAP='20100', CITTA='Milano', PROVINCIA=' MI ', TELEFONO='02 123', FAX='02 456', "
      "EMAIL='studio@alfa.it'");
  auto r = withLetterhead();
  // The stored province ' MI ' comes out trimmed as "(MI)" in the expected text.
  SetIntestazioneReport(*r);
  const QString want =
      "Studio Àlfa & Associati\r\nVia Verdi 3 - 20100 Milano (MI)\r\nTel. 02 123 - Fax 02 456\r\n"
      "eMail studio@alfa.it";
  EXPECT_EQ(r->label("lblStudio").text(), want);

  // Four lines need more than the label's 570 twips: the letterhead grows, the page header
  // moves down below it.
  const PageModel m = r->layout();
  const PlacedItem *label = m.pages[0].find("lblStudio");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->lines, QStringList({"Studio Àlfa & Associati", "Via Verdi 3 - 20100 Milano (MI)",
                                       "Tel. 02 123 - Fax 02 456", "eMail studio@alfa.it"}));
  // The page header's top must sit at or below the grown label's bottom edge.
  EXPECT_GE(m.pages[0].findText("Lista Scadenze")->rect.top(), label->rect.top() + label->rect.height());

  t.exec("UPDATE STUDIO SET TELEFONO=NULL");
  // A second call on the same report replaces the label text; with TELEFONO null the fax moves
  // onto the address line.
  SetIntestazioneReport(*r);
  EXPECT_EQ(r->label("lblStudio").text(),
            "Studio Àlfa & Associati\r\nVia Verdi 3 - 20100 Milano (MI) - Fax 02 456\r\n"
            "eMail studio@alfa.it");
}

TEST(ReportLetterhead, WithoutStudioRowTheCaptionStays) {
  TestDb t;
  t.exec("DELETE FROM STUDIO");
  auto r = withLetterhead();
  SetIntestazioneReport(*r);
  // With STUDIO empty the label keeps the caption it was designed with.
  EXPECT_EQ(r->label("lblStudio").text(), "Intestazione di prova");
}

TEST(ReportLetterhead, ReportWithoutTheLetterheadLabelIsAnError) {
  TestDb t;
  BandedReport r("Senza intestazione");
  r.reportHeader("DatiStudio", 615);
  // The header section exists but has no lblStudio label.
  EXPECT_THROW(SetIntestazioneReport(r), ReportError);
  BandedReport none("Senza sezione");
  // The report has no header section at all.
  EXPECT_THROW(SetIntestazioneReport(none), ReportError);
}

// A command object as the reports write them: filter members, its own filter operation.
class dteProva : public DataCommand {
 public:
  QString Stato;
  // Three master rows with numeric IDs and three child rows whose RIF holds the ID as text. "WHERE
  // (1=1)" lets the Stato filter be appended with a plain " AND ...".
  void ApplyFilter() {
    ShapeCommand c;
    // The master's key is a number, the rows' a text holding it: they meet by the value.
    c.masterSql =
        "SELECT 5 AS ID, 'Uno' AS NOME UNION ALL SELECT 6, 'Due' UNION ALL "
        "SELECT 7, 'Tre'";
    c.masterName = "Masters";
    c.childSql =
        "SELECT * FROM (SELECT '5' AS RIF, 1.5 AS V, 'A' AS S UNION ALL "
        "SELECT '6', 2.5, 'B' UNION ALL SELECT '5', 3, 'A') AS R WHERE (1=1)";
    // With Stato "A" only the two '5' rows remain, so master 5 gets two rows and masters 6 and 7
    // none.
    if (!Stato.isEmpty()) c.childSql += " AND S='" + Stato + "'";
    c.childName = "Righe";
    c.masterKey = "ID";
    c.childKey = "RIF";
    setCommand(c);
  }
};

TEST(ReportData, CommandObjectRunsItsShapeAsTwoStatements) {
  TestDb t;
  dteProva dte;
  dte.Stato = "A";
  dte.ApplyFilter();
  EXPECT_TRUE(dte.commandText().contains("SHAPE {"));
  const ReportData data = dte.open();
  ASSERT_TRUE(data.isMasterDetail());
  // There is one group per master row, including masters with no child left after the filter.
  ASSERT_EQ(data.groupCount(), 3);
  EXPECT_EQ(data.groupRows(0).size(), 2);    // the two '5' with state A
  EXPECT_TRUE(data.groupRows(1).isEmpty());  // '6' has state B
  EXPECT_TRUE(data.groupRows(2).isEmpty());

  // A plain SELECT replaces the shape and opens as flat data.
  dte.setCommandText("SELECT 1 AS A UNION ALL SELECT 2");
  const ReportData flat = dte.open();
  EXPECT_FALSE(flat.isMasterDetail());
  EXPECT_EQ(flat.rowCount(), 2);

  dte.setCommandText("SELECT * FROM NESSUNA_TABELLA");
  // A statement the database rejects surfaces from open() as DAL::DbError.
  EXPECT_THROW(dte.open(), DAL::DbError);
}

}  // namespace
