/*
 * Table-driven GoogleTest cases fix the Italian text forms that Report::Format gives for money,
 * plain numbers, percentages, custom patterns and dates, and check that ShapeCommand::parse splits
 * a SHAPE command into master and child statements, their names and the relation keys. Each case
 * holds a label, a result already computed and the expected string, so a failure names its case
 * and the loop goes on to the rest. The shape tests also parse the text() of each parsed command
 * again, which ties parse and text() together as a round trip, and they list texts that parse must
 * refuse.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "report/format.h"
#include "report/reportdata.h"

using namespace Report;

namespace {

// One formatting check. what is streamed as the failure message; got is computed while the array
// is built, so every Format call runs before any comparison does.
struct FormatCase {
  const char *what;
  QString got;
  QString want;
};

// Cent rounding is half to even: 0.125 gives "€ 0,12" and 0.135 gives "€ 0,14". 2.675 must give "€
// 2,68" even though the nearest double is slightly below 2.675, so the amount is taken as typed.
// -0.001 must print "€ 0,00", never a negative zero. Both "#.##0,00" and "#,##0.00" print
// "1.234,50", so either separator convention is read and the output is Italian. "#.##" means at
// most two decimals with no grouping: 1234.5 gives "1234,5", 1234.0 gives "1234", and 0.5 keeps
// its "0".
TEST(ReportFormat, ValuesPrintInTheItalianForms) {
  const QDate d(2024, 3, 5);
  const FormatCase cases[] = {
      {"money groups and keeps two decimals", Format::money(1234.5), "€ 1.234,50"},
      {"money rounds a half cent to even, down", Format::money(0.125), "€ 0,12"},
      {"money rounds a half cent to even, up", Format::money(0.135), "€ 0,14"},
      {"money reads 2.675 as typed", Format::money(2.675), "€ 2,68"},
      {"money of a negative amount", Format::money(-1234.5), "€ -1.234,50"},
      {"money of a tiny negative is no -0", Format::money(-0.001), "€ 0,00"},
      {"money of Null is empty", Format::money(QVariant()), ""},
      {"money of a millionth of millions", Format::money(1234567.891), "€ 1.234.567,89"},
      {"moneyOrZero of 0 is the bare 0", Format::moneyOrZero(0.0), "0"},
      {"moneyOrZero of Null is the bare 0", Format::moneyOrZero(QVariant()), "0"},
      {"moneyOrZero of an amount", Format::moneyOrZero(1234.5), "€ 1.234,50"},
      {"number with grouping", Format::number(1234.5, 2), "1.234,50"},
      {"number without grouping", Format::number(1234.5, 2, false), "1234,50"},
      {"percent", Format::percent(0.75), "75,00%"},
      {"pattern with grouping (Italian way)", Format::byPattern(1234.5, "\"€\" #.##0,00"), "€ 1.234,50"},
      {"pattern with grouping (English way)", Format::byPattern(1234.5, "#,##0.00"), "1.234,50"},
      {"pattern at most two decimals", Format::byPattern(1234.5, "\"€\" #.##"), "€ 1234,5"},
      {"pattern at most two decimals, whole", Format::byPattern(1234.0, "€ #.##"), "€ 1234"},
      {"pattern below one keeps its zero", Format::byPattern(0.5, "#.##"), "0,5"},
      {"pattern with required decimals", Format::byPattern(1234.5, "0.000"), "1234,500"},
      {"pattern percent", Format::byPattern(0.755, "0%"), "76%"},
      {"pattern on a date", Format::byPattern(d, "dd/MM/yyyy"), "05/03/2024"},
      {"pattern of Null", Format::byPattern(QVariant(), "#.##"), ""},
      {"date", Format::defaultText(d), "05/03/2024"},
      {"time", Format::defaultText(QTime(9, 5, 30)), "09:05"},
      {"date-time at midnight", Format::defaultText(QDateTime(d, QTime(0, 0))), "05/03/2024"},
      {"date-time", Format::defaultText(QDateTime(d, QTime(14, 30))), "05/03/2024 14:30"},
      {"double", Format::defaultText(1234.5), "1234,5"},
      {"integer", Format::defaultText(42), "42"},
      {"text", Format::defaultText(QStringLiteral("Società")), "Società"},
      {"null", Format::defaultText(QVariant()), ""},
      {"short date of a non-date", Format::shortDate(QStringLiteral("x")), ""},
  };
  // EXPECT rather than ASSERT, so every failing case is reported in one run.
  for (const auto &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Format::pattern returns a callable Formatter. Its second call passes the text "12.5" and expects
// "€ 12,50", so a string holding a dot-decimal number is read as a number before it is formatted.
TEST(ReportFormat, PatternFormatterServesAsFieldHook) {
  const Formatter f = Format::pattern("\"€\" #.##0,00");
  EXPECT_EQ(f(1234.5), "€ 1.234,50");
  EXPECT_EQ(f(QStringLiteral("12.5")), "€ 12,50");
}

// A command text and the six parts that parse must extract from it.
struct ShapeCase {
  const char *what;
  QString text;
  QString masterSql, masterName, childSql, childName, masterKey, childKey;
};

// The cases cover quoted and unquoted keys, with the key's letter case kept ("CLienti_Id"). They
// also cover blanks and a closing ';' stripped from the child statement. Finally, braces and
// quotes inside string literals (a doubled '' and a double-quoted text with an apostrophe) must
// not end a statement.
TEST(ReportShape, ReadsTheCommandTextsReportsCompose) {
  const ShapeCase cases[] = {
      {"quoted relate, extra blanks",
       " SHAPE {SELECT RAGIONE_SOCIALE,CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID IN(SELECT "
       "DISTINCT CLIENTE FROM FATTURE WHERE Tipo='Fattura' )} AS Clienti APPEND ({SELECT *,'' "
       "as RAGIONE_SOCIALE FROM FATTURE F INNER JOIN FATTURE_TOTALI FT  ON "
       "F.FATTURE_ID=FT.FATTURA WHERE Tipo='Fattura' } AS Fatture RELATE 'CLIENTI_ID' TO "
       "'CLIENTE') as Fatture ",
       "SELECT RAGIONE_SOCIALE,CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID IN(SELECT DISTINCT "
       "CLIENTE FROM FATTURE WHERE Tipo='Fattura' )",
       "Clienti",
       "SELECT *,'' as RAGIONE_SOCIALE FROM FATTURE F INNER JOIN FATTURE_TOTALI FT  ON "
       "F.FATTURE_ID=FT.FATTURA WHERE Tipo='Fattura'",
       "Fatture", "CLIENTI_ID", "CLIENTE"},
      {"unquoted relate in mixed case",
       "SHAPE {SELECT '(Tutti i Clienti)' as RAGIONE_SOCIALE,'X' AS CLIENTI_ID} AS CLIENTI "
       "APPEND ( {SELECT NUMERO_DOCUMENTO,'X' AS CLIENTE From Fatture} AS Fatture Relate "
       "CLienti_Id To Cliente) as Fatture ",
       "SELECT '(Tutti i Clienti)' as RAGIONE_SOCIALE,'X' AS CLIENTI_ID", "CLIENTI",
       "SELECT NUMERO_DOCUMENTO,'X' AS CLIENTE From Fatture", "Fatture", "CLienti_Id", "Cliente"},
      {"a ';' closing the child statement",
       " SHAPE {SELECT * FROM CLIENTI WHERE (1=1)  AND CLIENTI_ID IN(SELECT DISTINCT CLIENTI_ID "
       "FROM RAPPORTINI)}  AS Clienti APPEND ({SELECT RAPPORTINI.IMPORTO, RAPPORTINI.CLIENTI_ID "
       "FROM RAPPORTINI WHERE (1=1) ;}  AS Rapportini RELATE 'CLIENTI_ID' TO 'CLIENTI_ID') AS "
       "Rapportini ",
       "SELECT * FROM CLIENTI WHERE (1=1)  AND CLIENTI_ID IN(SELECT DISTINCT CLIENTI_ID FROM "
       "RAPPORTINI)",
       "Clienti", "SELECT RAPPORTINI.IMPORTO, RAPPORTINI.CLIENTI_ID FROM RAPPORTINI WHERE (1=1)",
       "Rapportini", "CLIENTI_ID", "CLIENTI_ID"},
      {"braces and quotes inside string literals",
       "SHAPE {SELECT '}' AS A, \"it's\" AS K} AS M APPEND ({SELECT '{' AS B, 'a''}' AS K} AS C "
       "RELATE 'K' TO 'K') AS C",
       "SELECT '}' AS A, \"it's\" AS K", "M", "SELECT '{' AS B, 'a''}' AS K", "C", "K", "K"},
  };
  for (const auto &c : cases) {
    // Labels every failure inside this loop iteration with the case description.
    SCOPED_TRACE(c.what);
    const auto shape = ShapeCommand::parse(c.text);
    // ASSERT leaves the whole test, because the lines below dereference the optional.
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->masterSql, c.masterSql);
    EXPECT_EQ(shape->masterName, c.masterName);
    EXPECT_EQ(shape->childSql, c.childSql);
    EXPECT_EQ(shape->childName, c.childName);
    EXPECT_EQ(shape->masterKey, c.masterKey);
    EXPECT_EQ(shape->childKey, c.childKey);
    // What a command object composes from the parts reads back as the same parts.
    const auto again = ShapeCommand::parse(shape->text());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->masterSql, c.masterSql);
    EXPECT_EQ(again->childSql, c.childSql);
    EXPECT_EQ(again->childKey, c.childKey);
  }
}

// The refused texts are a plain SELECT (even one that mentions SHAPES), an unclosed brace, a
// command without APPEND, and a complete command followed by extra text.
TEST(ReportShape, OtherTextsAreNotShapeCommands) {
  for (const char *text : {"SELECT * FROM SHAPES", "SHAPE {SELECT 1", "SHAPE {SELECT 1} AS A",
                           "SHAPE {SELECT 1} AS A APPEND ({SELECT 2} AS B RELATE 'X' TO 'Y') AS C "
                           "WHERE 1"})
    EXPECT_FALSE(ShapeCommand::parse(text).has_value()) << text;
}

TEST(ReportShape, TextNamesMasterChildAndRelation) {
  // The values go in order: master statement, master name, child statement, child name, master
  // key, child key, and then the alias after the closing parenthesis. The expected text fixes the
  // exact spacing: a leading blank, two blanks after each "}" and quoted keys.
  ShapeCommand c{"SELECT 1 AS A", "Categorie", "SELECT 1 AS B", "Prestazioni",
                 "CATEGORIA",     "CATEGORIA", "Prestazioni"};
  EXPECT_EQ(c.text(),
            " SHAPE {SELECT 1 AS A}  AS Categorie APPEND ({SELECT 1 AS B}  AS Prestazioni RELATE "
            "'CATEGORIA' TO 'CATEGORIA') AS Prestazioni");
}

}  // namespace
