// The SQL functions, collation and storage canonicalisers registered for the Jet dialect, and
// the value routines behind them.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QString>

#include "dal/clock.h"
#include "dal/dialect.h"
#include "dal/jetvalues.h"

namespace {

// Results are compared as "int:3", "real:2.12", "text:abc" or "null"; reals in their shortest
// form, so "real:2.12" means exactly the double nearest 2.12.
class JetSql : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_TRUE(DAL::registerJetFunctions(db_));
  }
  void TearDown() override { sqlite3_close(db_); }

  // The first value of "SELECT expr" (native SQL), or "error:<message>".
  QString eval(const QString &expr) {
    // Prefixing SELECT lets a case be a bare expression, or an expression followed by FROM and
    // WHERE, as NoCaseItCollation does with "COUNT(*) FROM T WHERE N='CITTA'".
    const QByteArray sql = (QStringLiteral("SELECT ") + expr).toUtf8();
    sqlite3_stmt *st = nullptr;
    QString out;
    // A prepare failure (unknown function, bad syntax) and a step failure (an error raised while
    // the function runs, such as the mismatch or Overflow messages) both become "error:" plus the
    // connection's message, so tests match them with startsWith.
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
      out = QStringLiteral("error:") + QString::fromUtf8(sqlite3_errmsg(db_));
    } else if (sqlite3_step(st) != SQLITE_ROW) {
      out = QStringLiteral("error:") + QString::fromUtf8(sqlite3_errmsg(db_));
    } else {
      switch (sqlite3_column_type(st, 0)) {
        case SQLITE_INTEGER: out = QStringLiteral("int:%1").arg(sqlite3_column_int64(st, 0)); break;
        case SQLITE_FLOAT:
          // Reals go through the data layer's own numberText, so a whole double prints without a
          // fraction: Round(2.5,0) yields 2.0 and compares as "real:2".
          out = QStringLiteral("real:") + DAL::Jet::numberText(sqlite3_column_double(st, 0));
          break;
        case SQLITE_NULL: out = QStringLiteral("null"); break;
        // Text results land here and are read through sqlite3_column_text as UTF-8, so accented
        // results such as "CITTÀ" compare intact.
        default:
          out = QStringLiteral("text:") +
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
      }
    }
    // sqlite3_finalize on a null statement does nothing, so this one call covers a failed prepare
    // too, and no statement is left open when TearDown closes the handle.
    sqlite3_finalize(st);
    return out;
  }

  // Setup statements report failure with ADD_FAILURE rather than aborting, so the test's later
  // expectations still run; the message buffer comes from SQLite and goes back through
  // sqlite3_free.
  void exec(const char *sql) {
    char *msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK)
      ADD_FAILURE() << (msg ? msg : "?") << "\n" << sql;
    sqlite3_free(msg);
  }

  struct Case {
    const char *expr;
    const char *expected;
  };
  // Taking the array by reference lets the template deduce the case count; each failure is tagged
  // with its expression.
  template <size_t N>
  void check(const Case (&cases)[N]) {
    for (const Case &c : cases)
      EXPECT_EQ(eval(QString::fromUtf8(c.expr)), QString::fromUtf8(c.expected)) << c.expr;
  }

  sqlite3 *db_ = nullptr;
};

// DateSerial carries overflow into the next unit: month 13 of 2024 gives 2025-01, day 0 of March
// gives 2024-02-29, and month 0 gives December of the year before. A two-digit year 6 reads as
// 2006, and TimeSerial wraps past midnight, 23:59:61 to 00:00:01.
TEST_F(JetSql, DateSerialAndTimeSerialRollOver) {
  const Case cases[] = {
      {"DateSerial(2006,5,4)", "text:2006-05-04"},
      {"DateSerial(2024,2,30)", "text:2024-03-01"},
      {"DateSerial(2024,13,1)", "text:2025-01-01"},
      {"DateSerial(2024,3,0)", "text:2024-02-29"},
      {"DateSerial(2024,1,-1)", "text:2023-12-30"},
      {"DateSerial(2024,0,1)", "text:2023-12-01"},
      {"DateSerial(2024,-13,1)", "text:2022-11-01"},
      {"DateSerial(6,5,4)", "text:2006-05-04"},
      {"DateSerial(NULL,5,4)", "null"},
      {"TimeSerial(9,5,0)", "text:09:05:00"},
      {"TimeSerial(23,59,61)", "text:00:00:01"},
      {"TimeSerial(0,-1,0)", "text:23:59:00"},
      {"TimeSerial(0,90,0)", "text:01:30:00"},
  };
  check(cases);
  // Text that is not a number raises an error rather than giving NULL, unlike the NULL case above.
  EXPECT_TRUE(eval("DateSerial('x',1,1)").startsWith("error:Tipo non corrispondente"));
}

// A bare date stays a bare date for day, week, month, quarter and year steps, but an hour, minute
// or second step yields a full date-time ('n',90 gives 01:30:00 that day). A time stays a time,
// and the serial 38841 (2006-05-04, as OleDates shows) returns date text. Month steps clamp to the
// month's end, and the interval letter ignores case.
TEST_F(JetSql, DateAddKeepsTheFormOfItsInput) {
  const Case cases[] = {
      {"DateAdd('m',1,'2024-01-31')", "text:2024-02-29"},
      {"DateAdd('yyyy',1,'2024-02-29')", "text:2025-02-28"},
      {"DateAdd('q',1,'2006-11-30')", "text:2007-02-28"},
      {"DateAdd('d',-5,'2006-05-04')", "text:2006-04-29"},
      {"DateAdd('ww',2,'2006-05-04')", "text:2006-05-18"},
      {"DateAdd('n',90,'2006-05-04')", "text:2006-05-04 01:30:00"},
      {"DateAdd('n',60,'2006-05-04 10:00:00')", "text:2006-05-04 11:00:00"},
      {"DateAdd('h',14,'2006-05-04 10:00:00')", "text:2006-05-05 00:00:00"},
      {"DateAdd('s',-1,'2006-05-04')", "text:2006-05-03 23:59:59"},
      {"DateAdd('n',30,'9:00')", "text:09:30:00"},
      {"DateAdd('D',1,38841)", "text:2006-05-05"},
      {"DateAdd('d',1,NULL)", "null"},
  };
  check(cases);
  // An unknown interval and an unreadable date raise distinct errors.
  EXPECT_TRUE(eval("DateAdd('z',1,'2006-05-04')").startsWith("error:Intervallo non valido"));
  EXPECT_TRUE(eval("DateAdd('d',1,'domani')").startsWith("error:Tipo non corrispondente"));
}

// DateDiff counts boundaries crossed, not whole spans: 23:00 to 01:00 is two hours yet crosses one
// midnight, giving 1, and 10:00:59 to 10:01:00 gives one minute. 'ww' counts week boundaries,
// which fall between Saturday and Sunday here; 'w' counts whole weeks, so six days give 0.
// Reversed order gives a negative count.
TEST_F(JetSql, DateDiffCountsBoundaries) {
  const Case cases[] = {
      {"DateDiff('d',DateSerial(2024,2,28),DateSerial(2024,3,1))", "int:2"},
      {"DateDiff('d','2024-03-01','2024-02-28')", "int:-2"},
      {"DateDiff('d','2024-03-01 23:00:00','2024-03-02 01:00:00')", "int:1"},
      {"DateDiff('yyyy','2023-12-31','2024-01-01')", "int:1"},
      {"DateDiff('m','2024-01-31','2024-02-01')", "int:1"},
      {"DateDiff('q','2024-03-31','2024-04-01')", "int:1"},
      {"DateDiff('ww','2024-03-02','2024-03-03')", "int:1"},  // Saturday to Sunday
      {"DateDiff('w','2024-03-02','2024-03-08')", "int:0"},
      {"DateDiff('h','10:59:00','11:01:00')", "int:1"},
      {"DateDiff('n','2006-05-04 10:00:59','2006-05-04 10:01:00')", "int:1"},
      {"DateDiff('s','2006-05-04 23:59:59','2006-05-05')", "int:1"},
      {"DateDiff('d',NULL,'2006-05-04')", "null"},
  };
  check(cases);
}

// Parts accept ISO text, day-first slashes ('04/05/2006' is May), a 'T' separator, bare and dotted
// times, and numbers as day fractions (0.75 is 18:00). Weekday counts Sunday as 1 by default, so
// Thursday 2006-05-04 gives 5; with 2 as second argument Monday is 1 and Sunday is 7.
TEST_F(JetSql, PartsOfDatesAndTimes) {
  const Case cases[] = {
      {"Year('2006-05-04')", "int:2006"},
      {"Month('04/05/2006')", "int:5"},
      {"Day('2006-05-04T10:30:00')", "int:4"},
      {"Hour('9:30')", "int:9"},
      {"Minute('2006-05-04 9:30')", "int:30"},
      {"Second('10:00:07')", "int:7"},
      {"Hour(0.75)", "int:18"},
      {"Weekday('2006-05-04')", "int:5"},
      {"Weekday('2006-05-07')", "int:1"},
      {"Weekday('2006-05-07',2)", "int:7"},
      {"Year(NULL)", "null"},
      {"Hour('0.30.00')", "int:0"},
  };
  check(cases);
  EXPECT_TRUE(eval("Year('abc')").startsWith("error:Tipo non corrispondente"));
}

TEST_F(JetSql, DateNowAndTimeFollowTheProgramClock) {
  // Date, Now and Time read the program clock, so the override pins their results; function names
  // ignore case, and date() with arguments keeps SQLite's built-in meaning.
  Clock::setOverride([] { return QDateTime(QDate(2006, 5, 4), QTime(10, 30, 15)); });
  const Case cases[] = {
      {"Date()", "text:2006-05-04"},
      {"DATE()", "text:2006-05-04"},
      {"Now()", "text:2006-05-04 10:30:15"},
      {"Time()", "text:10:30:15"},
      {"YEAR(DATE())", "int:2006"},
      {"date('2006-05-04','+1 day')", "text:2006-05-05"},  // SQLite's date() with arguments stays
  };
  check(cases);
  // Clearing the override keeps the fixed clock out of later tests in the same process; EXPECT
  // failures above do not abort, so this line always runs.
  Clock::setOverride({});
}

// Format follows Italian conventions: '.' groups thousands, ',' marks decimals, and day and month
// names are Italian. 'h' and 'm' are unpadded, 'nn' is minutes. Rounding is half-to-even on the
// decimal value: 0.125 gives 0,12, while 2.675 gives 2,68 and 99.995 gives 100,00 even though
// those doubles lie just below. A negative that rounds to zero drops its sign, a second section
// formats negatives without a minus, and text that is not a date passes through unchanged.
TEST_F(JetSql, FormatDatesTimesAndNumbers) {
  const Case cases[] = {
      {"Format(TimeSerial(9,5,0),'h:m')", "text:9:5"},
      {"Format('01:30:00','h:m')", "text:1:30"},
      {"Format('2006-05-04 10:07:00','hh:mm')", "text:10:07"},
      {"Format('2006-05-04','dd/mm/yyyy')", "text:04/05/2006"},
      {"Format('2006-05-04','yyyy')", "text:2006"},
      {"Format('2006-05-04','mm')", "text:05"},
      {"Format('2006-05-04','dddd d mmmm yyyy')", "text:giovedì 4 maggio 2006"},
      {"Format('2006-05-04 15:04:05','General Date')", "text:04/05/2006 15:04:05"},
      {"Format('2006-05-04 15:04:05','h:nn AM/PM')", "text:3:04 PM"},
      {"Format(1234.5,'#,##0.00')", "text:1.234,50"},
      {"Format(0.125,'0.00')", "text:0,12"},
      {"Format(-3,'0.0;(0.0)')", "text:(3,0)"},
      {"Format(100000000000000.25,'#,##0.00')", "text:100.000.000.000.000,25"},
      {"Format(1e16,'#,##0.00')", "text:10.000.000.000.000.000,00"},
      {"Format(0.5,'#.##')", "text:,5"},
      {"Format(7,'000')", "text:007"},
      {"Format(1234567.891,'0.0')", "text:1234567,9"},
      {"Format(-0.004,'0.00')", "text:0,00"},
      {"Format(0.1+0.2,'0.0000000000')", "text:0,3000000000"},
      {"Format(123.4,'0.###')", "text:123,4"},
      {"Format(99.995,'#,##0.00')", "text:100,00"},
      {"Format(2.675,'0.00')", "text:2,68"},
      {"Format(0.0625,'0.0%')", "text:6,2%"},
      {"Format(-1234,'\"€ \"#,##0')", "text:-€ 1.234"},
      {"Format(NULL,'h:m')", "null"},
      {"Format('abc','h:m')", "text:abc"},
  };
  check(cases);
}

// A statement reads a column's pattern once: each row gives what Format gives alone, whether the
// pattern is the same on every row or read from the row.
TEST_F(JetSql, FormatOverRowsGivesWhatEachRowGivesAlone) {
  // Columns have no declared type and so no affinity: 1234.5 stays real and '2006-05-04' stays
  // text, as in the single-value cases.
  exec("CREATE TABLE T (V, P)");
  // The rows mix values with patterns that do not fit them, such as a number under a date pattern
  // or date text under a number pattern, plus an empty pattern, a quoted zero section, NULL and
  // the named pattern 'Standard'.
  exec("INSERT INTO T VALUES (1234.5,'0.0'),(-3,'dd/mm/yyyy'),('2006-05-04','#,##0.00'),(0,''),"
       "(NULL,'h:m'),('abc','0.00;(0.00);\"zero\"'),(0,'0.00;(0.00);\"zero\"'),(-2.5,'Standard')");
  // These match the first three Format columns of the SELECT in order; the fourth takes its
  // pattern from P.
  const char *patterns[] = {"#,##0.00", "dd/mm/yyyy", "0.00;(0.00);\"zero\""};
  sqlite3_stmt *st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db_,
                               "SELECT quote(V),P,Format(V,'#,##0.00'),Format(V,'dd/mm/yyyy'),"
                               "Format(V,'0.00;(0.00);\"zero\"'),Format(V,P) FROM T",
                               -1, &st, nullptr),
            SQLITE_OK);
  const auto text = [&](int c) {
    return sqlite3_column_type(st, c) == SQLITE_NULL
               ? QStringLiteral("null")
               : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
  };
  int rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    // quote(V) turns each value into an SQL literal ('abc' with its quotes, NULL, 1234.5), so it
    // drops straight into the single-value expression built below.
    const QString v = text(0), own = text(1);
    SCOPED_TRACE(v.toStdString() + " / " + own.toStdString());
    for (int c = 0; c < 4; ++c) {
      const QString pattern = c < 3 ? QString::fromUtf8(patterns[c]) : own;
      // Single quotes in the pattern are doubled so it stays one string literal in the generated
      // SQL.
      const QString alone = eval(QStringLiteral("Format(%1,'%2')").arg(v, QString(pattern).replace("'", "''")));
      // Only the prefix up to the first colon is dropped, so "text:10:07" keeps "10:07". For
      // "null" indexOf returns -1 and mid(0) keeps the whole word, matching text's "null".
      EXPECT_EQ(text(c + 2), alone.mid(alone.indexOf(':') + 1)) << pattern.toStdString();
    }
  }
  sqlite3_finalize(st);
  // All eight inserted rows, the NULL row included, must have been compared.
  EXPECT_EQ(rows, 8);
}

// IIf treats NULL and unreadable text as false, and 'True' and 0.5 as true. jet_isnull answers
// with -1 for true, and empty text is not null. Left and Len count characters, not UTF-8 bytes.
// CStr writes a decimal comma, CDbl reads one, CLng rounds half to even (2.5 to 2, '3.5' to 4),
// and CInt(40000) overflows rather than wrapping.
TEST_F(JetSql, ConditionsTextAndConversions) {
  const Case cases[] = {
      {"IIf(1,'a','b')", "text:a"},
      {"IIf(NULL,'a','b')", "text:b"},
      {"IIf('True','a','b')", "text:a"},
      {"IIf('x','a','b')", "text:b"},
      {"IIF(0.5,1,2)", "int:1"},
      {"jet_isnull(NULL)", "int:-1"},
      {"jet_isnull('')", "int:0"},
      {"jet_left('Città Srl',5)", "text:Città"},
      {"jet_right('abc',2)", "text:bc"},
      {"jet_left(NULL,2)", "null"},
      {"Mid('abcdef',2,3)", "text:bcd"},
      {"Mid('abc',5)", "text:"},
      {"Len('Città')", "int:5"},
      {"UCase('città')", "text:CITTÀ"},
      {"LCase('ÀB')", "text:àb"},
      {"CStr(12)", "text:12"},
      {"CStr(2.5)", "text:2,5"},
      {"CStr('01:30:00')", "text:01:30:00"},
      {"CLng(2.5)", "int:2"},
      {"CLng('3.5')", "int:4"},
      {"CDbl('2,5')", "real:2.5"},
      {"Nz(NULL,0)", "int:0"},
  };
  check(cases);
  EXPECT_EQ(eval("CInt(40000)"), "error:Overflow");
}

TEST_F(JetSql, RoundHalvesToEvenOnTheDecimalValue) {
  const Case cases[] = {
      {"Round(2.5,0)", "real:2"},
      {"Round(3.5)", "real:4"},
      {"Round(-2.5)", "real:-2"},
      {"Round(17.0/8,2)", "real:2.12"},
      {"Round(98.735,2)", "real:98.74"},
      {"Round(2.675,2)", "real:2.68"},
      {"Round(0.125,2)", "real:0.12"},
      {"Round(1.005,2)", "real:1"},
      {"Round(0.0051,2)", "real:0.01"},
      {"Round(9.995,2)", "real:10"},
      {"Round(7)", "int:7"},
      {"Round(NULL,2)", "null"},
      {"Round(1234.5678,-2)", "real:1200"},
  };
  check(cases);
}

// calv_concat treats NULL as empty unless every argument is NULL, and writes numbers with '.'.
// calv_add promotes integer overflow to real, joins two texts even when both look numeric, adds
// numerically when only one side is text, adds days to date text (0.5 is noon), and propagates
// NULL. calv_not treats any nonzero as true, returns -1 for true, and gives NULL for unreadable
// text.
TEST_F(JetSql, OperatorHelpers) {
  const Case cases[] = {
      {"calv_concat('2006-05-04',' ','10:00:00')", "text:2006-05-04 10:00:00"},
      {"calv_concat(NULL,'x')", "text:x"},
      {"calv_concat(NULL,NULL)", "null"},
      {"calv_concat(12,2.5)", "text:122.5"},
      {"calv_add(1,2)", "int:3"},
      {"calv_add(1.5,2)", "real:3.5"},
      {"calv_add(9223372036854775807,1)", "real:9223372036854775808"},
      {"calv_add('a','b')", "text:ab"},
      {"calv_add('12','3')", "text:123"},
      {"calv_add('12',3)", "int:15"},
      {"calv_add(NULL,'x')", "null"},
      {"calv_add('2006-05-04',1)", "text:2006-05-05"},
      {"calv_add('2006-05-04',0.5)", "text:2006-05-04 12:00:00"},
      {"calv_add('x',1)", "text:x1"},
      {"calv_not(0)", "int:-1"},
      {"calv_not(-1)", "int:0"},
      {"calv_not(1)", "int:0"},
      {"calv_not('0')", "int:-1"},
      {"calv_not('1')", "int:0"},
      {"calv_not('False')", "int:-1"},
      {"calv_not('x')", "null"},
      {"calv_not(NULL)", "null"},
  };
  check(cases);
}

// Canonicalisers give the stored form: midnight collapses to the bare day, day-first text and
// serial numbers become ISO, and a lone time lands on 1899-12-30. Unreadable text such as 'domani'
// or '25:00' passes unchanged, as does non-boolean text for calv_canon_bool, while NULL becomes 0
// and any nonzero becomes -1.
TEST_F(JetSql, CanonicalisersGiveTheStorageForms) {
  const Case cases[] = {
      {"calv_canon_date('2006-05-04')", "text:2006-05-04"},
      {"calv_canon_date('2006-05-04 00:00:00')", "text:2006-05-04"},
      {"calv_canon_date('2006-05-04 10:30:00')", "text:2006-05-04 10:30:00"},
      {"calv_canon_date('4/5/2006')", "text:2006-05-04"},
      {"calv_canon_date('2006-05-04T10:30')", "text:2006-05-04 10:30:00"},
      {"calv_canon_date(38841)", "text:2006-05-04"},
      {"calv_canon_date(38841.5)", "text:2006-05-04 12:00:00"},
      {"calv_canon_date('9:30')", "text:1899-12-30 09:30:00"},
      {"calv_canon_date('domani')", "text:domani"},
      {"calv_canon_date('')", "text:"},
      {"calv_canon_date(NULL)", "null"},
      {"calv_canon_time('9:30')", "text:09:30:00"},
      {"calv_canon_time('0.00.00')", "text:00:00:00"},
      {"calv_canon_time('2006-05-04 10:00:00')", "text:10:00:00"},
      {"calv_canon_time(0.5)", "text:12:00:00"},
      {"calv_canon_time('25:00')", "text:25:00"},
      {"calv_canon_datetime('9:30')", "text:1899-12-30 09:30:00"},
      {"calv_canon_datetime('2006-05-04')", "text:2006-05-04"},  // midnight: the bare day
      {"calv_canon_datetime('2006-05-04 00:00:00')", "text:2006-05-04"},
      {"calv_canon_datetime(38841)", "text:2006-05-04"},
      {"calv_canon_datetime('04/05/2006 10:00')", "text:2006-05-04 10:00:00"},
      {"calv_canon_bool(NULL)", "int:0"},
      {"calv_canon_bool(1)", "int:-1"},
      {"calv_canon_bool(-1)", "int:-1"},
      {"calv_canon_bool(0)", "int:0"},
      {"calv_canon_bool(2.5)", "int:-1"},
      {"calv_canon_bool('True')", "int:-1"},
      {"calv_canon_bool('false')", "int:0"},
      {"calv_canon_bool('1')", "int:-1"},
      {"calv_canon_bool('0')", "int:0"},
      {"calv_canon_bool('abc')", "text:abc"},
  };
  check(cases);
}

// LIKE folds case and accents on both sides, treats '*' as a plain character, honours ESCAPE,
// matches numbers through their text and gives NULL for a NULL operand.
TEST_F(JetSql, LikeIgnoresCaseAndAccents) {
  const Case cases[] = {
      {"'Città Srl' LIKE '%CITTÀ%'", "int:1"},
      {"'Città Srl' LIKE '%citta%'", "int:1"},
      {"'abc' LIKE 'a_c'", "int:1"},
      {"'abc' LIKE 'a_'", "int:0"},
      {"'mississippi' LIKE '%iss%ipp_'", "int:1"},
      {"'x*y' LIKE 'x*y'", "int:1"},
      {"'xay' LIKE 'x*y'", "int:0"},
      {"'a%c' LIKE 'a\\%c' ESCAPE '\\'", "int:1"},
      {"'abc' LIKE 'a\\%c' ESCAPE '\\'", "int:0"},
      {"12345 LIKE '%23%'", "int:1"},
      {"'abc' NOT LIKE 'A%'", "int:0"},
      {"NULL LIKE 'a'", "null"},
  };
  check(cases);
}

TEST_F(JetSql, NoCaseItCollation) {
  // NOCASEIT folds case and accents, so UNIQUE rejects 'CITTÀ' beside 'Città'. Ordering puts an
  // accented letter with its base letter and ignores case: Èlite follows e and precedes Zeta, and
  // delta precedes Zeta.
  exec("CREATE TABLE T (N TEXT COLLATE NOCASEIT UNIQUE)");
  exec("INSERT INTO T VALUES ('Città'),('Zeta'),('delta'),('Èlite'),('e')");
  EXPECT_EQ(eval("COUNT(*) FROM T WHERE N='CITTA'"), "int:1");
  // The comparison folds, but the stored text comes back as inserted.
  EXPECT_EQ(eval("N FROM T WHERE N='citta'"), "text:Città");
  EXPECT_NE(sqlite3_exec(db_, "INSERT INTO T VALUES ('CITTÀ')", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(eval("group_concat(N,',') FROM (SELECT N FROM T ORDER BY N)"), "text:Città,delta,e,Èlite,Zeta");

  using DAL::Jet::compareText;
  EXPECT_EQ(compareText(QStringLiteral("Città"), QStringLiteral("CITTÀ")), 0);
  EXPECT_EQ(compareText(QStringLiteral("citta"), QStringLiteral("CITTÀ")), 0);
  // A composed and a decomposed accent compare equal.
  EXPECT_EQ(compareText(QStringLiteral("e\u0301"), QStringLiteral("É")), 0);  // decomposed accent
  EXPECT_LT(compareText(QStringLiteral("abc"), QStringLiteral("ABCD")), 0);
  // À sorts as a, so before b.
  EXPECT_GT(compareText(QStringLiteral("b"), QStringLiteral("À")), 0);
  // The byte overload takes UTF-8 with explicit lengths and must agree with the QString overload.
  const QByteArray a = QStringLiteral("Perché").toUtf8(), b = QStringLiteral("PERCHE").toUtf8();
  EXPECT_EQ(compareText(a.constData(), int(a.size()), b.constData(), int(b.size())), 0);
}

// parseDateTime trims spaces, drops fractional seconds, reads 06 as 2006 and accepts the dotted
// form 14.05.00. It rejects 24:00, February 30, the two-part dotted '9.30', a bare number and
// empty text.
TEST(JetValues, ParseDateTimeReportsItsParts) {
  struct P {
    const char *text;
    const char *storage;  // nullptr: not readable
    bool hasDate, hasTime;
  };
  const P cases[] = {
      {"2006-05-04", "2006-05-04", true, false},
      {" 2006-05-04 10:30:05 ", "2006-05-04 10:30:05", true, true},
      {"2006-05-04T10:30:05.250", "2006-05-04 10:30:05", true, true},
      {"4/5/2006", "2006-05-04", true, false},
      {"04/05/06 9:30", "2006-05-04 09:30:00", true, true},
      {"9:30", "09:30:00", false, true},
      {"14.05.00", "14:05:00", false, true},
      {"24:00", nullptr, false, false},
      {"2006-02-30", nullptr, false, false},
      {"9.30", nullptr, false, false},
      {"12", nullptr, false, false},
      {"", nullptr, false, false},
  };
  for (const P &c : cases) {
    QDate d;
    int secs = -1;
    bool hasDate = false, hasTime = false;
    const bool ok = DAL::Jet::parseDateTime(QString::fromUtf8(c.text), d, secs, &hasDate, &hasTime);
    EXPECT_EQ(ok, c.storage != nullptr) << c.text;
    // A rejected input leaves nothing to compare.
    if (!ok || !c.storage) continue;
    EXPECT_EQ(DAL::Jet::storageText(d, secs, hasDate, hasTime), QString::fromUtf8(c.storage)) << c.text;
    EXPECT_EQ(hasDate, c.hasDate) << c.text;
    EXPECT_EQ(hasTime, c.hasTime) << c.text;
  }
  QDateTime dt;
  // The QDateTime overload places a lone time on 1899-12-30.
  ASSERT_TRUE(DAL::Jet::parseDateTime(QStringLiteral("9:30"), dt));
  EXPECT_EQ(dt, QDateTime(QDate(1899, 12, 30), QTime(9, 30)));
}

// The serial's integer part counts days from 1899-12-30, and its fraction is time of day taken
// without sign: -1.25 is day -1 (1899-12-29) at 0.25 of a day, 6:00, and the conversion
// round-trips.
TEST(JetValues, OleDates) {
  QDate d;
  int secs = 0;
  ASSERT_TRUE(DAL::Jet::fromOleDate(-1.25, d, secs));
  EXPECT_EQ(d, QDate(1899, 12, 29));
  EXPECT_EQ(secs, 6 * 3600);
  EXPECT_DOUBLE_EQ(DAL::Jet::toOleDate(d, secs), -1.25);
  EXPECT_DOUBLE_EQ(DAL::Jet::toOleDate(QDate(2006, 5, 4), 12 * 3600), 38841.5);
}

}  // namespace
