// The program's statements give the same rows on the office file and on a PostgreSQL office: one
// table of statements with the rows they must return, run on SQLite and, when the environment
// names a server (CALVASTO_TEST_SERVER, a libpq connection string of a database this test may
// create databases from), on a fresh database of that server holding the office's functions.

#include <gtest/gtest.h>
#include <postgresql/libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "sqliterows.h"
#include "dal/clock.h"
#include "dal/dialect.h"
#include "dal/jetvalues.h"

// The resource is declared outside any namespace.
static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace {

using DAL::Engine;

// Rows as text, the same way for both engines: values joined by "|", NULL as "NULL", numbers in
// their shortest form (the file writes 12.0 where the server writes 12) and a date-time at
// midnight as its day, the form the office file stores it in.
QString canonical(const QString &value) {
  // Matches a number in any written form: sign, decimals and exponent are optional. "12.0" and
  // "12" both parse to the double 12 and get the same text back from numberText, so either
  // engine's way of writing it compares equal. Text that merely looks like a number, such as
  // CStr(CLIENTI_ID) giving "3", is rewritten too, on both engines alike.
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
  // Only a time of exactly 00:00:00 matches. "2024-01-31 00:00:00" becomes "2024-01-31", while
  // "2024-05-06 09:30:00" is kept whole, as kUpgradeRows expects.
  static const QRegularExpression midnight(QStringLiteral("^([0-9]{4}-[0-9]{2}-[0-9]{2}) 00:00:00$"));
  // Tested before the date form, though a date's text never matches it: a '-' is allowed only in
  // front.
  if (number.match(value).hasMatch()) return DAL::Jet::numberText(value.toDouble());
  const auto m = midnight.match(value);
  // Group 1 is the day alone.
  if (m.hasMatch()) return m.captured(1);
  // Anything else, such as texts, times and date-times with a time of day, is compared as it came.
  return value;
}

// The office's schema in miniature, in the program's dialect, and its rows.
const char *const kSetup[] = {
    "CREATE TABLE CLIENTI (CLIENTI_ID COUNTER PRIMARY KEY, RAGIONE_SOCIALE TEXT(50), CITTA TEXT(50), "
    "ATTIVO BIT, DATA_INIZIO DATE, ORA TIME, IMPORTO DOUBLE, NOTE MEMO)",
    "INSERT INTO CLIENTI (RAGIONE_SOCIALE,CITTA,ATTIVO,DATA_INIZIO,ORA,IMPORTO,NOTE) "
    "VALUES('Città Srl','Milano',True,#1/31/2024#,'09:05:00',2.5,NULL)",
    "INSERT INTO CLIENTI (RAGIONE_SOCIALE,CITTA,ATTIVO,DATA_INIZIO,ORA,IMPORTO,NOTE) "
    "VALUES('citta spa','MILANO',False,#2/29/2024#,'14:30:00',3.5,'nota')",
    "INSERT INTO CLIENTI (RAGIONE_SOCIALE,CITTA,ATTIVO,DATA_INIZIO,ORA,IMPORTO,NOTE) "
    "VALUES('Zeta','Roma',-1,#12/31/2023#,NULL,0.125,NULL)",
    "INSERT INTO CLIENTI (RAGIONE_SOCIALE,CITTA,ATTIVO,DATA_INIZIO,ORA,IMPORTO,NOTE) "
    "VALUES('Àlfa','roma',0,NULL,'23:59:59',-2.5,'x_y%')",
};

// One statement in the program's dialect, with what it must give. `what` names it in a failure's
// trace. `rows` holds each row as canonical values joined by "|", in the order returned; an empty
// list means no row at all.
struct Case {
  const char *what;
  const char *jet;
  QStringList rows;
};

// Run in order on the rows of kSetup, whose keys are 1 to 4 in insertion order. The
// clock-dependent cases rest on the time fixed in SetUp, 2024-05-06 10:15:30.
const Case kCases[] = {
    // An empty list of keys (nothing chosen): nothing is in it, everything is not
    // Empty values sort first going up, last going down
    {"ORDER BY with empty values", "SELECT CLIENTI_ID FROM CLIENTI ORDER BY NOTE, CLIENTI_ID DESC",
     {"3", "1", "2", "4"}},
    {"ORDER BY DESC with empty values", "SELECT TOP 3 CLIENTI_ID FROM CLIENTI ORDER BY ORA DESC", {"4", "2", "1"}},
    {"grouped rows in the order of their groups", "SELECT CITTA, COUNT(*) FROM CLIENTI GROUP BY CITTA",
     {"Milano|2", "Roma|2"}},
    {"IN an empty list", "SELECT CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID IN() ORDER BY 1", {}},
    {"NOT IN an empty list", "SELECT COUNT(*) FROM CLIENTI WHERE CLIENTI_ID NOT IN ( )", {"4"}},
    {"IN a list of keys", "SELECT CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID IN (4, 1,\n 3)ORDER BY 1",
     {"1", "3", "4"}},
    {"NOT IN a list of keys", "SELECT CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID not in(1,3) ORDER BY 1", {"2", "4"}},
    {"IN a list of values and expressions",
     "SELECT CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID IN (1, 1+1, -3, 2.0) OR ATTIVO IN (0) ORDER BY 1",
     {"1", "2", "4"}},
    {"IN a list of texts", "SELECT CLIENTI_ID FROM CLIENTI WHERE CITTA IN ('roma', '12') ORDER BY 1", {"3", "4"}},
    // Text compared and sorted without regard to case and accents
    {"= ignores case and accents", "SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE = 'CITTA SRL'", {"1"}},
    {"<> ignores case", "SELECT CLIENTI_ID FROM CLIENTI WHERE CITTA <> 'milano' ORDER BY CLIENTI_ID",
     {"3", "4"}},
    {"a literal against an expression", "SELECT CLIENTI_ID FROM CLIENTI WHERE Left(CITTA,2) = 'mI' ORDER BY 1",
     {"1", "2"}},
    {"LIKE with % ignores case and accents",
     "SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE LIKE '%CITTÀ%' ORDER BY 1", {"1", "2"}},
    {"LIKE with _ and NOT LIKE",
     "SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE LIKE '_lfa' OR CITTA NOT LIKE 'm%' ORDER BY 1",
     {"3", "4"}},
    {"LIKE has no escape character", "SELECT CLIENTI_ID FROM CLIENTI WHERE NOTE LIKE 'x\\_%'", {}},
    {"LIKE with a built pattern",
     "SELECT CLIENTI_ID FROM CLIENTI WHERE CITTA LIKE '%' & 'LAN' & '%' ORDER BY 1", {"1", "2"}},
    {"ORDER BY ignores case and accents",
     "SELECT RAGIONE_SOCIALE FROM CLIENTI ORDER BY RAGIONE_SOCIALE",
     {"Àlfa", "citta spa", "Città Srl", "Zeta"}},
    {"DISTINCT ignores case", "SELECT COUNT(*) FROM (SELECT DISTINCT CITTA FROM CLIENTI)", {"2"}},
    // Yes/no
    {"yes/no reads -1/0", "SELECT ATTIVO, True, False FROM CLIENTI ORDER BY CLIENTI_ID",
     {"-1|-1|0", "0|-1|0", "-1|-1|0", "0|-1|0"}},
    {"bare yes/no tests", "SELECT CLIENTI_ID FROM CLIENTI WHERE ATTIVO AND CLIENTI_ID > 1", {"3"}},
    {"NOT of a bare yes/no", "SELECT CLIENTI_ID, NOT ATTIVO FROM CLIENTI WHERE NOT ATTIVO ORDER BY 1",
     {"2|-1", "4|-1"}},
    {"NOT of a parenthesised test",
     "SELECT CLIENTI_ID FROM CLIENTI WHERE (1=1) AND ((NOT (ATTIVO)) OR CLIENTI_ID=1) ORDER BY 1",
     {"1", "2", "4"}},
    {"IIf on a yes/no and on a comparison",
     "SELECT IIf(ATTIVO,'Sì','No'), IIF(IMPORTO > 3, 'alto', 'basso'), IIf(IsNull(NOTE),'-',NOTE) "
     "FROM CLIENTI ORDER BY CLIENTI_ID",
     {"Sì|basso|-", "No|alto|nota", "Sì|basso|-", "No|basso|x_y%"}},
    // Rows and keys
    {"TOP", "SELECT TOP 2 CLIENTI_ID FROM CLIENTI ORDER BY CLIENTI_ID DESC", {"4", "3"}},
    {"TOP in a branch of a UNION",
     "SELECT TOP 1 CLIENTI_ID FROM CLIENTI ORDER BY CLIENTI_ID UNION ALL SELECT CLIENTI_ID FROM CLIENTI "
     "WHERE CLIENTI_ID = 4",
     {"1", "4"}},
    {">= ANY", "SELECT TOP 1 CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID >= ANY(SELECT CLIENTI_ID FROM CLIENTI) "
               "ORDER BY CLIENTI_ID",
     {"1"}},
    // Operators
    {"& skips NULL, NULL only when all are",
     "SELECT RAGIONE_SOCIALE & ' - ' & NOTE, NOTE & NULL, DATA_INIZIO & \" \" & ORA FROM CLIENTI "
     "ORDER BY CLIENTI_ID",
     {"Città Srl - |NULL|2024-01-31 09:05:00", "citta spa - nota|nota|2024-02-29 14:30:00",
      "Zeta - |NULL|2023-12-31 ", "Àlfa - x_y%|x_y%| 23:59:59"}},
    {"+ joins texts and adds numbers",
     "SELECT CITTA + '!', IMPORTO + 1, 1 + 2 FROM CLIENTI WHERE CLIENTI_ID = 1", {"Milano!|3.5|3"}},
    {"/ divides as decimals", "SELECT 7/2, CLIENTI_ID/4 FROM CLIENTI WHERE CLIENTI_ID = 2", {"3.5|0.5"}},
    // Functions
    {"Round halves to even", "SELECT Round(2.5), Round(3.5), Round(-2.5), Round(2.675, 2), Round(IMPORTO, 2) "
                             "FROM CLIENTI WHERE CLIENTI_ID = 3",
     {"2|4|-2|2.68|0.12"}},
    {"Round of a column", "SELECT Round(IMPORTO) FROM CLIENTI ORDER BY CLIENTI_ID", {"2", "4", "0", "-2"}},
    {"DateSerial rolls over",
     "SELECT DateSerial(2024,13,0), DateSerial(2024,0,1), DateSerial(24,2,30), TimeSerial(25,61,0)",
     {"2024-12-31|2023-12-01|2024-03-01|02:01:00"}},
    {"dates compared with DateSerial",
     "SELECT CLIENTI_ID FROM CLIENTI WHERE DATA_INIZIO >= DateSerial(2024,1,1) ORDER BY 1", {"1", "2"}},
    {"parts of dates and times",
     "SELECT Year(DATA_INIZIO), Month(DATA_INIZIO), Day(DATA_INIZIO), Hour(ORA), Minute(ORA), "
     "Weekday(DATA_INIZIO), Weekday(DATA_INIZIO, 2) FROM CLIENTI WHERE CLIENTI_ID = 2",
     {"2024|2|29|14|30|5|4"}},
    {"DateAdd and DateDiff",
     "SELECT DateAdd('d', 1, DATA_INIZIO), DateAdd('m', 1, DATA_INIZIO), DateAdd(\"n\", 90, ORA), "
     "DateDiff('d', DATA_INIZIO, #3/1/2024#), DateDiff('m', DATA_INIZIO, #3/1/2024#) "
     "FROM CLIENTI WHERE CLIENTI_ID = 1",
     {"2024-02-01|2024-02-29|10:35:00|30|2"}},
    {"DateAdd on the text of a date and a time, IIf giving a number or that text",
     "SELECT IIF(IsNull(ORA),0,DATEADD(\"n\",Hour(ORA)*60+Minute(ORA),DATA_INIZIO&\" \"&ORA)) FROM CLIENTI "
     "ORDER BY CLIENTI_ID",
     {"2024-01-31 18:10:00", "2024-03-01 05:00:00", "0", "1899-12-31 23:58:59"}},
    {"Format of times, dates and numbers",
     "SELECT Format(ORA,\"h:m\"), Format(DATA_INIZIO,'dddd d mmmm yyyy'), Format(IMPORTO,'#,##0.00'), "
     "Format(1234567.891,'#,##0.00'), Format(DATA_INIZIO,'Short Date') FROM CLIENTI WHERE CLIENTI_ID = 1",
     {"9:5|mercoledì 31 gennaio 2024|2,50|1.234.567,89|31/01/2024"}},
    // A pattern written in the statement is read once for all rows: each row still gets its own
    // section (zero, negative), places, literals and rounding.
    {"Format of a column of numbers by sections, places and literals",
     "SELECT Format(IMPORTO,'#,##0.00'), Format(IMPORTO*1000000,'#,##0.###'), Format(IMPORTO,'0.0;(0.0);\"zero\"'), "
     "Format(IMPORTO-0.125,'#.##;;\"nil\"'), Format(IMPORTO/10,'0%'), Format(IMPORTO,'\"EUR \"00000'), "
     "Format(IMPORTO,'Standard'), Format(IMPORTO,'0.00E+00'), Format(IMPORTO, IIf(ATTIVO, '0.0', '#,##0.000')) "
     "FROM CLIENTI ORDER BY CLIENTI_ID",
     {"2,50|2.500.000|2,5|2,38|25%|EUR 00002|2,50|2,5000E+|2,5",
      "3,50|3.500.000|3,5|3,38|35%|EUR 00004|3,50|3,5000E+|3,500",
      "0,12|125|0,1|nil|1%|EUR 00000|0,12|0,1250E+|0,1",
      "-2,50|-2.500.000|(2,5)|-2,62|-25%|-EUR 00002|-2,50|-2,5000E+|-2,500"}},
    {"text functions",
     "SELECT Left(RAGIONE_SOCIALE,3), Right(RAGIONE_SOCIALE,3), Mid(RAGIONE_SOCIALE,2,3), Len(RAGIONE_SOCIALE), "
     "UCase(CITTA), LCase(CITTA), Nz(NOTE,'-'), IsNull(NOTE), CStr(IMPORTO) FROM CLIENTI WHERE CLIENTI_ID = 1",
     {"Cit|Srl|itt|9|MILANO|milano|-|-1|2,5"}},
    {"conversions", "SELECT CInt('12'), CLng(2.5), CDbl('1,5'), CStr(CLIENTI_ID) FROM CLIENTI WHERE CLIENTI_ID = 3",
     {"12|2|1.5|3"}},
    {"Date(), Now() and Time() read the program's clock", "SELECT Date(), Now(), Time()",
     {"2024-05-06|2024-05-06 10:15:30|10:15:30"}},
    {"the day of the program's clock in a condition",
     "SELECT COUNT(*) FROM CLIENTI WHERE DATA_INIZIO < Date() AND DateDiff('d', DATA_INIZIO, Date()) > 90",
     {"2"}},
};

// What a change to the office's schema does: Jet's column types, and the new columns used.
const char *const kUpgrade[] = {
    "CREATE TABLE NOTIZIE (NOTIZIE_ID COUNTER PRIMARY KEY, TITOLO TEXT(20), LETTA BIT, TESTO MEMO, "
    "QUANDO DATETIME, ORE SINGLE)",
    "ALTER TABLE NOTIZIE ADD COLUMN PESO DOUBLE",
    "alter table NOTIZIE add URGENTE yesno",
    "CREATE INDEX IX_NOTIZIE_TITOLO ON NOTIZIE (TITOLO)",
    "INSERT INTO NOTIZIE (TITOLO, LETTA, QUANDO, PESO) VALUES ('Avviso', 0, #5/6/2024 9:30#, 1.5)",
    "INSERT INTO NOTIZIE (TITOLO, LETTA, TESTO) VALUES ('Scadenza', -1, 'testo')",
    "UPDATE NOTIZIE SET LETTA = NOT LETTA WHERE NOT URGENTE AND TITOLO = 'AVVISO'",
};
// Nz(TESTO,'') turns row 1's unset text into an empty last field rather than NULL.
const char *const kUpgradeCheck =
    "SELECT NOTIZIE_ID, TITOLO, LETTA, URGENTE, QUANDO, PESO, Nz(TESTO,'') FROM NOTIZIE ORDER BY NOTIZIE_ID";
// Row 1's LETTA of -1 shows the UPDATE matched 'Avviso' against 'AVVISO' and read the never-set
// URGENTE as not true. Row 2's QUANDO and PESO, left out of its insert, read NULL.
const QStringList kUpgradeRows = {"1|Avviso|-1|0|2024-05-06 09:30:00|1.5|", "2|Scadenza|-1|0|NULL|NULL|testo"};

// One engine behind the same three calls.
class Engine_ {
 public:
  virtual ~Engine_() = default;
  virtual Engine target() const = 0;
  // Runs a statement whose rows are not wanted; both engines route it through rows and drop what
  // comes back.
  virtual bool exec(const QString &sql, QString *error) = 0;
  // True on success; on failure `error` gets the engine's message.
  virtual bool rows(const QString &sql, QStringList *out, QString *error) = 0;
};

class SqliteEngine : public Engine_ {
 public:
  // Each engine is a database in memory of its own, so every test starts with no tables.
  // Registering the Jet functions on this one connection is what the translated statements need
  // here.
  SqliteEngine() {
    sqlite3_open(":memory:", &db_);
    DAL::registerJetFunctions(db_);
  }
  // Closing the connection drops the database in memory with it.
  ~SqliteEngine() override { sqlite3_close(db_); }
  Engine target() const override { return Engine::SQLite; }
  bool exec(const QString &sql, QString *error) override {
    QStringList ignored;
    return rows(sql, &ignored, error);
  }
  bool rows(const QString &sql, QStringList *out, QString *error) override {
    // canonical is handed over so the file's values take the same text form as the server's in
    // ServerEngine::rows.
    return sqliteRows(db_, sql.toUtf8(), out, error, canonical);
  }

 private:
  sqlite3 *db_ = nullptr;
};

class ServerEngine : public Engine_ {
 public:
  // A database of its own on the server named by `conninfo`, dropped at the end.
  explicit ServerEngine(const QByteArray &conninfo) : admin_(PQconnectdb(conninfo.constData())) {
    // On a failed connection the constructor stops with db_ null, and ready() then reports
    // admin_'s error.
    if (PQstatus(admin_) != CONNECTION_OK) return;
    // Notices are dropped rather than printed, among them the one DROP DATABASE IF EXISTS gives
    // when there is nothing to drop.
    PQsetNoticeProcessor(admin_, [](void *, const char *) {}, nullptr);
    // The process id keeps the name apart from other test processes on the same server. A leftover
    // database of this name is dropped first.
    name_ = QStringLiteral("calv_dialect_%1").arg(QCoreApplication::applicationPid());
    run(admin_, QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
    // Built from template0, the template that accepts any encoding, so UTF8 holds whatever
    // template1 uses. If this fails, db_ stays null and ready() is false.
    if (!run(admin_, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name_))) return;
    // The caller's connection string, with this database instead of its own.
    const QByteArray db = name_.toUtf8();
    // With expand_dbname set to 1, the first "dbname" is read as the whole caller's string. The
    // second then replaces only the database, keeping host, user and the rest.
    const char *keys[] = {"dbname", "dbname", nullptr};
    const char *values[] = {conninfo.constData(), db.constData(), nullptr};
    db_ = PQconnectdbParams(keys, values, 1);
  }
  ~ServerEngine() override {
    // Its own session ends first, because the server will not drop a database someone is still
    // connected to.
    if (db_) PQfinish(db_);
    // name_ is set only after the admin connection worked, so nothing is dropped on a server never
    // reached.
    if (!name_.isEmpty()) run(admin_, QStringLiteral("DROP DATABASE IF EXISTS ") + name_);
    // PQconnectdb gives a connection object even when it fails, so it is finished on every path.
    PQfinish(admin_);
  }
  // `error` comes from the database's connection when there is one, else from the admin connection
  // that failed to make it. The result is true only when the database's own connection is up.
  bool ready(QString *error) const {
    PGconn *c = db_ ? db_ : admin_;
    *error = QString::fromUtf8(PQerrorMessage(c));
    return db_ && PQstatus(db_) == CONNECTION_OK;
  }
  Engine target() const override { return Engine::Postgres; }
  bool exec(const QString &sql, QString *error) override {
    QStringList ignored;
    return rows(sql, &ignored, error);
  }
  bool rows(const QString &sql, QStringList *out, QString *error) override {
    // PQexec takes several statements in one text, as the functions script holds. The status is
    // that of the last statement.
    PGresult *r = PQexec(db_, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    // COMMAND_OK covers statements without rows, such as SET and CREATE. Any other status counts
    // as failure.
    const bool ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    if (!ok) *error = QString::fromUtf8(PQresultErrorMessage(r));
    // Rows are read only on success, so a failure leaves `out` as it was.
    for (int row = 0; ok && row < PQntuples(r); ++row) {
      QStringList values;
      for (int c = 0; c < PQnfields(r); ++c)
        values << (PQgetisnull(r, row, c) ? QStringLiteral("NULL")
                                          : canonical(QString::fromUtf8(PQgetvalue(r, row, c))));
      *out << values.join(QLatin1Char('|'));
    }
    // Cleared on every path; the values were copied into QStrings already.
    PQclear(r);
    return ok;
  }

 private:
  // Only for the admin statements, which return no rows; anything but COMMAND_OK is false.
  static bool run(PGconn *c, const QString &sql) {
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
  }
  // Connected to the caller's database; it creates and drops the test's database and outlives db_.
  PGconn *admin_;
  // The test's own database, null until it has been created and connected.
  PGconn *db_ = nullptr;
  // Empty until the admin connection worked; the destructor drops the database only when it is
  // set.
  QString name_;
};

// The server's functions script, from the resource that initSchemaResources registers. An
// unreadable resource gives an empty text, which SetUp fails on.
QString functionsSql() {
  QFile f(QStringLiteral(":/schema/pg/functions.sql"));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

// The engine is the parameter. SetUp makes a fresh one for each test, and TearDown drops it.
class DialectEngines : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    initSchemaResources();
    // Date(), Now() and Time() then read 10:15:30 on 2024-05-06. The DateDiff case depends on this
    // too: only clients 1 and 2 are more than 90 days before that day.
    Clock::setOverride([] { return QDateTime(QDate(2024, 5, 6), QTime(10, 15, 30)); });
    // The file needs nothing beyond the functions its constructor registered.
    if (GetParam() == Engine::SQLite) {
      engine_ = std::make_unique<SqliteEngine>();
      return;
    }
    // qgetenv gives an empty text for an unset variable too, hence the separate check just below.
    const QByteArray server = qgetenv("CALVASTO_TEST_SERVER");
    // Set but empty: the server of the PG* variables, as inside pg_virtualenv.
    if (!qEnvironmentVariableIsSet("CALVASTO_TEST_SERVER")) GTEST_SKIP() << "CALVASTO_TEST_SERVER names no server";
    auto pg = std::make_unique<ServerEngine>(server);
    QString error;
    // An ASSERT failing in SetUp stops the test before its body, with the server's message.
    ASSERT_TRUE(pg->ready(&error)) << error.toStdString();
    // The session settings the office's connection uses: dates written the ISO way.
    ASSERT_TRUE(pg->exec(QStringLiteral("SET DateStyle = ISO"), &error)) << error.toStdString();
    const QString functions = functionsSql();
    ASSERT_FALSE(functions.isEmpty());
    // The whole script goes in one PQexec, before any statement of the test.
    ASSERT_TRUE(pg->exec(functions, &error)) << error.toStdString();
    engine_ = std::move(pg);
  }
  void TearDown() override {
    // Reset before the clock, so a server database is dropped while the fixture still stands.
    engine_.reset();
    // Set back to an empty function, so the fixed time does not outlive the test.
    Clock::setOverride({});
  }

  // Translated for the engine under test. A failure is only an EXPECT, so later statements still
  // run; the message carries the translated SQL.
  void exec(const QString &jet) {
    const QString sql = DAL::translateJet(jet, DAL::JoinOrder::LeftToRight, GetParam());
    QString error;
    EXPECT_TRUE(engine_->exec(sql, &error)) << error.toStdString() << "\n" << sql.toStdString();
  }
  // On failure it returns the rows gathered so far, none on the server.
  QStringList rows(const QString &jet) {
    const QString sql = DAL::translateJet(jet, DAL::JoinOrder::LeftToRight, GetParam());
    QString error;
    QStringList out;
    EXPECT_TRUE(engine_->rows(sql, &out, &error)) << error.toStdString() << "\n" << sql.toStdString();
    return out;
  }

  std::unique_ptr<Engine_> engine_;
};

TEST_P(DialectEngines, StatementsGiveTheSameRows) {
  // Run again in each test, since each engine starts empty.
  for (const char *s : kSetup) exec(QString::fromUtf8(s));
  for (const Case &c : kCases) {
    // The case's name goes into any failure's message, since all cases share one test.
    SCOPED_TRACE(c.what);
    const QStringList got = rows(QString::fromUtf8(c.jet));
    // A failing case does not stop the ones after it.
    EXPECT_EQ(got, c.rows) << c.jet << "\n" << got.join(QLatin1Char('\n')).toStdString();
  }
}

// The wizard's ticked reports come as lists of thousands of keys, which the server reads as one
// array: in and out of such a list, the same rows.
TEST_P(DialectEngines, LongListsOfKeysGiveTheSameRows) {
  for (const char *s : kSetup) exec(QString::fromUtf8(s));
  QStringList keys;
  // 3, 5, … 2999 makes 1499 keys; of the keys 1 to 4, only 3 is among them.
  for (int k = 3; k < 3000; k += 2) keys << QString::number(k);  // 3 and every odd key after it
  const QString list = keys.join(QStringLiteral(", "));
  // Only key 3 is in the list.
  EXPECT_EQ(rows(QStringLiteral("SELECT CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID IN (") + list +
                 QStringLiteral(") ORDER BY 1")),
            QStringList{QStringLiteral("3")});
  // Outside the list are 1, 2 and 4; of these, ATTIVO is 0 for 2 and 4, while client 1's is True.
  EXPECT_EQ(rows(QStringLiteral("SELECT CLIENTI_ID FROM CLIENTI WHERE CLIENTI_ID NOT IN (") + list +
                 QStringLiteral(") AND ATTIVO=0 ORDER BY 1")),
            (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
  // NOT before the column negates the whole IN test: keys 1, 2 and 4 remain, a count of 3.
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOT CLIENTI_ID IN (") + list + QStringLiteral(")")),
            QStringList{QStringLiteral("3")});
}

TEST_P(DialectEngines, IdentityIsTheInsertingConnectionsKey) {
  for (const char *s : kSetup) exec(QString::fromUtf8(s));
  // The fifth row, so its counter gives key 5.
  exec(QStringLiteral("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES('Nuovo')"));
  EXPECT_EQ(rows(QStringLiteral("SELECT @@IDENTITY")), QStringList{"5"});
  exec(QStringLiteral("CREATE TABLE NOTE_CLIENTI (CLIENTI_ID INTEGER, TESTO TEXT)"));
  // The CREATE TABLE in between must not change @@IDENTITY: the note gets key 5, and the join
  // finds 'Nuovo'.
  exec(QStringLiteral("INSERT INTO NOTE_CLIENTI (CLIENTI_ID, TESTO) VALUES(@@IDENTITY, 'a')"));
  EXPECT_EQ(rows(QStringLiteral("SELECT C.RAGIONE_SOCIALE FROM CLIENTI C INNER JOIN NOTE_CLIENTI N ON "
                                "N.CLIENTI_ID = C.CLIENTI_ID")),
            QStringList{"Nuovo"});
}

TEST_P(DialectEngines, SchemaChangesOfAnUpgradeRun) {
  // Runs on an engine with no kSetup rows, so NOTIZIE's keys start at 1.
  for (const char *s : kUpgrade) exec(QString::fromUtf8(s));
  EXPECT_EQ(rows(QString::fromUtf8(kUpgradeCheck)), kUpgradeRows);
  // The same text compares without regard to case in the new table too.
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM NOTIZIE WHERE TITOLO = 'scadenza'")), QStringList{"1"});
}

// Each test runs twice, its name ending in File or Server. The Server runs are skipped when
// CALVASTO_TEST_SERVER is unset.
INSTANTIATE_TEST_SUITE_P(BothEngines, DialectEngines, ::testing::Values(Engine::SQLite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine> &info) {
                           return info.param == Engine::SQLite ? std::string("File") : std::string("Server");
                         });

}  // namespace
