// The translator from the program's dialect (Jet) to SQLite: the text it produces, and what
// translated statements do on an in-memory database with the dialect's functions registered.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "sqliterows.h"
#include "dal/clock.h"
#include "dal/dberror.h"
#include "dal/dialect.h"
#include "dal/entryorder.h"

namespace {

// One test case: a label reported when the case fails, the statement in Jet's dialect, and the
// text the translator must return. The last field keeps its name even in the server tables, where
// it holds the PostgreSQL text.
struct Translation {
  const char *what;
  const char *jet;
  const char *sqlite;
};

const Translation kTranslations[] = {
    // Literals and words
    {"double quotes are strings", R"(SELECT format(T,"h:m"), "l'a" FROM X)",
     "SELECT format(T,'h:m'), 'l''a' FROM X"},
    {"nothing inside a literal is touched", R"(SELECT 'a & "b" + NOT True' FROM T)",
     R"(SELECT 'a & "b" + NOT True' FROM T)"},
    {"True and False", "SELECT E.ID,True as Sel, False AS CONFERMATO FROM E WHERE da_fatturare = True",
     "SELECT E.ID,-1 as Sel, 0 AS CONFERMATO FROM E WHERE da_fatturare = -1"},
    {"a column named True stays", "SELECT T.True FROM T", "SELECT T.True FROM T"},
    {"identity", "SELECT @@IDENTITY", "SELECT last_insert_rowid()"},
    {"identity in VALUES", "INSERT INTO NEWS_EMPLOYEE_RT(NEWS_ID,EMPLOYEE_ID) VALUES(@@IDENTITY,5)",
     "INSERT INTO NEWS_EMPLOYEE_RT(NEWS_ID,EMPLOYEE_ID) VALUES(last_insert_rowid(),5)"},
    {"DISTINCTROW", "SELECT DISTINCTROW A FROM T", "SELECT DISTINCT A FROM T"},
    {"Jet date literal, month first", "SELECT A FROM T WHERE D >= #5/4/2006# AND E < #5/4/2006 10:30#",
     "SELECT A FROM T WHERE D >= '2006-05-04' AND E < '2006-05-04 10:30:00'"},
    {"keyword-named functions", "SELECT IIF(IsNull(S.D),'No',S.D), left(R.NOTE,30), Right(X, 2) FROM R",
     "SELECT IIF(jet_isnull(S.D),'No',S.D), jet_left(R.NOTE,30), jet_right(X, 2) FROM R"},
    {"joins keep their words", "SELECT * FROM (A LEFT JOIN B ON A.X=B.X) RIGHT JOIN C ON C.Y='a'",
     "SELECT * FROM (A LEFT JOIN B ON A.X=B.X) RIGHT JOIN C ON C.Y='a'"},
    {"blanks, case and VALUES without blank pass", "insert into DIVISION (DESCRIZIONE)VALUES('x')  ;",
     "insert into DIVISION (DESCRIZIONE)VALUES('x')  ;"},
    {"bracketed names pass", "select  a AS [TEMPO IMP] from t", "select  a AS [TEMPO IMP] from t"},
    {"comments are dropped", "SELECT A/*x*/FROM T -- fine\n WHERE B='--' /* aperto",
     "SELECT A FROM T  \n WHERE B='--'  "},
    // TOP
    {"TOP", "SELECT TOP 1 CLIENTI_ID FROM CLIENTI ORDER BY CLIENTI_ID DESC",
     "SELECT CLIENTI_ID FROM CLIENTI ORDER BY CLIENTI_ID DESC LIMIT 1"},
    {"TOP with star", "SELECT TOP 1 * FROM A WHERE X=3", "SELECT * FROM A WHERE X=3 LIMIT 1"},
    {"TOP with DISTINCT", "SELECT DISTINCT TOP 7 B FROM T ;", "SELECT DISTINCT B FROM T LIMIT 7 ;"},
    {"TOP in a subquery and outside",
     "SELECT TOP 2 A FROM T WHERE ID IN (SELECT TOP 1 ID FROM U ORDER BY ID DESC) ORDER BY A",
     "SELECT A FROM T WHERE ID IN (SELECT ID FROM U ORDER BY ID DESC LIMIT 1) ORDER BY A LIMIT 2"},
    {"TOP in the first branch of a UNION", "SELECT TOP 1 A FROM T ORDER BY A UNION ALL SELECT B FROM U",
     "SELECT * FROM (SELECT A FROM T ORDER BY A LIMIT 1) UNION ALL SELECT B FROM U"},
    {"TOP in the last branch: the ORDER BY stays the compound's",
     "SELECT A FROM T UNION SELECT TOP 2 B FROM U ORDER BY 1",
     "SELECT A FROM T UNION SELECT * FROM (SELECT B FROM U LIMIT 2) ORDER BY 1"},
    // ANY
    {">= ANY",
     "SELECT TOP 1 NEWS_ID FROM NEWS WHERE NEWS_ID>=ANY(SELECT NEWS_ID FROM NEWS) ORDER BY NEWS_ID DESC",
     "SELECT NEWS_ID FROM NEWS WHERE NEWS_ID>=(SELECT MIN(NEWS_ID) FROM NEWS) ORDER BY NEWS_ID DESC LIMIT 1"},
    {"< ANY and = ANY", "SELECT A FROM T WHERE A < ANY (SELECT DISTINCT B FROM U) AND C=ANY(SELECT D FROM V)",
     "SELECT A FROM T WHERE A < (SELECT DISTINCT MAX(B) FROM U) AND C IN(SELECT D FROM V)"},
    // NOT
    {"NOT of a column", "SELECT * FROM CONF_APPLICATION WHERE NOT VALORE",
     "SELECT * FROM CONF_APPLICATION WHERE calv_not(VALORE)"},
    {"NOT in SET", "UPDATE ACTIVITY SET DOWNLOAD=NOT DOWNLOAD WHERE DOWNLOAD AND EMPLOYEE_ID=3",
     "UPDATE ACTIVITY SET DOWNLOAD=calv_not(DOWNLOAD) WHERE DOWNLOAD AND EMPLOYEE_ID=3"},
    {"NOT of a parenthesised column", " WHERE (1=1)  AND ((NOT (RISERVATO)) OR CREATO_DA=4)",
     " WHERE (1=1)  AND ((calv_not((RISERVATO))) OR CREATO_DA=4)"},
    {"NOT of a qualified column and of a call",
     "WHERE NOT RAPPORTINI.DA_FATTURARE AND NOT IsNull(X) OR NOT [A B]",
     "WHERE calv_not(RAPPORTINI.DA_FATTURARE) AND calv_not(jet_isnull(X)) OR calv_not([A B])"},
    {"NOT that SQLite already reads the Jet way",
     "WHERE A NOT IN(1,2) AND B IS NOT NULL AND NOT EXISTS (SELECT 1 FROM T) AND C Not Like 'x%' "
     "AND D NOT BETWEEN 1 AND 2 AND NOT A = 1 AND NOT (SELECT X FROM T)",
     "WHERE A NOT IN(1,2) AND B IS NOT NULL AND NOT EXISTS (SELECT 1 FROM T) AND C Not Like 'x%' "
     "AND D NOT BETWEEN 1 AND 2 AND NOT A = 1 AND NOT (SELECT X FROM T)"},
    {"NOT NULL in a definition", "CREATE TABLE T (A INTEGER NOT NULL, B TEXT NOT NULL)",
     "CREATE TABLE T (A INTEGER NOT NULL, B TEXT COLLATE NOCASEIT NOT NULL)"},
    // & and +
    {"& between date and time",
     R"(SELECT A.DATA_PIANIFICATA&" "& A.ORA_PIANIFICATA as Inizio FROM ACTIVITY AS A)",
     "SELECT calv_concat(A.DATA_PIANIFICATA,' ',A.ORA_PIANIFICATA) as Inizio FROM ACTIVITY AS A"},
    {"& is below arithmetic", "SELECT A & B + 1 & C * 2, N & -1 FROM T",
     "SELECT calv_concat(A,calv_add(B,1),C * 2), calv_concat(N,-1) FROM T"},
    {"& is above comparisons", "SELECT X FROM T WHERE A & 'x' = B & 'y' AND (C&D) LIKE '%a%'",
     "SELECT X FROM T WHERE calv_concat(A,'x') = calv_concat(B,'y') AND (calv_concat(C,D)) LIKE '%a%'"},
    {"+ between texts", "SELECT NOME+' '+COGNOME+';',CONFERMATO FROM EMPLOYEE",
     "SELECT calv_add(calv_add(calv_add(NOME,' '),COGNOME),';'),CONFERMATO FROM EMPLOYEE"},
    {"+ on columns and numbers",
     "UPDATE NUMERI_FATTURE SET PROGRESSIVO=PROGRESSIVO+1 WHERE ANNO=YEAR(DATE())",
     "UPDATE NUMERI_FATTURE SET PROGRESSIVO=calv_add(PROGRESSIVO,1) WHERE ANNO=YEAR(DATE())"},
    {"+ chains, signs and number literals", "SELECT 1+2, A-B+C, -A + B, A*-1+2, A - -1 FROM T",
     "SELECT 1+2, calv_add(A-B,C), calv_add(-A,B), calv_add(A*-1,2), A - -1 FROM T"},
    // Division
    {"/ divides as decimals", "SELECT A/B, 7/2*2, SUM(X)/COUNT(*), 1+A/-2 FROM T",
     "SELECT A*1.0/B, 7*1.0/2*2, SUM(X)*1.0/COUNT(*), calv_add(1,A*1.0/-2) FROM T"},
    // Column types
    {"Jet's column types in CREATE TABLE",
     "CREATE TABLE U (ID COUNTER(1,1) PRIMARY KEY, A BIT, B YESNO NOT NULL, C LOGICAL DEFAULT -1, D LONG, "
     "E SHORT, F BYTE, G SINGLE, H DOUBLE, I CURRENCY, J DATETIME, K DATE, L TIME, M TEXT(50), N MEMO, "
     "O VARCHAR(10) COLLATE BINARY, CONSTRAINT X UNIQUE (A))",
     "CREATE TABLE U (ID INTEGER PRIMARY KEY AUTOINCREMENT, A BOOLEAN DEFAULT 0, B BOOLEAN DEFAULT 0 NOT "
     "NULL, "
     "C BOOLEAN DEFAULT -1, D INTEGER, E SMALLINT, F SMALLINT, G DOUBLE, H DOUBLE, I DOUBLE, J DATETIME, "
     "K DATE, L TIME, M TEXT(50) COLLATE NOCASEIT, N LONGTEXT COLLATE NOCASEIT, O VARCHAR(10) COLLATE "
     "BINARY, "
     "CONSTRAINT X UNIQUE (A))"},
    {"a counter without a key of its own becomes the key", "CREATE TABLE U ([Numero] COUNTER, Nome TEXT)",
     "CREATE TABLE U ([Numero] INTEGER PRIMARY KEY AUTOINCREMENT, Nome TEXT COLLATE NOCASEIT)"},
    {"a counter beside a table key is a number", "CREATE TABLE U (N COUNTER, K TEXT(5), PRIMARY KEY (K))",
     "CREATE TABLE U (N INTEGER, K TEXT(5) COLLATE NOCASEIT, PRIMARY KEY (K))"},
    {"Jet's column types in ALTER TABLE ... ADD", "ALTER TABLE CLIENTI ADD COLUMN NOTE MEMO;",
     "ALTER TABLE CLIENTI ADD COLUMN NOTE LONGTEXT COLLATE NOCASEIT;"},
    {"ADD without COLUMN", "alter table CLIENTI add Attivo bit",
     "alter table CLIENTI add Attivo BOOLEAN DEFAULT 0"},
    {"other statements keep their words", "SELECT CAST(A AS TEXT), Date FROM T WHERE Text='x'",
     "SELECT CAST(A AS TEXT), Date FROM T WHERE Text='x'"},
    // RIGHT JOIN, written left to right
    {"RIGHT JOIN of a parenthesised join becomes its LEFT JOIN",
     "SELECT R.ID,V.COGNOME FROM EMPLOYEE AS V RIGHT JOIN ((RAPPORTINI AS R INNER JOIN CLIENTI AS C ON "
     "R.C=C.C) INNER JOIN VOCI RV ON R.V=RV.V) ON V.ID=R.VER WHERE R.E=3 ORDER BY R.ID",
     "SELECT R.ID,V.COGNOME FROM ((RAPPORTINI AS R INNER JOIN CLIENTI AS C ON R.C=C.C) INNER JOIN VOCI RV ON "
     "R.V=RV.V) LEFT JOIN EMPLOYEE AS V ON V.ID=R.VER WHERE R.E=3 ORDER BY R.ID"},
    {"RIGHT OUTER JOIN, lower case, no alias", "select a.x from a right outer join b on a.k=b.k",
     "select a.x from b LEFT JOIN a on a.k=b.k"},
    {"nested RIGHT JOINs inside an INNER JOIN",
     "SELECT S.D FROM C INNER JOIN (E RIGHT JOIN (V RIGHT JOIN (T INNER JOIN S ON T.I=S.T) ON V.I=S.V) ON "
     "E.I=S.E) ON C.I=S.C WHERE D>=1",
     "SELECT S.D FROM C INNER JOIN (((T INNER JOIN S ON T.I=S.T) LEFT JOIN V ON V.I=S.V) LEFT JOIN E ON "
     "E.I=S.E) ON C.I=S.C WHERE D>=1"},
    {"a join on the left goes in parentheses, a join after the condition stays",
     "SELECT A.X FROM A INNER JOIN B ON A.K=B.K RIGHT JOIN C ON C.K=B.K AND C.Z='x' LEFT JOIN D ON D.K=C.K",
     "SELECT A.X FROM C LEFT JOIN (A INNER JOIN B ON A.K=B.K) ON C.K=B.K AND C.Z='x' LEFT JOIN D ON D.K=C.K"},
    {"the condition's own Left( and NOT are still translated",
     "SELECT B.X FROM A RIGHT JOIN B ON Left(A.N,2)=B.N AND NOT B.F",
     "SELECT B.X FROM B LEFT JOIN A ON jet_left(A.N,2)=B.N AND calv_not(B.F)"},
    {"in a subquery under SELECT *", "SELECT * FROM T WHERE ID IN (SELECT B.ID FROM A RIGHT JOIN B ON A.K=B.K)",
     "SELECT * FROM T WHERE ID IN (SELECT B.ID FROM B LEFT JOIN A ON A.K=B.K)"},
    {"SELECT * keeps its column order: as written", "SELECT TOP 3 * FROM A RIGHT JOIN B ON A.K=B.K",
     "SELECT * FROM A RIGHT JOIN B ON A.K=B.K LIMIT 3"},
    {"Right( as a call is no join", "SELECT Right(A.X,2) FROM A WHERE Right(A.X,1)='a'",
     "SELECT jet_right(A.X,2) FROM A WHERE jet_right(A.X,1)='a' COLLATE NOCASEIT"},
    // Literals compared with expressions
    {"a literal compared with a call takes the text collation", " AND LEFT(RAGIONE_SOCIALE,1) = 'A'",
     " AND jet_left(RAGIONE_SOCIALE,1) = 'A' COLLATE NOCASEIT"},
};

// Each case goes through the one-argument form. The label is streamed into the failure message, so
// a broken case names itself while the loop still checks the rest. Further examples: "A & B + 1 &
// C * 2" gives calv_concat(A,calv_add(B,1),C * 2). + binds tighter than &, and a chain of &
// becomes one call with three arguments. "/" gains "*1.0" on its left, so 7/2*2 computes 7.0/2*2 =
// 7.0 rather than the integer 3*2 = 6.
TEST(DialectTranslation, RewritesEachConstruct) {
  // In CREATE TABLE, a text column without COLLATE gets NOCASEIT, and one with COLLATE BINARY
  // keeps it. BIT, YESNO and LOGICAL become BOOLEAN DEFAULT 0, but an explicit DEFAULT -1 is kept.
  // COUNTER becomes the AUTOINCREMENT key only when the table declares no other PRIMARY KEY.
  // SELECT * with a RIGHT JOIN is not swapped, because swapping would change the order of its
  // columns.
  for (const Translation &t : kTranslations)
    EXPECT_EQ(DAL::translateJet(QString::fromUtf8(t.jet)), QString::fromUtf8(t.sqlite)) << t.what;
}

// Four unclosed literals: a single quote, a double quote, a bracket, and 'a''. In the last one the
// doubled quote is an escaped quote, so the literal is still open at the end.
TEST(DialectTranslation, UnterminatedLiteralsAreErrors) {
  for (const char *sql :
       {"SELECT 'abc FROM T", R"(SELECT "abc FROM T)", "SELECT [abc FROM T", "SELECT 'a''"}) {
    try {
      DAL::translateJet(QString::fromUtf8(sql));
      // Reached only if translateJet returned. ADD_FAILURE records the failure without stopping,
      // so the other inputs are still tried.
      ADD_FAILURE() << "no error for " << sql;
    } catch (const DAL::DbError &e) {
      // The error reports number 0 and carries the statement exactly as given, before any
      // translation. The description is checked only for the expected phrase.
      EXPECT_EQ(e.number, 0);
      EXPECT_EQ(e.statement, QString::fromUtf8(sql));
      EXPECT_TRUE(e.description.contains(QStringLiteral("non terminato"))) << e.description.toStdString();
    }
  }
}

// translateJet refuses text with more than one statement, and it refuses the words that would end,
// open or bypass the caller's transaction. A command therefore cannot commit or roll back work it
// does not own.
TEST(DialectTranslation, CommandsHoldOneStatementThatKeepsTheTransaction) {
  // One refused input: the statement and the phrase its error description must contain.
  const struct {
    const char *sql;
    const char *says;
  } refused[] = {
      {"UPDATE T SET A=1 WHERE 1=0; DELETE FROM T", "una sola istruzione"},
      {"SELECT 1;;", "una sola istruzione"},
      {"SELECT 1 -- x\n ; SELECT 2", "una sola istruzione"},
      {"COMMIT", "COMMIT non ammessa"},
      {"  begin transaction", "BEGIN non ammessa"},
      {"/* prima */ ROLLBACK;", "ROLLBACK non ammessa"},
      {"END", "END non ammessa"},
      {"SAVEPOINT s", "SAVEPOINT non ammessa"},
      {"RELEASE s", "RELEASE non ammessa"},
      {"VACUUM", "VACUUM non ammessa"},
      {"ATTACH DATABASE 'x.db' AS x", "ATTACH non ammessa"},
      {"DETACH x", "DETACH non ammessa"},
  };
  // "SELECT 1;;" counts its empty second statement. A semicolon after a "--" comment still
  // separates statements. The refused word is found after leading blanks or a block comment, and
  // in lower case too.
  for (const auto &c : refused) {
    // SCOPED_TRACE adds the statement to every failure raised inside this iteration, including the
    // two EXPECTs in the catch block.
    SCOPED_TRACE(c.sql);
    try {
      DAL::translateJet(QString::fromUtf8(c.sql));
      ADD_FAILURE() << "accepted";
    } catch (const DAL::DbError &e) {
      EXPECT_TRUE(e.description.contains(QString::fromUtf8(c.says))) << e.description.toStdString();
      // Like unclosed literals, a refusal carries the untranslated statement.
      EXPECT_EQ(e.statement, QString::fromUtf8(c.sql));
    }
  }
  // A trigger's body holds statements of its own: the definition ends after END.
  EXPECT_NO_THROW(DAL::translateJet("CREATE TRIGGER X AFTER INSERT ON T BEGIN UPDATE T SET A=1; END; "));
  // Semicolons inside the BEGIN...END body of a trigger do not split it, and one trailing
  // semicolon with blanks is accepted. A further statement after END is refused, even for a TEMP
  // trigger.
  EXPECT_THROW(DAL::translateJet("CREATE TEMP TRIGGER X AFTER INSERT ON T BEGIN SELECT 1; END; DROP TABLE T"),
               DAL::DbError);
  // A semicolon and control words inside a string literal are text, not statement boundaries.
  EXPECT_NO_THROW(DAL::translateJet("SELECT 'COMMIT; END'"));
}

// The limit lies exactly between 1000 and 1001 nested parentheses. The depth of 50000 checks that
// input far beyond it still ends in the same DbError.
TEST(DialectTranslation, NestingBeyondTheLimitIsAnErrorNotACrash) {
  // Builds "SELECT " followed by depth open parentheses, the digit 1, and as many closing ones.
  // For example, depth 2 gives "SELECT ((1))".
  auto nested = [](int depth) {
    return QStringLiteral("SELECT ") + QString(depth, QLatin1Char('(')) + QStringLiteral("1") +
           QString(depth, QLatin1Char(')'));
  };
  // A depth of exactly 1000 must translate without error.
  EXPECT_NO_THROW(DAL::translateJet(nested(1000)));
  for (int depth : {1001, 50000}) {
    SCOPED_TRACE(depth);
    const QString sql = nested(depth);
    try {
      DAL::translateJet(sql);
      ADD_FAILURE() << "accepted";
    } catch (const DAL::DbError &e) {
      EXPECT_TRUE(e.description.contains("troppo annidata")) << e.description.toStdString();
      // As with other refusals, the error carries the whole untranslated text, here up to 50000
      // parentheses on each side.
      EXPECT_EQ(e.statement, sql);
    }
  }
}

// An in-memory database with the dialect's functions; statements are given in Jet's dialect.
class DialectDb : public ::testing::Test {
 protected:
  // Each test gets a new empty in-memory database. The dialect's functions are registered before
  // any statement runs, because translated text calls calv_not, calv_concat, jet_left and the
  // rest. An ASSERT here ends the test before its body runs.
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    ASSERT_TRUE(DAL::registerJetFunctions(db_));
  }
  // Closes the connection that SetUp opened.
  void TearDown() override { sqlite3_close(db_); }

  // Runs a Jet statement for its effect. sqlite3_exec runs every statement in the translated text.
  // A failure is recorded with SQLite's message and the translated SQL, so the reader sees what
  // was actually run.
  void exec(const QString &jet) {
    const QByteArray sql = DAL::translateJet(jet).toUtf8();
    char *msg = nullptr;
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK)
      ADD_FAILURE() << (msg ? msg : "?") << "\n" << sql.constData();
    // sqlite3_free accepts a null pointer, so this runs whether or not an error message was set.
    sqlite3_free(msg);
  }

  // Every row of a query, each row's values joined by "|" (NULL shown as "NULL").
  QStringList rows(const QString &jet) {
    const QByteArray sql = DAL::translateJet(jet).toUtf8();
    QStringList out;
    QString error;
    if (!sqliteRows(db_, sql, &out, &error)) ADD_FAILURE() << error.toStdString() << "\n" << sql.constData();
    return out;
  }

  // Compiles the translated statement without running it. This shows that tables, columns and
  // registered functions all resolve. On failure, SQLite's message and the translated text go to
  // error, which is left untouched on success.
  bool prepares(const QString &jet, QString *error) {
    const QByteArray sql = DAL::translateJet(jet).toUtf8();
    sqlite3_stmt *st = nullptr;
    const bool ok = sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) == SQLITE_OK;
    if (!ok) *error = QString::fromUtf8(sqlite3_errmsg(db_)) + QLatin1Char('\n') + QString::fromUtf8(sql);
    // sqlite3_finalize on a null statement is a harmless no-op, so this also covers a prepare that
    // failed.
    sqlite3_finalize(st);
    return ok;
  }

  // Null until SetUp opens the database. The fixture owns the connection and TearDown closes it.
  sqlite3 *db_ = nullptr;
};

// Four activities. Row 4 falls on another date. Row 3 is excluded by its state in the first query
// but kept in the second.
TEST_F(DialectDb, BusyCheckStatementRunsUnchanged) {
  exec(
      "CREATE TABLE ACTIVITY (ACTIVITY_ID INTEGER PRIMARY KEY, DATA_PIANIFICATA DATE, ORA_PIANIFICATA TIME, "
      "TEMPO_STIMATO TIME, EMPLOYEE_ID INTEGER, SALE_RIUNIONI_ID INTEGER, STATO TEXT)");
  exec("INSERT INTO ACTIVITY VALUES (1,'2006-05-04','10:00:00','01:00:00',7,2,'Pianificata')");
  exec("INSERT INTO ACTIVITY VALUES (2,'2006-05-04','11:30:00',NULL,7,2,'In Corso')");
  exec("INSERT INTO ACTIVITY VALUES (3,'2006-05-04','09:00:00','00:30:00',7,2,'Eseguita')");
  exec("INSERT INTO ACTIVITY VALUES (4,'2006-05-05','09:00:00','00:30:00',7,2,'Pianificata')");
  // The shared head of the two checks. "&" with " " joins date and time into one text. DATEADD "n"
  // adds the estimated time as minutes, and DateSerial(2006,5,4) must equal the stored
  // '2006-05-04'.
  const QString fixed = QStringLiteral(
      "SELECT A.DATA_PIANIFICATA&\" \"& A.ORA_PIANIFICATA as Inizio,"
      "IIF(IsNull(Tempo_Stimato),0,DATEADD(\"n\",Hour(Tempo_Stimato)*60+"
      "Minute(Tempo_Stimato),Data_Pianificata&\" \"&Ora_Pianificata)) as Termine "
      "FROM ACTIVITY AS A "
      "WHERE A.DATA_PIANIFICATA=DateSerial(2006,5,4)");
  // Row 1 starts at 10:00 and its estimate of 01:00:00 gives 1*60+0 = 60 minutes, so it ends at
  // 11:00:00. Row 2 has no estimate, so IIF gives 0. ORDER BY on the time puts row 1 first.
  EXPECT_EQ(rows(fixed + " AND A.EMPLOYEE_ID=7 AND A.STATO NOT IN('Annullata','Eseguita') AND ACTIVITY_ID<>9"
                         " ORDER BY ORA_PIANIFICATA"),
            QStringList({"2006-05-04 10:00:00|2006-05-04 11:00:00", "2006-05-04 11:30:00|0"}));
  // By room 2, excluding only 'Annullata': rows 1, 2 and 3 on the chosen date.
  EXPECT_EQ(rows(fixed + " AND A.SALE_RIUNIONI_ID=2 AND STATO<>'Annullata' ORDER BY ORA_PIANIFICATA").size(),
            3);
}

// Two news rows get keys 1 and 2 in insertion order.
TEST_F(DialectDb, TopAnyAndIdentityRun) {
  exec("CREATE TABLE NEWS (NEWS_ID INTEGER PRIMARY KEY AUTOINCREMENT, OGGETTO TEXT)");
  exec("CREATE TABLE NEWS_EMPLOYEE_RT (NEWS_ID INTEGER, EMPLOYEE_ID INTEGER)");
  exec("INSERT INTO NEWS(OGGETTO) VALUES('a')");
  exec("INSERT INTO NEWS(OGGETTO) VALUES('b')");
  // last_insert_rowid() is read before this row is added, so it still holds the key of the second
  // NEWS insert: 2.
  exec("INSERT INTO NEWS_EMPLOYEE_RT(NEWS_ID,EMPLOYEE_ID) VALUES(@@IDENTITY,5)");
  EXPECT_EQ(rows("SELECT NEWS_ID,EMPLOYEE_ID FROM NEWS_EMPLOYEE_RT"), QStringList({"2|5"}));
  // >=ANY becomes >= MIN, which accepts every key. TOP 1 after DESC order then keeps only 2.
  EXPECT_EQ(rows("SELECT TOP 1 NEWS_ID FROM NEWS WHERE NEWS_ID>=ANY(SELECT NEWS_ID FROM NEWS) "
                 "ORDER BY NEWS_ID DESC"),
            QStringList({"2"}));
  // The first branch takes the smallest subject, 'a'. The second branch's TOP 1 has no order of
  // its own, because ORDER BY 1 DESC belongs to the compound. Its one row here is 'a', and UNION
  // ALL keeps both copies.
  EXPECT_EQ(rows("SELECT TOP 1 OGGETTO FROM NEWS ORDER BY OGGETTO UNION ALL SELECT TOP 1 OGGETTO FROM NEWS"
                 " ORDER BY 1 DESC"),
            QStringList({"a", "a"}));
  // True and False reach SQLite as -1 and 0.
  EXPECT_EQ(rows("SELECT True AS S, False FROM NEWS WHERE NEWS_ID=1"), QStringList({"-1|0"}));
}

// Values stored as text test calv_not on something other than numbers.
TEST_F(DialectDb, NotOnBareOperands) {
  exec("CREATE TABLE CONF_APPLICATION (NOME TEXT, VALORE TEXT)");
  exec(
      "INSERT INTO CONF_APPLICATION VALUES "
      "('zero','0'),('uno','1'),('testo','x'),('nullo',NULL),('meno','-1')");
  // Only '0' counts as false under NOT. '1', '-1' and 'x' do not, and the NULL row is not selected
  // either.
  EXPECT_EQ(rows("SELECT NOME FROM CONF_APPLICATION WHERE NOT VALORE"), QStringList({"zero"}));

  exec("CREATE TABLE ACTIVITY (ACTIVITY_ID INTEGER, DOWNLOAD INTEGER)");
  exec("INSERT INTO ACTIVITY VALUES (1,-1),(2,0),(3,1)");
  // The WHERE keeps row 1 (-1). Row 2 (0) is false and row 3 is excluded by ID<3. NOT -1 stores 0.
  exec("UPDATE ACTIVITY SET DOWNLOAD=NOT DOWNLOAD WHERE DOWNLOAD AND ACTIVITY_ID<3");
  // Row 1 is now 0, row 2 was already 0, and row 3 is untouched at 1.
  EXPECT_EQ(rows("SELECT DOWNLOAD FROM ACTIVITY ORDER BY ACTIVITY_ID"), QStringList({"0", "0", "1"}));
  // NOT of a parenthesised column selects rows 1 and 2, both 0, and OR adds row 3.
  EXPECT_EQ(rows("SELECT ACTIVITY_ID FROM ACTIVITY WHERE (NOT (DOWNLOAD)) OR ACTIVITY_ID=3"),
            QStringList({"1", "2", "3"}));
}

// The second employee's NULL name and number show how + and & differ.
TEST_F(DialectDb, ConcatenationAndAddition) {
  exec("CREATE TABLE EMPLOYEE (EMPLOYEE_ID INTEGER, NOME TEXT, COGNOME TEXT, N INTEGER)");
  exec("INSERT INTO EMPLOYEE VALUES (1,'Anna','Rossi',41),(2,NULL,'Bianchi',NULL)");
  // + propagates NULL while & treats it as empty: NULL+' '+'Bianchi' is NULL, but NULL & ' ' &
  // 'Bianchi' is " Bianchi". In 'N'&N+1 the + is applied first, so N=41 gives "N42" and NULL gives
  // just "N". ORDER BY 1 puts the NULL row first.
  EXPECT_EQ(rows("SELECT NOME+' '+COGNOME, NOME & ' ' & COGNOME, N+1, 'N'&N+1 FROM EMPLOYEE ORDER BY 1"),
            QStringList({"NULL| Bianchi|NULL|N", "Anna Rossi|Anna Rossi|42|N42"}));
  // A text that holds a number adds; a date moves by days.
  EXPECT_EQ(rows("SELECT '12'+3, '12'+'3', '2006-05-04'+1, 1.5+1"), QStringList({"15|123|2006-05-05|2.5"}));
}

// The column's own collation and the one added to a compared literal decide the matches.
TEST_F(DialectDb, LiteralComparedWithExpressionIgnoresCase) {
  exec("CREATE TABLE CLIENTI (RAGIONE_SOCIALE TEXT COLLATE NOCASEIT)");
  exec("INSERT INTO CLIENTI VALUES ('alfa srl'),('Beta'),('Àlfa')");
  // The literal 'A' compared with a call gets COLLATE NOCASEIT, so 'a' and 'À' match too. The
  // result shows that accents are folded as well as case.
  EXPECT_EQ(rows("SELECT RAGIONE_SOCIALE FROM CLIENTI WHERE (1=1)  AND LEFT(RAGIONE_SOCIALE,1) = 'A' "
                 "ORDER BY RAGIONE_SOCIALE"),
            QStringList({"Àlfa", "alfa srl"}));
  // LIKE also matches both spellings, even with an upper-case pattern.
  EXPECT_EQ(rows("SELECT RAGIONE_SOCIALE FROM CLIENTI WHERE RAGIONE_SOCIALE LIKE '%ALFA%' ORDER BY 1"),
            QStringList({"Àlfa", "alfa srl"}));
}

// Statement shapes the program uses: they must prepare once translated.
TEST_F(DialectDb, ProgramStatementShapesPrepare) {
  // Each table holds only the columns the statements below name, since preparing needs every name
  // to resolve.
  exec("CREATE TABLE EMPLOYEE (EMPLOYEE_ID INTEGER, COGNOME TEXT, NOME TEXT, STATO INTEGER)");
  exec("CREATE TABLE CLIENTI (CLIENTI_ID INTEGER, RAGIONE_SOCIALE TEXT)");
  exec("CREATE TABLE RAPPORTINI_VOCI (RAPPORTINI_VOCI_ID INTEGER, DESCRIZIONE TEXT)");
  exec(
      "CREATE TABLE RAPPORTINI (RAPPORTINI_ID INTEGER, CLIENTI_ID INTEGER, EMPLOYEE_ID INTEGER, "
      "RAPPORTINI_VOCI_ID INTEGER, VERIFICATO_DA INTEGER, NOTE_ESTESE TEXT, TEMPO_IMPIEGATO TIME, QUANTITA "
      "DOUBLE,"
      " DATA_CREAZIONE DATE, DA_FATTURARE INTEGER)");
  exec("CREATE TABLE NEWS_EMPLOYEE_RT (NEWS_ID INTEGER, EMPLOYEE_ID INTEGER)");
  exec("CREATE TABLE SCADENZE (SCADENZE_ID INTEGER, CLIENTE INTEGER, DATA DATE)");
  exec("CREATE TABLE RIUNIONI (RIUNIONI_ID INTEGER, ARGOMENTO TEXT, ANNOTAZIONI TEXT, DATA DATE, ORA TIME)");
  exec(
      "CREATE TABLE ACTIVITY (RIUNIONI_ID INTEGER, TITOLO TEXT, DESCRIZIONE_ESTESA TEXT, DATA_CREAZIONE "
      "DATE, "
      "DATA_PIANIFICATA DATE, ORA_PIANIFICATA TIME)");
  // Statement shapes drawn from the program. The first combines a RIGHT JOIN of nested INNER JOINs
  // with Left(, so its rewrite must still be valid SQLite.
  const char *statements[] = {
      "SELECT R.RAPPORTINI_ID AS ID,R.Data_Creazione as Data,E.COGNOME AS [DIPENDENTE],"
      "left(R.NOTE_ESTESE,30) as [NOTE],V.COGNOME AS [VERIFICATO DA] "
      "FROM EMPLOYEE AS V RIGHT JOIN (((RAPPORTINI AS R INNER JOIN CLIENTI AS C ON "
      "R.CLIENTI_ID=C.CLIENTI_ID) "
      "INNER JOIN EMPLOYEE AS E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID) "
      "INNER JOIN RAPPORTINI_VOCI RV ON R.RAPPORTINI_VOCI_ID= RV.RAPPORTINI_VOCI_ID) "
      "ON V.EMPLOYEE_ID=R.VERIFICATO_DA  WHERE (1=1)  AND R.EMPLOYEE_ID=3 ORDER BY DATA_CREAZIONE DESC",
      "SELECT RAPPORTINI.Rapportini_Id, format(RAPPORTINI.TEMPO_IMPIEGATO,\"h:m\") as Tempo, "
      "left(CLIENTI.RAGIONE_SOCIALE,10) as cliente FROM CLIENTI INNER JOIN RAPPORTINI ON "
      "CLIENTI.CLIENTI_ID = RAPPORTINI.CLIENTI_ID where RAPPORTINI.EMPLOYEE_ID = 3  AND "
      "RAPPORTINI.DATA_CREAZIONE = DateSerial(2006,5,4)",
      "SELECT E.EMPLOYEE_ID AS ID,COGNOME,NOME,EXISTS (SELECT  NEWS_ID FROM NEWS_EMPLOYEE_RT RT "
      "WHERE RT.EMPLOYEE_ID=E.EMPLOYEE_ID AND NEWS_ID=4)  AS Presente FROM EMPLOYEE E ",
      "SELECT IIF(IsNull(MAX(N_SCADENZE)),0,MAX(N_SCADENZE)) FROM (SELECT COUNT(SCADENZE_ID) AS N_SCADENZE,"
      "CLIENTE  FROM SCADENZE WHERE MONTH(DATA)=5 AND YEAR(DATA)=2006 GROUP BY CLIENTE)",
      "SELECT Round(Avg(DateDiff(\"d\",Data,Date())),2) as [Ritardo medio] FROM SCADENZE",
      "SELECT Cstr(IIF(ISNull(Quantita),TEMPO_IMPIEGATO,Quantita)) AS QUANTITA, "
      "IIF(RAPPORTINI.DA_FATTURARE,'Si','No') as DA_FATTURARE FROM RAPPORTINI",
      "SELECT IIf(IsNull(Sum(RAPPORTINI_ID)),0,Sum(RAPPORTINI_ID)) AS Totale FROM  RAPPORTINI "
      "where da_fatturare = True And Rapportini_id Not In (SELECT distinct NEWS_ID FROM  NEWS_EMPLOYEE_RT) ",
      "INSERT INTO ACTIVITY (RIUNIONI_ID,TITOLO, DESCRIZIONE_ESTESA, DATA_CREAZIONE, DATA_PIANIFICATA, "
      "ORA_PIANIFICATA ) SELECT RIUNIONI_ID,'Riunione:'+Argomento,Annotazioni,Date(),Data,Ora FROM RIUNIONI "
      "WHERE RIUNIONI_ID=3",
      "UPDATE RAPPORTINI SET DATA_CREAZIONE=DATEADD('d',30,DATA_CREAZIONE)",
      "SELECT *,'' as RAGIONE_SOCIALE FROM CLIENTI WHERE RAGIONE_SOCIALE LIKE '%x%' AND "
      "CLIENTI_ID IN(SELECT DISTINCT CLIENTE FROM SCADENZE WHERE DATA>=DateSerial(2006,1,1))",
  };
  // Each shape is prepared on its own. A failure shows SQLite's message and the translated text,
  // and the loop goes on.
  for (const char *sql : statements) {
    QString error;
    EXPECT_TRUE(prepares(QString::fromUtf8(sql), &error)) << error.toStdString();
  }
}

}  // namespace

namespace {

// The same constructs for an office on a PostgreSQL server, where the functions, the collation
// and the truth rules of the office come from its own database (their results are compared
// with the file's in dialect_engines_test).
const Translation kServerTranslations[] = {
    {"date literals carry their type", "SELECT A FROM T WHERE D >= #5/4/2006# AND E < #5/4/2006 10:30#",
     "SELECT A FROM T WHERE D >= DATE '2006-05-04' AND E < TIMESTAMP '2006-05-04 10:30:00'"},
    {"identity is the session's last value",
     "INSERT INTO NEWS_EMPLOYEE_RT(NEWS_ID,EMPLOYEE_ID) VALUES(@@IDENTITY,5)",
     "INSERT INTO NEWS_EMPLOYEE_RT(NEWS_ID,EMPLOYEE_ID) VALUES(lastval(),5)"},
    {"the program's clock, not the server's", "SELECT Date(), Now() , time( ) FROM T",
     "SELECT DATE '2024-05-06', TIMESTAMP '2024-05-06 10:15:30' , TIME '10:15:30' FROM T"},
    {"bare tests are conditions", "SELECT X FROM T WHERE STATO AND SHOWALERT OR (A.F AND B=1)",
     "SELECT X FROM T WHERE calv_true(STATO) AND calv_true(SHOWALERT) OR (calv_true(A.F) AND B=1)"},
    {"BETWEEN keeps its AND", "SELECT X FROM T WHERE D BETWEEN 1 AND 2 AND F",
     "SELECT X FROM T WHERE D BETWEEN 1 AND 2 AND calv_true(F)"},
    {"NOT of a bare operand, in SET and in WHERE",
     "UPDATE ACTIVITY SET DOWNLOAD=NOT DOWNLOAD WHERE DOWNLOAD AND NOT (RISERVATO)",
     "UPDATE ACTIVITY SET DOWNLOAD=calv_not(DOWNLOAD) WHERE calv_true(DOWNLOAD) AND "
     "calv_true(calv_not((calv_true(RISERVATO))))"},
    {"IIf is a CASE on a condition", "SELECT IIF(IsNull(S.D),'No',S.D), IIf(F, 1, 0), IIf(A > 2 AND G, 1, 0) FROM S",
     "SELECT (CASE WHEN calv_true((CASE WHEN (S.D) IS NULL THEN -1 ELSE 0 END)) THEN 'No' ELSE S.D END), "
     "(CASE WHEN calv_true(F) THEN  1 ELSE  0 END), (CASE WHEN A > 2 AND calv_true(G) THEN  1 ELSE  0 END) FROM S"},
    {"LIKE folds both sides", "SELECT X FROM T WHERE N LIKE '%' & F & '%' AND M NOT LIKE 'a%'",
     "SELECT X FROM T WHERE calv_fold(N) COLLATE \"C\" LIKE calv_fold(calv_concat('%',(F)::text,'%')) COLLATE "
     "\"C\" ESCAPE '' AND calv_fold(M) COLLATE \"C\" NOT LIKE calv_fold('a%') COLLATE \"C\" ESCAPE ''"},
    {"a literal with letters takes the collation, one without does not",
     "SELECT X FROM T WHERE LEFT(R,1) = 'A' AND Year(D) = '2024' AND Format(H, 'h:m') = '9:5'",
     "SELECT X FROM T WHERE jet_left(R,1) = 'A' COLLATE calv_ci AND Year(D) = '2024' AND calv_format(H, 'h:m') = "
     "'9:5'"},
    {"+ stays the server's, / divides as a double, Round and Format are ours",
     "SELECT NOME+' '+COGNOME, A/B, Round(X, 2), Format(Y) FROM T",
     "SELECT NOME+' '+COGNOME, A*1::float8/B, calv_round(X, 2), calv_format(Y) FROM T"},
    {"TOP in a UNION branch is a named subquery", "SELECT TOP 1 A FROM T ORDER BY A UNION ALL SELECT B FROM U",
     "SELECT * FROM (SELECT A FROM T ORDER BY A NULLS FIRST LIMIT 1) AS calv_top UNION ALL SELECT B FROM U"},
    {"a subquery in FROM gets a name", "SELECT COUNT(*) FROM (SELECT DISTINCT C FROM T) WHERE 1=1",
     "SELECT COUNT(*) FROM (SELECT DISTINCT C FROM T) AS calv_sub1 WHERE 1=1"},
    {"the schema's types",
     "CREATE TABLE U (ID COUNTER PRIMARY KEY, A BIT, B TEXT(50) NOT NULL, C MEMO, D DOUBLE, E DATETIME, F TIME, "
     "G DATE, H SHORT, I LONG)",
     "CREATE TABLE U (ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, A calv_yesno DEFAULT 0, B text COLLATE "
     "calv_ci NOT NULL, C calv_memo, D double precision, E timestamp(0), F time(0), G date, H smallint, I integer)"},
    {"a counter beside a key is a number; the file's own key form",
     "CREATE TABLE U (N COUNTER, K INTEGER PRIMARY KEY AUTOINCREMENT)",
     "CREATE TABLE U (N integer, K integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY )"},
    {"a counter without a key of its own becomes the key", "CREATE TABLE U ([Numero] COUNTER, Nome TEXT)",
     "CREATE TABLE U (Numero integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, Nome text COLLATE calv_ci)"},
    {"bracketed names: an alias keeps its spelling", "select [A].[Numero], a AS [TEMPO IMP], [b c] from t",
     "select A.Numero, a AS \"TEMPO IMP\", \"b c\" from t"},
    {"ALTER TABLE ... ADD", "alter table CLIENTI add column Attivo bit",
     "alter table CLIENTI add column Attivo calv_yesno DEFAULT 0"},
    {"an index's ON names a table", "CREATE INDEX IX ON T (A)", "CREATE INDEX IX ON T (A)"},
    {"the file's index hint goes; a sum and a signed number stay",
     "SELECT A+B, +3 FROM T N WHERE (1=1) And +N.ID IN(SELECT ID FROM U) AND X=+[Y] OR +Z>A+ B",
     "SELECT A+B, +3 FROM T N WHERE (1=1) And N.ID IN(SELECT ID FROM U) AND X=Y OR Z>A+ B"},
};

}  // namespace

// The clock is fixed so that Date(), Now() and time() become literals of that moment: DATE
// '2024-05-06', TIMESTAMP '2024-05-06 10:15:30' and TIME '10:15:30'.
TEST(DialectTranslation, RewritesEachConstructForTheServer) {
  Clock::setOverride([] { return QDateTime(QDate(2024, 5, 6), QTime(10, 15, 30)); });
  // Other server rules in the table: a bare operand used as a test becomes calv_true(...), but
  // BETWEEN's own AND is left alone. IIf becomes CASE. Both sides of LIKE go through calv_fold. A
  // compared literal gets COLLATE calv_ci only if it holds letters, so 'A' takes it but '2024'
  // does not. + stays the server's own. / becomes *1::float8. Subqueries in FROM and UNION
  // branches with TOP get generated names. Brackets become double quotes. A unary + before a
  // column is dropped, while +3 and A+B stay.
  for (const Translation &t : kServerTranslations) {
    SCOPED_TRACE(t.what);
    EXPECT_EQ(DAL::translateJet(QString::fromUtf8(t.jet), DAL::JoinOrder::LeftToRight, DAL::Engine::Postgres),
              QString::fromUtf8(t.sqlite));
  }
  // EXPECT_EQ never returns early, so the override is always cleared here and later tests read the
  // real clock.
  Clock::setOverride({});
}

// On a server a plain read comes in the order of its first table's automatic key, the order in
// which the file gives the rows, and a read with its own order has that key after its own; a
// statement whose rows have no order to keep (groups, aggregates, DISTINCT, compounds) is left alone.
TEST(DialectTranslation, PlainReadsOnAServerComeInTheOrderOfEntry) {
  // Automatic keys by table, in lower case. The second member lists the same two tables.
  const DAL::EntryKeys keys{{{"clienti", "clienti_id"}, {"rapportini", "rapportini_id"}}, "clienti rapportini"};
  // No case passes order to translateJet, yet the server outputs carry these keys, so the cases
  // rely on this object existing. It receives keys' address, so keys is declared first and lives
  // as long.
  const DAL::EntryOrder order(&keys);
  // The key is named through the table's alias when there is one (R, C), otherwise through the
  // table name. Ascending items of an existing order gain NULLS FIRST and descending ones NULLS
  // LAST. The key goes after them but before TOP's LIMIT, and it is not added when the order
  // already names it. Aggregates, DISTINCT, compounds, a subquery first in FROM, tables without a
  // key and writes are left without one.
  const Translation cases[] = {
      {"one table", "SELECT * FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente'",
       "SELECT * FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' ORDER BY CLIENTI.clienti_id"},
      {"by its alias, joins nested in parentheses",
       "SELECT R.DATA, C.RAGIONE_SOCIALE FROM (RAPPORTINI AS R INNER JOIN CLIENTI C ON C.CLIENTI_ID=R.CLIENTI_ID)",
       "SELECT R.DATA, C.RAGIONE_SOCIALE FROM (RAPPORTINI AS R INNER JOIN CLIENTI C ON C.CLIENTI_ID=R.CLIENTI_ID) "
       "ORDER BY R.rapportini_id"},
      {"before the limit of TOP", "SELECT TOP 1 RAGIONE_SOCIALE FROM CLIENTI C WHERE C.FORFAIT > 0",
       "SELECT RAGIONE_SOCIALE FROM CLIENTI C WHERE C.FORFAIT > 0 ORDER BY C.clienti_id LIMIT 1"},
      {"a copy made in the order read", "INSERT INTO T (A) SELECT CLIENTI_ID FROM CLIENTI",
       "INSERT INTO T (A) SELECT CLIENTI_ID FROM CLIENTI ORDER BY CLIENTI.clienti_id"},
      {"an order of its own, equal rows in the order of entry", "SELECT * FROM CLIENTI ORDER BY CITTA",
       "SELECT * FROM CLIENTI ORDER BY CITTA NULLS FIRST, CLIENTI.clienti_id"},
      {"an order and the limit of TOP",
       "SELECT TOP 2 R.DATA FROM RAPPORTINI R LEFT JOIN CLIENTI C ON C.CLIENTI_ID=R.CLIENTI_ID ORDER BY R.DATA DESC",
       "SELECT R.DATA FROM RAPPORTINI R LEFT JOIN CLIENTI C ON C.CLIENTI_ID=R.CLIENTI_ID ORDER BY R.DATA DESC "
       "NULLS LAST, R.rapportini_id LIMIT 2"},
      {"an order that names the key already", "SELECT * FROM CLIENTI C ORDER BY CITTA, C.CLIENTI_ID DESC",
       "SELECT * FROM CLIENTI C ORDER BY CITTA NULLS FIRST, C.CLIENTI_ID DESC NULLS LAST"},
      {"an aggregate", "SELECT COUNT(*) FROM CLIENTI WHERE CLIENTI_ID IN (SELECT CLIENTI_ID FROM RAPPORTINI)",
       "SELECT COUNT(*) FROM CLIENTI WHERE CLIENTI_ID IN (SELECT CLIENTI_ID FROM RAPPORTINI)"},
      {"DISTINCT", "SELECT DISTINCT CITTA FROM CLIENTI", "SELECT DISTINCT CITTA FROM CLIENTI"},
      {"a compound", "SELECT A FROM CLIENTI UNION ALL SELECT B FROM RAPPORTINI",
       "SELECT A FROM CLIENTI UNION ALL SELECT B FROM RAPPORTINI"},
      {"a table without an automatic key", "SELECT * FROM CONF_APPLICATION", "SELECT * FROM CONF_APPLICATION"},
      {"a subquery first", "SELECT * FROM (SELECT A FROM CLIENTI) AS Q", "SELECT * FROM (SELECT A FROM CLIENTI) AS Q"},
      {"writes", "UPDATE CLIENTI SET A=1 WHERE CLIENTI_ID=2", "UPDATE CLIENTI SET A=1 WHERE CLIENTI_ID=2"},
  };
  // Each case also goes through the default engine, whose text must never mention the key. The
  // file's own row order needs no help there.
  for (const Translation &t : cases) {
    SCOPED_TRACE(t.what);
    EXPECT_EQ(DAL::translateJet(QString::fromUtf8(t.jet), DAL::JoinOrder::LeftToRight, DAL::Engine::Postgres),
              QString::fromUtf8(t.sqlite));
    // The file keeps its own order.
    EXPECT_FALSE(DAL::translateJet(QString::fromUtf8(t.jet)).contains("clienti_id"));
  }
}

// A statement is translated once and then read back: what it comes to must not stay behind
// when it holds the clock's reading, nor be another way's text.
TEST(DialectTranslation, RepeatedStatementsTranslateAsTheFirstTime) {
  // The same text is translated under two clock readings that differ in both date and time. A
  // result kept from the first translation would therefore fail the second.
  const QString now = QStringLiteral("SELECT Now() , Date() FROM T WHERE A IN (1,2)");
  for (const QDateTime &t : {QDateTime(QDate(2024, 5, 6), QTime(10, 15, 30)), QDateTime(QDate(2024, 5, 7), QTime(8, 0))}) {
    // The lambda captures t by value, so each reading stays fixed even after the loop moves on.
    Clock::setOverride([t] { return t; });
    SCOPED_TRACE(t.toString(Qt::ISODate).toStdString());
    // The expected text is built from the same moment: for the second reading, TIMESTAMP
    // '2024-05-07 08:00:00' and DATE '2024-05-07'.
    EXPECT_EQ(DAL::translateJet(now, DAL::JoinOrder::LeftToRight, DAL::Engine::Postgres),
              QStringLiteral("SELECT TIMESTAMP '%1' , DATE '%2' FROM T WHERE A IN (1,2)")
                  .arg(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), t.date().toString(Qt::ISODate)));
  }
  Clock::setOverride({});
  // Alternating engines on the same text, twice over, catches a translation for one engine being
  // returned for the other. SQLite leaves SHOWALERT bare, while the server wraps it in calv_true.
  const QString bare = QStringLiteral("SELECT X FROM T WHERE SHOWALERT AND B = True");
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ(DAL::translateJet(bare), QStringLiteral("SELECT X FROM T WHERE SHOWALERT AND B = -1"));
    EXPECT_EQ(DAL::translateJet(bare, DAL::JoinOrder::LeftToRight, DAL::Engine::Postgres),
              QStringLiteral("SELECT X FROM T WHERE calv_true(SHOWALERT) AND B = -1"));
  }
  const QString right = QStringLiteral("SELECT A.X FROM A RIGHT JOIN B ON A.K=B.K");
  // The default join order rewrites the RIGHT JOIN, while AsWritten returns the statement
  // unchanged.
  EXPECT_EQ(DAL::translateJet(right), QStringLiteral("SELECT A.X FROM B LEFT JOIN A ON A.K=B.K"));
  EXPECT_EQ(DAL::translateJet(right, DAL::JoinOrder::AsWritten), right);
}

// The keys ticked in a wizard come as one list of thousands: every key goes through as written,
// and what follows the list is still translated.
TEST(DialectTranslation, LongListsOfKeysKeepEveryKey) {
  // Twenty thousand keys of varying length. For example, k=0 gives 100000, k=1 gives 8, k=2 gives
  // 15 and k=3 gives 100021. Every third key carries the large offset.
  QStringList keys;
  for (int k = 0; k < 20000; ++k) keys << QString::number(k * 7 + (k % 3 ? 1 : 100000));
  const QString list = keys.join(QStringLiteral(", "));
  const QString jet = QStringLiteral("SELECT X FROM T WHERE ID IN (") + list + QStringLiteral(") AND F = True");
  // For SQLite the whole list comes back character for character, and the True after it still
  // becomes -1.
  EXPECT_EQ(DAL::translateJet(jet), QStringLiteral("SELECT X FROM T WHERE ID IN (") + list + QStringLiteral(") AND F = -1"));
  // The server takes a long list as one array, parsed at once.
  EXPECT_EQ(DAL::translateJet(jet, DAL::JoinOrder::LeftToRight, DAL::Engine::Postgres),
            QStringLiteral("SELECT X FROM T WHERE ID = ANY ('{") + keys.join(QLatin1Char(',')) +
                QStringLiteral("}'::int8[]) AND F = -1"));
  // NOT IN becomes <>ALL over the same kind of array. The blanks before <>ALL belong to the
  // expected text.
  EXPECT_EQ(DAL::translateJet(QStringLiteral("SELECT X FROM T WHERE ID NOT IN(") + list + QStringLiteral(")"),
                              DAL::JoinOrder::LeftToRight, DAL::Engine::Postgres),
            QStringLiteral("SELECT X FROM T WHERE ID   <>ALL ('{") + keys.join(QLatin1Char(',')) + QStringLiteral("}'::int8[])"));
  // A short list stays as written.
  EXPECT_EQ(DAL::translateJet(QStringLiteral("SELECT X FROM T WHERE ID IN (1, 2)"), DAL::JoinOrder::LeftToRight,
                              DAL::Engine::Postgres),
            QStringLiteral("SELECT X FROM T WHERE ID IN (1, 2)"));
}

// The PostgreSQL engine refuses transaction words and a second statement just as the default does.
TEST(DialectTranslation, ServerCommandsKeepTheTransactionToo) {
  for (const char *sql : {"COMMIT", "BEGIN TRANSACTION", "ROLLBACK", "SELECT 1; DELETE FROM T"}) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(DAL::translateJet(QString::fromLatin1(sql), DAL::JoinOrder::LeftToRight, DAL::Engine::Postgres),
                 DAL::DbError);
  }
}
