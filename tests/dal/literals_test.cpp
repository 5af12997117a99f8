/*
 * Checks the helpers that turn values into Jet SQL text and read text back. Strings are trimmed
 * and quoted, names are upper-cased, decimal commas become dots, dates become DateSerial calls and
 * times are cut to hours and minutes. It also checks Money's rounding and euro format and the
 * completion of two-digit years. The last test runs SqlDateRange against Year()/Month() on a
 * TestDb and checks it uses the date's index.
 */
#include <gtest/gtest.h>

#include "dal/dal.h"
#include "dal/dialect.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "testdb.h"

using namespace DAL;

TEST(Literals, TextAndNames) {
  // Surrounding blanks are trimmed before the apostrophe is doubled.
  EXPECT_EQ(SqlString(" L'Aquila "), "'L''Aquila'");
  EXPECT_EQ(SqlString(""), "''");
  EXPECT_EQ(SqlString(" \n\nriga\n "), "'\n\nriga\n'");  // blanks only: line breaks stay
  // Leading blanks are not trimmed but become underscores, like the inner blank, so "  a b" gives
  // two leading underscores.
  EXPECT_EQ(NormalizzaNome("  a b"), "__A_B");
  EXPECT_EQ(NormalizzaNome("Data creazione"), "DATA_CREAZIONE");
  EXPECT_EQ(SqlDecimal("1234,5"), "1234.5");
}

TEST(Literals, NullToStrByKind) {
  // A NULL gives "0" for the numeric kinds and "" for string and boolean.
  EXPECT_EQ(NullToStr(QVariant(), vbDouble), "0");
  EXPECT_EQ(NullToStr(QVariant(), vbLong), "0");
  EXPECT_EQ(NullToStr(QVariant(), vbString), "");
  EXPECT_EQ(NullToStr(QVariant(), vbBoolean), "");
  // Values that are not NULL are written the Italian way, with a decimal comma and a dd/MM/yyyy
  // date.
  EXPECT_EQ(NullToStr(12.5, vbDouble), "12,5");
  EXPECT_EQ(NullToStr(true, vbBoolean), "True");
  EXPECT_EQ(NullToStr(QDate(2006, 5, 4), vbDate), "04/05/2006");
}

TEST(Literals, ValuesDatesAndTimes) {
  EXPECT_EQ(SqlValue(QVariant()), "Null");
  // True is -1, as Jet stores booleans.
  EXPECT_EQ(SqlValue(true), "-1");
  EXPECT_EQ(SqlValue(false), "0");
  EXPECT_EQ(SqlValue(12.5), "12.5");
  EXPECT_EQ(SqlValue(QStringLiteral("O'Neil")), "'O''Neil'");
  // The time of day is dropped, so only the date reaches the statement.
  EXPECT_EQ(SqlValue(QDateTime(QDate(2006, 5, 4), QTime(10, 30))), "DateSerial(2006,5,4)");
  EXPECT_EQ(SqlDate(QDateTime(QDate(2006, 5, 4), QTime(10, 30))), "DateSerial(2006,5,4)");
  EXPECT_EQ(SqlDate(QDate(2007, 1, 1)), "DateSerial(2007,1,1)");
  // Seconds and a leading zero of the hour are dropped. Empty text gives NULL, and unreadable text
  // throws ValueError.
  EXPECT_EQ(SqlTime("8:05:40"), "'8:05'");
  EXPECT_EQ(SqlTime("09:30"), "'9:30'");
  EXPECT_EQ(SqlTime("14:05"), "'14:05'");
  EXPECT_EQ(SqlTime(""), "NULL");
  EXPECT_THROW(SqlTime("dopo pranzo"), ValueError);
}

TEST(Literals, OreDecimali) {
  struct Case {
    int h, m;
    double ore;
  } cases[] = {{1, 20, 1.33}, {0, 45, 0.75}, {2, 10, 2.17}, {0, 59, 0.98}, {23, 59, 23.98}, {0, 0, 0}};
  // Seconds are ignored: 0:45:40 gives 0.75. Counted seconds would give 45.67/60, about 0.76.
  // Likewise 1:20 gives 1.333…, rounded to 1.33.
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(OreDecimali(QTime(c.h, c.m, 40)), c.ore) << c.h << ":" << c.m;
  EXPECT_EQ(OreDecimali(QVariant()), 0);
}

// Ties are judged on the written decimal value: 2.675 → 2.68 and 2.665 → 2.66 (the even digit),
// even though 2.675 as a double lies just below the half.
TEST(Money, RoundsHalvesToEvenOnTheDecimalValue) {
  struct Case {
    double in, out;
  } cases[] = {{98.735, 98.74}, {0.125, 0.12},    {2.675, 2.68},   {2.665, 2.66}, {1.005, 1.0},
               {-2.675, -2.68}, {0.1 + 0.2, 0.3}, {99.995, 100.0}, {12.3, 12.3},  {1250.5, 1250.5}};
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(Money::round2(c.in), c.out) << c.in;
  EXPECT_EQ(Money::formatEuro(1234.5), QString::fromUtf8("€ 1.234,50"));
}

// 0–29 become 20xx and 30–99 become 19xx. 100 up to 9999 are kept as they are. Text that is empty,
// not all digits, longer than four digits, negative, spaced or with a decimal point gives nullopt.
TEST(Literals, ParseAnnoCompletesLikeDateSerial) {
  const struct {
    const char *text;
    std::optional<int> year;
  } cases[] = {{"06", 2006},
               {" 29 ", 2029},
               {"30", 1930},
               {"99", 1999},
               {"0", 2000},
               {"100", 100},
               {"2024", 2024},
               {"9999", 9999},
               {"", std::nullopt},
               {"  ", std::nullopt},
               {"abc", std::nullopt},
               {"12345", std::nullopt},
               {"-5", std::nullopt},
               {"20 24", std::nullopt},
               {"2024.0", std::nullopt}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DAL::parseAnno(QString::fromUtf8(c.text)), c.year);
  }
}

// A month's or a year's dates as a range select the rows Month()/Year() select, at the edges of
// months and years, on 29 February, with a time stored beside the date and with no date at all,
// and the engine finds them through the date's index.
TEST(Literals, SqlDateRangeSelectsWhatMonthAndYearSelect) {
  TestDb t;
  for (const char *d : {"2023-12-31", "2024-01-01", "2024-01-31", "2024-02-01", "2024-02-29", "2024-03-01",
                        "2024-11-30", "2024-12-01", "2024-12-31", "2025-01-01"})
    t.exec(QStringLiteral("INSERT INTO SCADENZE (DATA,DESCRIZIONE) VALUES ('%1','%1')").arg(QLatin1String(d)));
  t.exec("INSERT INTO SCADENZE (DATA,DESCRIZIONE) VALUES (NULL,'nessuna')");
  // This row is inserted natively, so its date carries a time, '2024-02-29 23:59:00'. It must
  // still fall in February.
  ASSERT_FALSE(t.db().execNative("INSERT INTO SCADENZE (DATA,DESCRIZIONE) VALUES ('2024-02-29 23:59:00','ora')"));
  const auto rows = [&t](const QString &where) {
    QStringList out;
    for (Recordset rs = OpenRecordset("SELECT DESCRIZIONE FROM SCADENZE WHERE " + where + " ORDER BY SCADENZE_ID");
         !rs.Eof(); rs.MoveNext())
      out << rs.Fields(0).toString();
    return out;
  };
  const struct {
    int year, month;
  } cases[] = {{2024, 1}, {2024, 2}, {2024, 12}, {2023, 12}, {2025, 1}, {2024, 0}, {2023, 0}, {2022, 6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.month).arg(c.year).toStdString());
    QString functions = QStringLiteral("Year(DATA)=%1").arg(c.year);
    if (c.month != 0) functions += QStringLiteral(" AND Month(DATA)=%1").arg(c.month);
    const QString range = SqlDateRange("DATA", c.year, c.month);
    EXPECT_EQ(rows(range), rows(functions)) << range.toStdString();
    const QString plan =
        t.db().queryNative("EXPLAIN QUERY PLAN SELECT * FROM SCADENZE WHERE " + translateJet(range)).Fields("detail").toString();
    // Only the first plan row's detail is read, and it must name the index SCADENZE_DATA.
    EXPECT_TRUE(plan.contains("SCADENZE_DATA")) << plan.toStdString();
  }
  EXPECT_EQ(rows(SqlDateRange("DATA", 2024, 2)), (QStringList{"2024-02-01", "2024-02-29", "ora"}));
}
