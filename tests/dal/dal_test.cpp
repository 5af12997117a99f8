#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>

#include <QFile>
#include <QFileInfo>

#include "localzone.h"
#include "dal/dal.h"
#include "dal/jetvalues.h"
#include "dal/literals.h"
#include "dbinit.h"
#include "faultydisk.h"
#include "testdb.h"

using namespace DAL;

namespace {

// First column of every row.
QStringList column(const QString &sql) {
  QStringList out;
  for (Recordset rs = OpenRecordset(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).toString();
  return out;
}

QStringList column_of(Connection &db, const QString &sql) {
  QStringList out;
  for (Recordset rs = db.query(sql); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).toString();
  return out;
}

// Writes `from` over `to` in place, keeping `to`'s inode, as cp does.
void copyInPlace(const QString &from, const QString &to) {
  QFile source(from), target(to);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  ASSERT_TRUE(target.open(QIODevice::ReadWrite));
  const QByteArray bytes = source.readAll();
  ASSERT_TRUE(target.resize(0));
  ASSERT_EQ(target.write(bytes), bytes.size());
}


}  // namespace

TEST(Storage, TimesAreStoredInOneFormAndSortAsTimes) {
  TestDb t;
  t.exec("INSERT INTO ACTIVITY (TITOLO,ORA_PIANIFICATA) VALUES ('b','10:15')");
  t.exec("INSERT INTO ACTIVITY (TITOLO,ORA_PIANIFICATA) VALUES ('a','9:30')");
  t.exec("INSERT INTO ACTIVITY (TITOLO,ORA_PIANIFICATA) VALUES ('c',TimeSerial(8,5,0))");
  Recordset rs = OpenRecordset("SELECT TITOLO,ORA_PIANIFICATA FROM ACTIVITY ORDER BY ORA_PIANIFICATA");
  ASSERT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(rs.Fields("ora_pianificata").toTime(), QTime(8, 5));
  rs.MoveNext();
  EXPECT_EQ(rs.Fields("TITOLO").toString(), "a");
  EXPECT_EQ(rs.Fields(1).toTime(), QTime(9, 30));
  EXPECT_EQ(t.db().queryNative("SELECT ORA_PIANIFICATA || '|' FROM ACTIVITY WHERE TITOLO='a'").Fields(0),
            QVariant(QStringLiteral("09:30:00|")));
  // An update goes through the same rule.
  t.exec("UPDATE ACTIVITY SET ORA_PIANIFICATA='7:00' WHERE TITOLO='b'");
  EXPECT_EQ(t.scalar("SELECT TITOLO FROM ACTIVITY ORDER BY ORA_PIANIFICATA").toString(), "b");
}

TEST(Storage, YesNoColumnsHoldMinusOneAndZero) {
  TestDb t;
  t.exec("INSERT INTO EMPLOYEE (COGNOME,STATO) VALUES ('Uno',1)");
  t.exec("INSERT INTO EMPLOYEE (COGNOME,STATO) VALUES ('Due',NOT 0)");
  t.exec("INSERT INTO EMPLOYEE (COGNOME,STATO) VALUES ('Tre',0)");
  for (const char *where : {"STATO = -1", "STATO", "STATO = True"})
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE WHERE %1").arg(where)).toInt(), 2)
        << where;
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM EMPLOYEE WHERE NOT STATO").toInt(), 1);
  EXPECT_EQ(OpenRecordset("SELECT STATO FROM EMPLOYEE WHERE COGNOME='Uno'").Fields(0), QVariant(true));

  t.exec("INSERT INTO ACTIVITY (TITOLO,DOWNLOAD) VALUES ('x',-1)");
  t.exec("INSERT INTO ACTIVITY (TITOLO,DOWNLOAD) VALUES ('y',0)");
  t.exec("UPDATE ACTIVITY SET DOWNLOAD=NOT DOWNLOAD WHERE DOWNLOAD");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM ACTIVITY WHERE DOWNLOAD<>0").toInt(), 0);
}

TEST(Storage, DatesWrittenAsCallsCompareEqual) {
  TestDb t;
  t.exec("INSERT INTO ACTIVITY (TITOLO,DATA_PIANIFICATA) VALUES ('x',DateSerial(2006,5,4))");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM ACTIVITY WHERE DATA_PIANIFICATA=DateSerial(2006,5,4)").toInt(), 1);
  EXPECT_EQ(t.scalar("SELECT DATA_PIANIFICATA FROM ACTIVITY").toDate(), QDate(2006, 5, 4));
}

TEST(Storage, DateTimeAtMidnightIsTheDayItself) {
  TestDb t;
  t.exec("CREATE TABLE EVENTI (EVENTI_ID COUNTER PRIMARY KEY, NOME TEXT(20), QUANDO DATETIME)");
  for (const char *row :
       {"'mezzanotte','2024-02-29 00:00:00'", "'giorno',DateSerial(2024,2,29)",
        "'mattina','29/02/2024 10:30'", "'vigilia','2024-02-28 23:59:59'", "'dopo',#3/1/2024#"})
    t.exec(QStringLiteral("INSERT INTO EVENTI (NOME,QUANDO) VALUES (%1)").arg(row));
  const QString select = QStringLiteral("SELECT NOME FROM EVENTI WHERE ");
  EXPECT_EQ(column(select + "QUANDO=DateSerial(2024,2,29) ORDER BY EVENTI_ID"),
            QStringList({"mezzanotte", "giorno"}));
  EXPECT_EQ(column(select + "QUANDO<=DateSerial(2024,2,29) ORDER BY EVENTI_ID"),
            QStringList({"mezzanotte", "giorno", "vigilia"}));
  EXPECT_EQ(column(select + "QUANDO>DateSerial(2024,2,29) ORDER BY EVENTI_ID"),
            QStringList({"mattina", "dopo"}));
  EXPECT_EQ(column("SELECT NOME FROM EVENTI ORDER BY QUANDO,EVENTI_ID"),
            QStringList({"vigilia", "mezzanotte", "giorno", "mattina", "dopo"}));
  EXPECT_EQ(t.scalar("SELECT QUANDO FROM EVENTI WHERE NOME='mezzanotte'"),
            QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))));
  EXPECT_EQ(t.scalar("SELECT QUANDO FROM EVENTI WHERE NOME='mattina'"),
            QVariant(QDateTime(QDate(2024, 2, 29), QTime(10, 30))));
  // Date columns, which hold a time when one is written, compare the same way.
  t.exec("INSERT INTO ACTIVITY (TITOLO,DATA_PIANIFICATA) VALUES ('a','2024-02-29 00:00:00')");
  t.exec("INSERT INTO ACTIVITY (TITOLO,DATA_PIANIFICATA) VALUES ('b','2024-02-29 09:00')");
  EXPECT_EQ(column("SELECT TITOLO FROM ACTIVITY WHERE DATA_PIANIFICATA<=DateSerial(2024,2,29)"),
            QStringList{"a"});
  EXPECT_EQ(t.scalar("SELECT DATA_PIANIFICATA FROM ACTIVITY WHERE TITOLO='b'"),
            QVariant(QDateTime(QDate(2024, 2, 29), QTime(9, 0))));
}

// Stored date-times are wall-clock texts: in the hour the clocks skip they still read back.
TEST(Storage, TimesInTheHourSkippedInSpringReadBackUnchanged) {
  LocalZone rome("Europe/Rome");
  TestDb t;
  t.exec("CREATE TABLE EVENTI (NOME TEXT(20), QUANDO DATETIME)");
  t.exec("INSERT INTO EVENTI VALUES ('scritto','2024-03-31 02:15:00')");
  t.exec("INSERT INTO EVENTI VALUES ('calcolato',DateAdd('n',30,'2024-03-31 01:45:00'))");
  t.exec("INSERT INTO ACTIVITY (TITOLO,DATA_PIANIFICATA) VALUES ('x','31/03/2024 02:15')");
  const QDateTime expected(QDate(2024, 3, 31), QTime(2, 15), Qt::UTC);  // compared by date and time
  for (const char *sql :
       {"SELECT QUANDO FROM EVENTI WHERE NOME='scritto'", "SELECT QUANDO FROM EVENTI WHERE NOME='calcolato'",
        "SELECT DATA_PIANIFICATA FROM ACTIVITY", "SELECT '2024-03-31 02:15:00'"}) {
    SCOPED_TRACE(sql);
    const QDateTime read = t.scalar(sql).toDateTime();
    EXPECT_TRUE(read.isValid());
    EXPECT_EQ(read.date(), expected.date());
    EXPECT_EQ(read.time(), expected.time());
  }
  // Texts typed in the program read the same way.
  QDateTime typed;
  ASSERT_TRUE(Jet::parseDateTime(QStringLiteral("2024-03-31 02:15"), typed));
  EXPECT_TRUE(typed.isValid());
  EXPECT_EQ(typed.time(), QTime(2, 15));
  ASSERT_TRUE(parseDate(QStringLiteral("31/03/2024 02:15"), typed));
  EXPECT_TRUE(typed.isValid());
  EXPECT_EQ(typed.time(), QTime(2, 15));
  // Outside the skipped hour nothing changes: a local time like any other.
  EXPECT_EQ(Jet::wallClock(QDate(2024, 3, 31), QTime(3, 15)), QDateTime(QDate(2024, 3, 31), QTime(3, 15)));
}

TEST(Storage, TextComparesIgnoringCaseAndAccents) {
  TestDb t;
  t.exec("INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE) VALUES ('cliente',('Città Srl'))");
  for (const char *where : {"TIPO_ANAGRAFICA='Cliente'", "TIPO_ANAGRAFICA='CLIENTE'",
                            "RAGIONE_SOCIALE LIKE '%CITTÀ%'", "NOT TIPO_ANAGRAFICA<>'cliente'"})
    EXPECT_EQ(t.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE %1").arg(QString::fromUtf8(where)))
                  .toInt(),
              1)
        << where;
}

TEST(Storage, DeletedKeysAreNeverReused) {
  TestDb t;
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a')");
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('b')");
  const int top = GetMaxId("CATEGORIE");
  t.exec(QStringLiteral("DELETE FROM CATEGORIE WHERE CATEGORIE_ID=%1").arg(top));
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('c')");
  EXPECT_EQ(LastInsertId(), top + 1);
}

TEST(Dal, NewKeysReadBackEveryWay) {
  TestDb t;
  t.exec("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('Uno')");
  t.exec("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('Due')");
  const qint64 id = LastInsertId();
  EXPECT_EQ(t.scalar("SELECT TOP 1 CLIENTI_ID FROM CLIENTI ORDER BY CLIENTI_ID DESC").toLongLong(), id);
  EXPECT_EQ(t.scalar("SELECT @@IDENTITY").toLongLong(), id);
  t.exec("INSERT INTO RAPPORTINI (CLIENTI_ID) VALUES (1)");
  t.exec("INSERT INTO RAPPORTINI (CLIENTI_ID) VALUES (2)");
  EXPECT_EQ(GetMaxId("RAPPORTINI"), 2);
  // The key of the row just inserted into one table goes into another.
  t.exec("INSERT INTO NEWS (OGGETTO) VALUES ('Ciao')");
  const qint64 news = LastInsertId();
  t.exec("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID)VALUES(@@IDENTITY,7)");
  EXPECT_EQ(t.scalar("SELECT NEWS_ID FROM NEWS_EMPLOYEE_RT WHERE EMPLOYEE_ID=7").toLongLong(), news);
}

TEST(Dal, FailedStatementIsReportedOnceAndReachesTheCaller) {
  TestDb t;
  QStringList reported;
  setErrorReporter([&](const DbError &e) { reported << e.statement; });
  auto err = ExecuteSQL("SELEC 1");
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(reported, QStringList{"SELEC 1"});
  EXPECT_FALSE(ExecuteSQL("DELETE FROM CATEGORIE").has_value());
  EXPECT_TRUE(ExecuteSQLSilent("SELEC 2").has_value());
  EXPECT_EQ(reported.size(), 1);  // the silent form reports nothing
  setErrorReporter(nullptr);
}

// Settings keep truth values as text: "NOT VALORE" and a bare "VALORE" read them as Jet does, on
// a column that compares without regard to case as on any other.
TEST(Dal, NotAndBareTestsOfATextColumnReadItsTruth) {
  TestDb t;
  const struct {
    const char *nome;
    const char *valore;
  } rows[] = {{"PROVA_A", "'0'"}, {"PROVA_B", "' -1 '"}, {"PROVA_D", "'False'"}, {"PROVA_F", "'testo'"},
              {"PROVA_G", "NULL"}};
  for (const auto &r : rows)
    t.exec(QStringLiteral("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('%1',%2)").arg(r.nome, r.valore));
  const QString select = QStringLiteral("SELECT NOME FROM CONF_APPLICATION WHERE NOME LIKE 'PROVA%' AND ");
  EXPECT_EQ(column(select + "NOT VALORE ORDER BY NOME"), QStringList({"PROVA_A", "PROVA_D"}));
  EXPECT_EQ(column(select + "VALORE ORDER BY NOME"), QStringList({"PROVA_B"}));
  EXPECT_EQ(t.scalar("SELECT NOT VALORE FROM CONF_APPLICATION WHERE NOME='PROVA_A'").toInt(), -1);
}

// A text holding the character of code 0 is refused before it reaches either engine, in the
// office's words, whether written into a statement or given to a prepared command.
TEST(Dal, ATextWithANulCharacterIsRefusedInItalian) {
  TestDb t;
  const QString text = QStringLiteral("prima") + QChar(0) + QStringLiteral("dopo");
  const auto said = [](const DbError &e) {
    EXPECT_TRUE(e.description.startsWith("Il testo contiene un carattere nullo")) << e.description.toStdString();
  };
  const auto err = ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('" + text + "')");
  ASSERT_TRUE(err);
  said(*err);
  try {
    OpenRecordset("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE='" + text + "'");
    ADD_FAILURE() << "read";
  } catch (const DbError &e) {
    said(e);
  }
  auto insert = connection().prepare("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES (?)");
  const auto prepared = insert->exec({text});
  ASSERT_TRUE(prepared);
  said(*prepared);
  EXPECT_FALSE(insert->exec({QStringLiteral("senza")}));
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 1);
}

// A date past 31/12/9999 (or before the year 100) given to a prepared command is refused in the
// office's words on either engine, nothing written; the last day itself is kept as a date.
TEST(Dal, ADatePastTheYear9999IsRefusedInItalian) {
  TestDb t;
  auto insert = connection().prepare("INSERT INTO SCADENZE (DATA,TIPO,CLIENTE,DESCRIZIONE) VALUES (?,1,1,?)");
  const struct {
    QVariant data;
    const char *detto;
  } refused[] = {{QDate(10006, 12, 20), "La data 20/12/10006 è fuori dalle date"},
                 {QDateTime(QDate(10000, 1, 1), QTime(9, 30)), "La data 01/01/10000 è fuori dalle date"},
                 {QDate(99, 12, 31), "La data 31/12/99 è fuori dalle date"}};
  for (const auto &r : refused) {
    SCOPED_TRACE(r.detto);
    const auto err = insert->exec({r.data, QStringLiteral("oltre")});
    ASSERT_TRUE(err);
    EXPECT_TRUE(err->description.startsWith(QString::fromUtf8(r.detto))) << err->description.toStdString();
  }
  EXPECT_FALSE(insert->exec({QDate(9999, 12, 31), QStringLiteral("ultima")}));
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM SCADENZE").toInt(), 1);
  EXPECT_EQ(t.scalar("SELECT DATA FROM SCADENZE WHERE DATA >= DateSerial(2030,1,1)").toDate(), QDate(9999, 12, 31));
}

// Hours summed grouped by time give what adding each report's hours one by one gives, to the
// hundredth, blank times counting nothing.
TEST(Dal, HoursSummedByTimeEqualTheRowByRowSum) {
  TestDb t;
  const char *tempi[] = {"01:10", "00:59", "01:10", "08:00", "00:01", "23:59", "00:20", "00:20", "00:20"};
  for (const char *tempo : tempi)
    t.exec(QString("INSERT INTO RAPPORTINI (EMPLOYEE_ID,TEMPO_IMPIEGATO) VALUES (1,'%1')").arg(tempo));
  t.exec("INSERT INTO RAPPORTINI (EMPLOYEE_ID,TEMPO_IMPIEGATO) VALUES (1,NULL)");
  t.exec("INSERT INTO RAPPORTINI (EMPLOYEE_ID,TEMPO_IMPIEGATO) VALUES (2,'02:30')");
  const struct {
    const char *where;
    double hours;
  } cases[] = {
      {"FROM RAPPORTINI WHERE EMPLOYEE_ID=1", 1.17 + 0.98 + 1.17 + 8 + 0.02 + 23.98 + 0.33 * 3},
      {"FROM RAPPORTINI WHERE EMPLOYEE_ID=2", 2.5},
      {"FROM RAPPORTINI WHERE EMPLOYEE_ID=3", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.where);
    double oneByOne = 0;
    for (Recordset rs = OpenRecordset(QString("SELECT TEMPO_IMPIEGATO ") + c.where); !rs.Eof(); rs.MoveNext())
      oneByOne += OreDecimali(rs.Fields(0));
    const double summed = SommaOre("TEMPO_IMPIEGATO", c.where);
    EXPECT_NEAR(summed, oneByOne, 1e-9);
    EXPECT_DOUBLE_EQ(summed, std::round(c.hours * 100) / 100);
  }
}

TEST(Dal, DivisionGivesDecimals) {
  TestDb t;
  t.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID,ORDINAMENTO) VALUES (999,3)");
  t.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID,ORDINAMENTO) VALUES (999,4)");
  t.exec("INSERT INTO ACTIVITY (TITOLO,ORA_PIANIFICATA) VALUES ('x','9:30')");
  const struct {
    const char *sql;
    double value;
  } cases[] = {
      {"SELECT 7/2", 3.5},
      {"SELECT SUM(ORDINAMENTO)/COUNT(*) FROM LOOKUP_ITEM WHERE LOOKUP_ID=999", 3.5},
      {"SELECT Minute(ORA_PIANIFICATA)/60 FROM ACTIVITY", 0.5},
      {"SELECT Hour(ORA_PIANIFICATA)+Minute(ORA_PIANIFICATA)/60 FROM ACTIVITY", 9.5},
      {"SELECT 1/4*2", 0.5},
      {"SELECT 8/2/2", 2},
      {"SELECT -7/2", -3.5},
      {"SELECT 2+7/-2", -1.5},
  };
  for (const auto &c : cases) EXPECT_DOUBLE_EQ(t.scalar(c.sql).toDouble(), c.value) << c.sql;
}

TEST(Dal, OneCommandRunsOneStatement) {
  TestDb t;
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a')");
  for (const char *sql :
       {"UPDATE CATEGORIE SET DESCRIZIONE='b' WHERE 1=0; DELETE FROM CATEGORIE",
        "UPDATE CATEGORIE SET DESCRIZIONE='b' WHERE 1=0;DELETE FROM CATEGORIE;",
        "SELECT 1; DELETE FROM CATEGORIE", "SELECT 1 /* ; */ ; -- commento\n DELETE FROM CATEGORIE",
        "SELECT (1; DELETE FROM CATEGORIE"}) {
    SCOPED_TRACE(sql);
    const auto err = ExecuteSQLSilent(sql);
    ASSERT_TRUE(err.has_value());
    EXPECT_TRUE(err->description.contains("una sola istruzione")) << err->description.toStdString();
    EXPECT_THROW(OpenRecordset(sql), DbError);
  }
  EXPECT_EQ(column("SELECT DESCRIZIONE FROM CATEGORIE"), QStringList{"a"});
  // Comments are ignored; a closing ";" with only blanks or comments after it ends the statement.
  for (const char *sql : {"UPDATE CATEGORIE SET DESCRIZIONE='c' /* nuova */ WHERE 1=1 -- tutte",
                          "UPDATE CATEGORIE SET DESCRIZIONE='d';  \r\n",
                          "UPDATE CATEGORIE SET DESCRIZIONE='e'; -- fatto\n /* davvero */ ",
                          "UPDATE CATEGORIE SET DESCRIZIONE='f;g' -- a; b"}) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(ExecuteSQLSilent(sql).has_value());
  }
  EXPECT_EQ(column("SELECT DESCRIZIONE FROM CATEGORIE -- quale?\n WHERE 1/*sempre*/=1;"), QStringList{"f;g"});
}

TEST(Dal, SchemaChangedByAnotherInstanceIsFollowed) {
  TestDb t;
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('prima')");  // this instance is open
  Connection other(t.path());
  ASSERT_FALSE(other.exec("ALTER TABLE CATEGORIE ADD COLUMN ATTIVA BOOLEAN"));
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE,ATTIVA) VALUES ('dopo',1)");
  EXPECT_EQ(t.scalar("SELECT typeof(ATTIVA) || ATTIVA FROM CATEGORIE WHERE DESCRIZIONE='dopo'").toString(),
            "integer-1");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE ATTIVA = True").toInt(), 1);
  // A column the triggers name is dropped there: writes here go on.
  ASSERT_FALSE(other.exec("ALTER TABLE CATEGORIE DROP COLUMN ATTIVA"));
  EXPECT_FALSE(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('ancora')").has_value());
  EXPECT_FALSE(ExecuteSQLSilent("UPDATE CATEGORIE SET DESCRIZIONE='sempre' WHERE DESCRIZIONE='ancora'"));
  EXPECT_EQ(column("SELECT DESCRIZIONE FROM CATEGORIE ORDER BY CATEGORIE_ID"),
            QStringList({"prima", "dopo", "sempre"}));
  // And the other instance follows this one's change of the same kind.
  t.exec("ALTER TABLE CATEGORIE ADD COLUMN CONTROLLATA BOOLEAN");
  ASSERT_FALSE(other.exec("UPDATE CATEGORIE SET CONTROLLATA=5"));
  EXPECT_EQ(t.scalar("SELECT SUM(CONTROLLATA) FROM CATEGORIE").toInt(), -3);
}

TEST(Dal, StorageFaultsSayWhatHappened) {
  TestDb t;
  const struct {
    const char *what;
    std::function<void(FaultyDisk &)> fault;
    const char *says;
    const char *engine;
  } cases[] = {
      {"read-only file", [](FaultyDisk &d) { d.setReadOnlyFiles(true); },
       "Il database è in sola lettura: ", "readonly"},
      {"full disk", [](FaultyDisk &d) { d.setFull(true); }, "Spazio su disco esaurito: ", "full"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FaultyDisk disk;
    c.fault(disk);
    const auto err = ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a')");
    ASSERT_TRUE(err.has_value());
    EXPECT_TRUE(err->description.startsWith(QString::fromUtf8(c.says))) << err->description.toStdString();
    EXPECT_TRUE(err->description.contains(c.engine)) << err->description.toStdString();
    ChiudiConnessione();
  }
  {
    SCOPED_TRACE("locked by another instance");
    Connection other(t.path());
    other.begin();
    ASSERT_FALSE(other.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('altro')"));
    sqlite3_busy_timeout(connection().handle(), 0);  // no waiting in a test
    const auto err = ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a')");
    ASSERT_TRUE(err.has_value());
    EXPECT_TRUE(err->description.startsWith(QString::fromUtf8("Il database è bloccato")))
        << err->description.toStdString();
    EXPECT_TRUE(err->description.contains("locked")) << err->description.toStdString();
    other.rollback();
    ChiudiConnessione();
  }
  {
    SCOPED_TRACE("read-only folder");
    FaultyDisk disk;
    disk.setReadOnlyFolder(t.dir());
    try {
      ApriConnessione();
      ADD_FAILURE() << "opened";
    } catch (const DbError &e) {
      EXPECT_TRUE(e.description.startsWith(QString::fromUtf8("La cartella del database")) &&
                  e.description.contains(QString::fromUtf8("non è scrivibile")))
          << e.description.toStdString();
    }
    EXPECT_FALSE(isOpen());
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 0);
}

TEST(Dal, ConnectionOpensOnFirstQueryAndIsReused) {
  TestDb t;
  EXPECT_FALSE(isOpen());
  Recordset empty = OpenRecordset("SELECT * FROM CATEGORIE");
  EXPECT_TRUE(isOpen());
  Connection *first = &connection();
  EXPECT_EQ(empty.RecordCount(), 0);
  EXPECT_TRUE(empty.Eof());
  EXPECT_TRUE(empty.BOF());
  OpenRecordset("SELECT 1");
  EXPECT_EQ(&connection(), first);
  ChiudiConnessione();
  EXPECT_FALSE(isOpen());
}

TEST(Dal, RecordsetMovesBothWaysAndFiltersInMemory) {
  TestDb t;
  for (const char *v : {"Pianificata", "In Corso", "Sospesa", "Eseguita"})
    t.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('%1')").arg(v));
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES (NULL)");
  Recordset rs = OpenRecordset("SELECT CATEGORIE_ID AS ID, Descrizione FROM CATEGORIE ORDER BY CATEGORIE_ID");
  EXPECT_EQ(rs.RecordCount(), 5);
  rs.MoveLast();
  EXPECT_TRUE(rs.Fields("DESCRIZIONE").isNull());
  rs.MovePrevious();
  EXPECT_EQ(rs.Fields("descrizione").toString(), "Eseguita");
  rs.MoveNext();
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  EXPECT_THROW(rs.Fields(0), DbError);

  rs.setFilter("Descrizione='sospesa'");
  ASSERT_EQ(rs.RecordCount(), 1);
  EXPECT_EQ(rs.Fields("ID").toInt(), 3);
  rs.setFilter("Descrizione<>'Sospesa'");  // a Null matches neither
  EXPECT_EQ(rs.RecordCount(), 3);
  rs.setFilter("DESCRIZIONE='L''Aquila'");
  EXPECT_TRUE(rs.Eof());
  rs.clearFilter();
  EXPECT_EQ(rs.RecordCount(), 5);
  EXPECT_THROW(rs.setFilter("NESSUNO='x'"), DbError);
}

// Results keep their values in blocks that serve the next result once dropped: values across
// block boundaries, long texts and results opened while others live must all read back intact.
TEST(Dal, LargeResultsKeepEveryValueAndItsType) {
  TestDb t;
  const QString sql = QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<50000) "
      "SELECT i, i * 4294967296, i / 4.0, "
      "CASE WHEN i % 7 = 0 THEN NULL WHEN i % 5 = 0 THEN '' ELSE 'riga ' || i || ' è' END, "
      "CASE WHEN i = 30000 THEN replace(hex(zeroblob(50000)), '00', 'xy') END, x'00ff', "
      "date('2024-01-01', '+' || (i % 366) || ' days'), printf('2024-05-04 %02d:%02d:00', i % 24, i % 60) "
      "FROM n");
  auto check = [](const Recordset &rs) {
    ASSERT_EQ(rs.rawRowCount(), 50000);
    for (int r = 0; r < rs.rawRowCount(); ++r) {
      const int i = r + 1;
      const RowRef row = rs.rawRow(r);
      ASSERT_EQ(row.size(), 8);
      const QString text = i % 7 == 0 ? QString() : i % 5 == 0 ? QString("") : QString("riga %1 è").arg(i);
      const QVariant expected[] = {
          QVariant(i),
          QVariant(qint64(i) << 32),
          QVariant(i / 4.0),
          i % 7 == 0 ? QVariant() : QVariant(text),
          i == 30000 ? QVariant(QString("xy").repeated(50000)) : QVariant(),
          QVariant(QByteArray("\x00\xff", 2)),
          QVariant(QDate(2024, 1, 1).addDays(i % 366)),
          QVariant(QDateTime(QDate(2024, 5, 4), QTime(i % 24, i % 60))),
      };
      for (int c = 0; c < 8; ++c) {
        const QVariant value = row[c];
        ASSERT_EQ(value, expected[c]) << "row " << i << ", field " << c;
        ASSERT_EQ(value.typeId(), expected[c].typeId()) << "row " << i << ", field " << c;
        ASSERT_EQ(row.typeAt(c), expected[c].typeId()) << "row " << i << ", field " << c;
        const QUtf8StringView bytes = row.textAt(c);
        ASSERT_EQ(bytes.data() != nullptr, expected[c].typeId() == QMetaType::QString);
        if (bytes.data()) {
          ASSERT_EQ(QString::fromUtf8(bytes.data(), bytes.size()), expected[c].toString());
        }
      }
    }
  };
  Recordset a = t.db().queryNative(sql);
  Recordset b = t.db().queryNative(sql);
  a = Recordset();  // its blocks go to the next result
  const Recordset c = t.db().queryNative(sql);
  check(b);
  check(c);
  b.Move(29999);
  EXPECT_EQ(b.Fields(4).toString().size(), 100000);
}

TEST(Dal, TransactionLeavesNothingWhenOneStatementFails) {
  TestDb t;
  {
    Transaction tr;
    EXPECT_FALSE(ExecuteSQL("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a')"));
    EXPECT_FALSE(ExecuteSQL("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('b')"));
    if (!ExecuteSQL("INSERT INTO NESSUNA_TABELLA (X) VALUES (1)")) tr.commit();
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 0);
  {
    Transaction tr;
    ExecuteSQL("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('c')");
    tr.commit();
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 1);
}

// A bulk write whose answers are read later (on a server, sent without waiting for each): every
// row arrives, more than one queue's worth, and what runs next in the transaction sees them all.
TEST(Dal, CommandsAnsweredLaterAreAllWritten) {
  TestDb t;
  setErrorReporter([](const DbError &e) { ADD_FAILURE() << e.description.toStdString(); });
  constexpr int kRows = 1234;
  {
    Transaction tr;
    std::unique_ptr<Prepared> insert = connection().prepare(
        "INSERT INTO SCADENZE (DATA,TIPO,CLIENTE,RESPONSABILE,DESCRIZIONE) VALUES (?,?,?,?,?)",
        Connection::Outcome::Later);
    for (int i = 0; i < kRows; ++i)
      ASSERT_FALSE(ExecutePrepared(*insert, {QDate(2024, 1, 1).addDays(i), 3, i, i % 2 ? QVariant() : QVariant(7),
                                             QStringLiteral("l'F24 %1").arg(i)}));
    const qint64 last = LastInsertId();
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM SCADENZE").toInt(), kRows);
    EXPECT_EQ(t.scalar("SELECT MAX(SCADENZE_ID) FROM SCADENZE").toLongLong(), last);
    EXPECT_FALSE(FinishPrepared(*insert));
    tr.commit();
  }
  setErrorReporter(nullptr);
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM SCADENZE").toInt(), kRows);
  EXPECT_EQ(t.scalar("SELECT SUM(CLIENTE) FROM SCADENZE").toLongLong(), qint64(kRows) * (kRows - 1) / 2);
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM SCADENZE WHERE RESPONSABILE IS NULL").toInt(), kRows / 2);
  EXPECT_EQ(t.scalar("SELECT DESCRIZIONE FROM SCADENZE WHERE CLIENTE=1000").toString(), "l'F24 1000");
  EXPECT_EQ(t.scalar("SELECT DATA FROM SCADENZE WHERE CLIENTE=59").toDate(), QDate(2024, 2, 29));
}

// A refused row among writes answered later: the caller learns of it once (from a later run, from
// finish or from the commit) and the whole transaction is undone, rows before it and the
// statements around it too. Nothing may vanish silently.
TEST(Dal, ACommandAnsweredLaterThatFailsUndoesItsTransaction) {
  TestDb t;
  const QString sql = "INSERT INTO TIPI_SCADENZE (TIPI_SCADENZE_ID,DESCRIZIONE) VALUES (?,?)";
  const struct {
    int refused;      // the row given a key already taken
    bool finishFirst;  // the caller waits for the answers before committing
  } cases[] = {{0, true}, {499, true}, {777, true}, {1099, true}, {3, false}, {1099, false}};
  constexpr int kRows = 1100;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "refused row " << c.refused << (c.finishFirst ? ", finish" : ", commit"));
    t.exec("DELETE FROM TIPI_SCADENZE");
    t.exec("INSERT INTO TIPI_SCADENZE (TIPI_SCADENZE_ID,DESCRIZIONE) VALUES (5000000,'prima')");
    QStringList reported;
    setErrorReporter([&](const DbError &e) { reported << e.statement; });
    int failures = 0;
    bool committed = false;
    try {
      Transaction tr;
      ASSERT_FALSE(ExecuteSQL("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('accanto')"));
      std::unique_ptr<Prepared> insert = connection().prepare(sql, Connection::Outcome::Later);
      for (int i = 0; i < kRows && !failures; ++i) {
        const int key = i == c.refused ? 5000000 : 1000 + i;
        if (auto e = ExecutePrepared(*insert, {key, QStringLiteral("tipo %1").arg(i)})) {
          ++failures;
          EXPECT_EQ(e->number & 0xff, SQLITE_CONSTRAINT) << e->description.toStdString();
        }
      }
      if (c.finishFirst && !failures && FinishPrepared(*insert)) ++failures;
      if (!failures) {
        tr.commit();
        committed = true;
      }
    } catch (const DbError &e) {
      ++failures;
      EXPECT_EQ(e.number & 0xff, SQLITE_CONSTRAINT) << e.description.toStdString();
    }
    setErrorReporter(nullptr);
    EXPECT_FALSE(committed);
    EXPECT_EQ(failures, 1);
    EXPECT_LE(reported.size(), 1);
    for (const QString &s : reported) EXPECT_EQ(s, sql);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM TIPI_SCADENZE").toInt(), 1);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 0);
    EXPECT_FALSE(connection().inTransaction());
    // The connection goes on working afterwards.
    t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('dopo')");
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 1);
    t.exec("DELETE FROM CATEGORIE");
  }
}

// The box of a failed statement waits for the end of the transaction: shown inside it, it would
// keep the file locked for every other desk while the operator reads it.
TEST(Dal, FailureInsideATransactionIsReportedAfterTheRollback) {
  TestDb t;
  struct Seen {
    QString statement;
    bool inTransaction;
  };
  std::vector<Seen> reported;
  setErrorReporter([&](const DbError &e) { reported.push_back({e.statement, connection().inTransaction()}); });
  {
    Transaction outer;
    Transaction inner;  // joins the outer one
    ASSERT_FALSE(ExecuteSQL("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a')"));
    ASSERT_TRUE(ExecuteSQL("INSERT INTO NESSUNA_TABELLA (X) VALUES (1)"));
    EXPECT_TRUE(reported.empty()) << "shown inside the transaction";
  }
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].statement, "INSERT INTO NESSUNA_TABELLA (X) VALUES (1)");
  EXPECT_FALSE(reported[0].inTransaction);
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 0);
  setErrorReporter(nullptr);
}

// With the disk full the writes of a transaction fail at its commit: the error reaches the caller
// and the transaction is undone.
TEST(Dal, CommitOnAFullDiskThrowsAndLeavesNothing) {
  TestDb t;
  {
    FaultyDisk disk;
    try {
      Transaction tr;
      ASSERT_FALSE(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a')"));
      disk.setFull(true);
      tr.commit();
      ADD_FAILURE() << "committed";
    } catch (const DbError &e) {
      EXPECT_TRUE(e.description.startsWith(QString::fromUtf8("Spazio su disco esaurito"))) << e.description.toStdString();
    }
    EXPECT_FALSE(connection().inTransaction());
    ChiudiConnessione();
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 0);
}

// Another program replaced the office's file (a backup restored) or moved it away: nothing is
// written, into either file, and the error says so.
TEST(Dal, NoWriteIntoAFileReplacedOrMovedWhileOpen) {
  enum How { Move, Replace, CopyOver };
  const struct {
    const char *what;
    How how;
    bool inTransaction;
    qint32 otherIdentity = 0;  // CopyOver: the other office's, 0 for a file made before identities
  } cases[] = {
      {"moved away", Move, false},
      {"replaced by a copy", Replace, false},
      {"replaced during a transaction", Replace, true},
      {"moved away during a transaction", Move, true},
      // cp: the same file, written over with another office's contents.
      {"another office copied over it", CopyOver, false, 12345},
      {"an office file without identity copied over it", CopyOver, false, 0},
      {"another office copied over it during a transaction", CopyOver, true, -7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TestDb t;
    t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('questo studio')");
    const QString altrove = t.dir() + "/spostato.mdb";
    connection().waitForLogMoves();
    ASSERT_FALSE(connection().execNative("PRAGMA wal_checkpoint(TRUNCATE)"));  // all in the file itself
    std::optional<Transaction> tr;
    if (c.inTransaction) {
      tr.emplace();
      ASSERT_FALSE(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('prima')"));
    }
    QStringList expected{"questo studio"};
    if (c.how == Replace) {
      // A restore leaves another file at the same path.
      ASSERT_TRUE(QFile::copy(t.path(), altrove));
      ASSERT_TRUE(QFile::remove(t.path()));
      ASSERT_TRUE(QFile::rename(altrove, t.path()));
    } else if (c.how == Move) {
      ASSERT_TRUE(QFile::rename(t.path(), altrove));
    } else {
      {
        const QString other = t.dir() + "/altro.mdb";
        ASSERT_TRUE(QFile::copy(t.path(), other));
        {
          Connection office(other);
          ASSERT_FALSE(office.execNative("DELETE FROM CATEGORIE; INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('altro "
                                         "studio'); PRAGMA application_id=" + QString::number(c.otherIdentity)));
        }
        ASSERT_NO_FATAL_FAILURE(copyInPlace(other, t.path()));
        ASSERT_TRUE(QFile::remove(other));
      }
      expected = QStringList{"altro studio"};
    }
    if (c.inTransaction) {
      // Written after the move, within the transaction: its commit refuses them with the rest.
      (void)ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('durante')");
      try {
        tr->commit();
        ADD_FAILURE() << "committed";
      } catch (const DbError &e) {
        EXPECT_TRUE(e.description.contains(QString::fromUtf8("sostituito o spostato"))) << e.description.toStdString();
      }
      tr.reset();
    } else {
      const auto err = ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('dopo')");
      ASSERT_TRUE(err.has_value());
      EXPECT_TRUE(err->description.contains(QString::fromUtf8("sostituito o spostato")) &&
                  err->description.contains("riavviare"))
          << err->description.toStdString();
      EXPECT_THROW(OpenRecordset("UPDATE CATEGORIE SET DESCRIZIONE='x'"), DbError);
    }
    EXPECT_TRUE(ExecuteSQLSilent("DELETE FROM CATEGORIE").has_value());
    ChiudiConnessione();
    for (const QString &file : {t.path(), altrove}) {
      if (!QFile::exists(file)) continue;
      Connection check(file);
      EXPECT_EQ(column_of(check, "SELECT DESCRIZIONE FROM CATEGORIE"), expected) << file.toStdString();
    }
  }
}

// A copy put over the open office (another office's file, or an earlier copy of this one, written
// over the file as cp does or moved into its place) is the office from then on: whatever this
// desk's log held of its saves, the next opening reads exactly the copy, and the desk's saves are
// refused. A reader holding its snapshot keeps the saves in the log; a desk of another program
// instance may still be open when the file is opened again.
TEST(Dal, ACopyPutOverTheOpenOfficeIsExactlyWhatTheNextOpeningReads) {
  enum Copy { OtherOffice, EarlierCopy };
  enum How { InPlace, InPlaceWhileWriting, Rename };
  const struct {
    const char *what;
    Copy copy;
    How how;
    bool readerHoldsTheLog;
    bool otherInstanceOpen;
  } cases[] = {
      {"another office with cp", OtherOffice, InPlace, true, false},
      {"another office moved in", OtherOffice, Rename, true, false},
      {"another office with cp while this desk writes", OtherOffice, InPlaceWhileWriting, true, false},
      {"another office with cp, another instance still open", OtherOffice, InPlace, true, true},
      {"an earlier copy with cp", EarlierCopy, InPlace, true, false},
      {"an earlier copy with cp, the log already empty", EarlierCopy, InPlace, false, false},
      {"an earlier copy moved in", EarlierCopy, Rename, true, false},
      {"an earlier copy with cp while this desk writes", EarlierCopy, InPlaceWhileWriting, true, false},
      {"an earlier copy with cp, another instance still open", EarlierCopy, InPlace, true, true},
  };
  const auto rowsOf = [](const QString &file) {
    Connection c(file);
    return column_of(c, "SELECT DESCRIZIONE FROM CATEGORIE ORDER BY DESCRIZIONE");
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TestDb t;
    // The other program is a process started before this one opens the office: a process forked
    // with the engine's files open would share this one's view of their locks.
    int toChild[2], fromChild[2];
    pid_t child = -1;
    if (c.otherInstanceOpen) {
      ASSERT_EQ(pipe(toChild), 0);
      ASSERT_EQ(pipe(fromChild), 0);
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int code = 0;
        char b = 0;
        if (read(toChild[0], &b, 1) != 1) _exit(5);
        {
          Connection desk(t.path());
          code = desk.query("SELECT COUNT(*) FROM CATEGORIE").Fields(0).toInt() == 4 ? 0 : 1;
          b = 'r';
          if (write(fromChild[1], &b, 1) != 1) code = 2;
          if (read(toChild[0], &b, 1) != 1) code = 3;
          if (b == 'w') {
            const auto err = desk.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('da un altro programma')");
            b = err && err->description.contains(QString::fromUtf8("sostituito o spostato")) ? 'R' : 'S';
            if (write(fromChild[1], &b, 1) != 1 || read(toChild[0], &b, 1) != 1) code = 4;
          }
        }
        _exit(code);
      }
    }
    t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('uno')");
    connection().waitForLogMoves();
    ASSERT_FALSE(connection().execNative("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString copy = t.dir() + "/copia.mdb";
    ASSERT_TRUE(QFile::copy(t.path(), copy));  // the file alone, as a backup of it is taken
    if (c.copy == OtherOffice) {
      Connection other(copy);
      ASSERT_FALSE(other.execNative("PRAGMA wal_checkpoint(TRUNCATE)"));
      ASSERT_FALSE(other.execNative("DELETE FROM CATEGORIE; INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('altro "
                                    "studio'); PRAGMA application_id=4242; PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QStringList expected;
    {
      const QString alone = t.dir() + "/attesa.mdb";
      ASSERT_TRUE(QFile::copy(copy, alone));
      expected = rowsOf(alone);
      ASSERT_FALSE(expected.isEmpty());
    }
    ASSERT_FALSE(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('due')"));
    // The save that started the log has it moved into the file: the copy is no longer the file's state.
    connection().waitForLogMoves();
    std::optional<Connection> reader;
    if (c.readerHoldsTheLog) {
      reader.emplace(t.path());
      ASSERT_FALSE(reader->execNative("BEGIN"));
      (void)reader->queryNative("SELECT COUNT(*) FROM CATEGORIE");
    }
    for (const char *row : {"tre", "quattro"})
      ASSERT_FALSE(ExecuteSQLSilent(QString("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('%1')").arg(row)));
    if (c.readerHoldsTheLog) {
      ASSERT_GT(QFileInfo(t.path() + "-wal").size(), 0);
    }

    if (c.otherInstanceOpen) {
      char b = 'o';  // the other program opens the office now, with every row saved
      ASSERT_EQ(write(toChild[1], &b, 1), 1);
      ASSERT_EQ(read(fromChild[0], &b, 1), 1);
    }

    const auto refused = [](const std::optional<DbError> &err) {
      return err && err->description.contains(QString::fromUtf8("sostituito o spostato"));
    };
    QFile from(copy);
    ASSERT_TRUE(from.open(QIODevice::ReadOnly));
    const QByteArray bytes = from.readAll();
    if (c.how == Rename) {
      const QString moving = t.dir() + "/in_arrivo.mdb";
      ASSERT_TRUE(QFile::copy(copy, moving));
      ASSERT_EQ(::rename(moving.toUtf8().constData(), t.path().toUtf8().constData()), 0);
    } else {
      QFile to(t.path());
      ASSERT_TRUE(to.open(QIODevice::ReadWrite));  // the same inode, as cp leaves it
      ASSERT_TRUE(to.resize(0));
      if (c.how == InPlaceWhileWriting) {
        ASSERT_EQ(to.write(bytes.left(bytes.size() / 2)), bytes.size() / 2);
        ASSERT_TRUE(to.flush());
        EXPECT_TRUE(refused(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('durante')")));
        ASSERT_EQ(to.write(bytes.mid(bytes.size() / 2)), bytes.size() - bytes.size() / 2);
      } else {
        ASSERT_EQ(to.write(bytes), bytes.size());
      }
    }
    EXPECT_TRUE(refused(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('dopo')")));
    EXPECT_TRUE(refused(ExecuteSQLSilent("UPDATE CATEGORIE SET DESCRIZIONE='cambiata'")));

    if (reader) {
      (void)reader->execNative("ROLLBACK");
      reader.reset();
    }
    ChiudiConnessione();
    if (child > 0) {
      // The log may still be the other desk's: no desk drops it while that one is open, and an
      // opening is refused until every desk has closed. The program left open writes nothing.
      try {
        Connection next(t.path());
        ADD_FAILURE() << "opened beside the log of the replaced file";
      } catch (const DbError &e) {
        EXPECT_TRUE(e.description.contains("chiudere il programma su tutte le postazioni")) << e.description.toStdString();
      }
      char b = 'w';
      ASSERT_EQ(write(toChild[1], &b, 1), 1);
      ASSERT_EQ(read(fromChild[0], &b, 1), 1);
      EXPECT_EQ(b, 'R');
      b = 'x';
      EXPECT_EQ(write(toChild[1], &b, 1), 1);
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
    }
    EXPECT_EQ(rowsOf(t.path()), expected);
    if (child > 0) {
      // The office goes on from the copy.
      {
        Connection next(t.path());
        ASSERT_FALSE(next.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('cinque')"));
      }
      expected << "cinque";
      expected.sort();
    }
    // Read again once every desk is closed, and written on: the copy itself, sound.
    Connection again(t.path());
    EXPECT_EQ(column_of(again, "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(column_of(again, "SELECT DESCRIZIONE FROM CATEGORIE ORDER BY DESCRIZIONE"), expected);
    EXPECT_FALSE(again.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('poi')"));
  }
}

// A backup of the office taken with every desk closed, worked on elsewhere with as many saves as
// this desk made meanwhile, then put back over the open file: the two files have gone through the
// same number of saves since they parted, yet the copy is not the file this desk wrote. The next
// save is refused, and the next opening reads exactly the copy.
TEST(Dal, ACopyOfThisOfficeWorkedOnElsewhereAsManyTimesIsRefused) {
  for (const int saves : {1, 3}) {
    SCOPED_TRACE(saves);
    TestDb t;
    t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('uno')");
    ChiudiConnessione();
    const QString copy = t.dir() + "/copia.mdb";
    ASSERT_TRUE(QFile::copy(t.path(), copy));
    for (int i = 0; i < saves; ++i)
      ASSERT_FALSE(ExecuteSQLSilent(QString("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('qui %1')").arg(i)));
    {
      Connection elsewhere(copy);
      for (int i = 0; i < saves; ++i)
        ASSERT_FALSE(elsewhere.exec(QString("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('altrove %1')").arg(i)));
    }
    const QStringList expected = [&] {
      const QString alone = t.dir() + "/attesa.mdb";
      EXPECT_TRUE(QFile::copy(copy, alone));
      Connection c(alone);
      return column_of(c, "SELECT DESCRIZIONE FROM CATEGORIE ORDER BY DESCRIZIONE");
    }();
    connection().waitForLogMoves();
    ASSERT_NO_FATAL_FAILURE(copyInPlace(copy, t.path()));
    const auto err = ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('dopo')");
    EXPECT_TRUE(err && err->description.contains(QString::fromUtf8("sostituito o spostato")))
        << (err ? err->description.toStdString() : "saved");
    ChiudiConnessione();
    Connection again(t.path());
    EXPECT_EQ(column_of(again, "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(column_of(again, "SELECT DESCRIZIONE FROM CATEGORIE ORDER BY DESCRIZIONE"), expected);
  }
}

// A copy of the office taken with a desk open, put back after the log has been moved into the file
// only in part (a reader held the rest back): its header is the state the log started from, yet
// pages the file had taken from the log are back as they were. The next save is refused; nothing
// told saved is lost once every desk has closed.
TEST(Dal, AnEarlierCopyPutBackAfterTheLogWasPartlyMovedInIsRefused) {
  TestDb t;
  for (int i = 0; i < 50; ++i) t.exec(QString("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('base %1')").arg(i));
  ChiudiConnessione();
  ASSERT_FALSE(ExecuteSQLSilent("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('a')"));
  connection().waitForLogMoves();  // all of it in the file
  const QString copy = t.dir() + "/copia.mdb";
  ASSERT_TRUE(QFile::copy(t.path(), copy));
  std::optional<Connection> reader(std::in_place, t.path());
  ASSERT_FALSE(ExecuteSQLSilent("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('b')"));  // the log starts over
  ASSERT_FALSE(reader->execNative("BEGIN"));
  (void)reader->queryNative("SELECT COUNT(*) FROM CATEGORIE");  // holds the log at 'b'
  ASSERT_FALSE(ExecuteSQLSilent("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('c')"));
  {
    Connection mover(t.path());
    ASSERT_FALSE(mover.execNative("PRAGMA wal_checkpoint(PASSIVE)"));  // up to 'b': not the header
  }
  ASSERT_NO_FATAL_FAILURE(copyInPlace(copy, t.path()));
  ASSERT_FALSE(reader->execNative("ROLLBACK"));
  reader.reset();
  const auto err = ExecuteSQLSilent("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('d')");
  EXPECT_TRUE(err && err->description.contains(QString::fromUtf8("sostituito o spostato")))
      << (err ? err->description.toStdString() : "saved");
  ChiudiConnessione();
  Connection again(t.path());
  EXPECT_EQ(column_of(again, "PRAGMA integrity_check"), QStringList{"ok"});
  EXPECT_EQ(column_of(again, "SELECT DESCRIZIONE FROM CATEGORIE"), QStringList{"b"});
  EXPECT_EQ(column_of(again, "SELECT COUNT(*) FROM CLIENTI WHERE RAGIONE_SOCIALE IN ('a','c')"), QStringList{"2"});
}

// Another office's file copied over this one while a list of this desk is being read: the list, and
// every read after it, say that the file was replaced, not that it is damaged.
TEST(Cursor, AListReadWhenAnotherOfficeIsCopiedUnderItSaysTheFileWasReplaced) {
  TestDb t;
  const QString padding(300, QLatin1Char('x'));
  ASSERT_FALSE(connection().execNative(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
      "INSERT INTO CATEGORIE (DESCRIZIONE) SELECT 'questo studio ' || i || '" + padding + "' FROM n"));
  ChiudiConnessione();
  const QString other = t.dir() + "/altro.mdb";
  Schema::createDatabase(other);
  {
    Connection office(other);
    ASSERT_FALSE(office.exec("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('altro studio')"));
  }
  for (int i = 0; i < 3; ++i)
    ASSERT_FALSE(ExecuteSQLSilent(QString("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('cliente %1')").arg(i)));
  std::shared_ptr<Cursor> list = connection().openCursor("SELECT CATEGORIE_ID, DESCRIZIONE FROM CATEGORIE");
  ASSERT_EQ(list->fetch(10), 10);
  connection().waitForLogMoves();
  ASSERT_NO_FATAL_FAILURE(copyInPlace(other, t.path()));
  QStringList failures;
  const auto failed = [&failures](const DbError &e) { failures << e.description; };
  list->finish();
  if (list->error()) failed(*list->error());
  for (const char *sql : {"SELECT DESCRIZIONE FROM CATEGORIE ORDER BY DESCRIZIONE",
                          "SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE '%studio 1999%'",
                          "SELECT RAGIONE_SOCIALE FROM CLIENTI"}) {
    try {
      std::shared_ptr<Cursor> next = connection().openCursor(sql);
      next->finish();
      if (next->error()) failed(*next->error());
    } catch (const DbError &e) {
      failed(e);
    }
    try {
      (void)OpenRecordset(sql);
    } catch (const DbError &e) {
      failed(e);
    }
  }
  ASSERT_FALSE(failures.isEmpty());
  for (const QString &f : failures) EXPECT_TRUE(f.contains(QString::fromUtf8("sostituito o spostato"))) << f.toStdString();
}

TEST(Dal, RowsAffectedCountsTheStatementsOwnRows) {
  TestDb t;
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a')");
  t.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('b')");
  t.exec("INSERT INTO ACTIVITY (TITOLO,ORA_PIANIFICATA) VALUES ('x','10:00')");
  const struct {
    const char *sql;
    qint64 rows;
  } cases[] = {
      {"UPDATE CATEGORIE SET DESCRIZIONE='c' WHERE CATEGORIE_ID=999", 0},
      {"UPDATE CATEGORIE SET DESCRIZIONE='c' WHERE DESCRIZIONE='a'", 1},
      // the storage triggers' own updates are not counted
      {"UPDATE ACTIVITY SET ORA_PIANIFICATA='9:30'", 1},
      {"UPDATE CATEGORIE SET DESCRIZIONE='d'", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_FALSE(ExecuteSQLSilent(c.sql));
    EXPECT_EQ(RowsAffected(), c.rows);
  }
}

TEST(Dal, TwoProcessesWriteTheSameFileAtOnce) {
  TestDb t;
  t.scalar("SELECT 1");  // the file is in WAL mode from here on
  ChiudiConnessione();
  auto writer = [&](int who) {
    try {
      Connection &db = t.anotherDesk();
      for (int i = 0; i < 1000; ++i)
        if (db.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('p%1-%2')").arg(who).arg(i)))
          return 1;
      return 0;
    } catch (...) {
      return 2;
    }
  };
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) _exit(writer(k));
  }
  for (pid_t pid : kids) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 2000);
}

TEST(Recordset, ColumnsOverNestedJoinsKeepTheirOwnNames) {
  TestDb t;
  t.exec("INSERT INTO CLIENTI (CLIENTI_ID, RAGIONE_SOCIALE) VALUES (1, 'Rossi Srl')");
  t.exec("INSERT INTO TIPI_SCADENZE (TIPI_SCADENZE_ID, DESCRIZIONE) VALUES (1, 'IVA')");
  t.exec(
      "INSERT INTO SCADENZE (SCADENZE_ID, DESCRIZIONE, TIPO, CLIENTE, DATA) VALUES (1, 'Marzo', 1, 1, "
      "'2024-03-16')");
  // SCADENZE has a DESCRIZIONE too: SQLite alone calls the type's "DESCRIZIONE:1".
  Recordset rs = OpenRecordset(
      "SELECT S.Scadenze_Id, TS.DESCRIZIONE, C.RAGIONE_SOCIALE FROM (CLIENTI AS C INNER JOIN (Scadenze AS S "
      "INNER JOIN Tipi_Scadenze AS Ts ON S.Tipo = Ts.Tipi_Scadenze_Id) ON C.CLIENTI_ID = S.Cliente)");
  EXPECT_EQ(rs.FieldName(1), "DESCRIZIONE");
  EXPECT_EQ(rs.Fields("Descrizione").toString(), "IVA");
  // Two columns of one name keep the engine's names, so neither hides the other.
  Recordset both = OpenRecordset(
      "SELECT S.DESCRIZIONE, TS.DESCRIZIONE FROM (CLIENTI AS C INNER JOIN (Scadenze AS S INNER JOIN "
      "Tipi_Scadenze AS Ts ON S.Tipo = Ts.Tipi_Scadenze_Id) ON C.CLIENTI_ID = S.Cliente)");
  EXPECT_NE(both.FieldName(0).compare(both.FieldName(1), Qt::CaseInsensitive), 0);
}

// A command prepared once and run for many sets of values: each kind of value lands in its storage
// form, a failed run is reported once and returned, and the command goes on working after it.
TEST(Dal, PreparedCommandRunsForEachSetOfValues) {
  TestDb t;
  QStringList reported;
  setErrorReporter([&](const DbError &e) { reported << e.statement; });
  const QString sql = "INSERT INTO ACTIVITY (TITOLO,DATA_PIANIFICATA,ORA_PIANIFICATA,AVVISO,EMPLOYEE_ID,TEMPO_ANTICIPO) "
                      "VALUES (?,?,?,?,?,?)";
  std::unique_ptr<Prepared> insert = connection().prepare(sql);
  const struct {
    QVariantList values;
    const char *stored;
  } rows[] = {
      {{"a", QDate(2024, 2, 29), QTime(9, 30), true, 7, 15}, "a|2024-02-29|09:30:00|-1|7|15"},
      {{"l'b", QDateTime(QDate(2024, 3, 1), QTime(8, 5)), "9:5", false, QVariant(), 2.5}, "l'b|2024-03-01 08:05:00|09:05:00|0||2.5"},
      {{"c", "4/5/2024", QVariant(), 1, 3, QVariant()}, "c|2024-05-04||-1|3|"},
  };
  for (const auto &r : rows) EXPECT_FALSE(ExecutePrepared(*insert, r.values).has_value());
  EXPECT_TRUE(reported.isEmpty());
  EXPECT_TRUE(ExecutePrepared(*insert, {"too few"}).has_value());
  EXPECT_EQ(reported, QStringList{sql});
  EXPECT_FALSE(ExecutePrepared(*insert, {"d", QDate(2024, 1, 1), QVariant(), false, 1, 0}).has_value());
  setErrorReporter(nullptr);
  QStringList stored;
  for (Recordset rs = t.db().queryNative(
           "SELECT TITOLO||'|'||IFNULL(DATA_PIANIFICATA,'')||'|'||IFNULL(ORA_PIANIFICATA,'')||'|'||AVVISO||'|'||"
           "IFNULL(EMPLOYEE_ID,'')||'|'||IFNULL(TEMPO_ANTICIPO,'') FROM ACTIVITY ORDER BY ACTIVITY_ID");
       !rs.Eof(); rs.MoveNext())
    stored << rs.Fields(0).toString();
  EXPECT_EQ(stored, (QStringList{rows[0].stored, rows[1].stored, rows[2].stored, "d|2024-01-01||0|1|0"}));
  EXPECT_THROW(connection().prepare("INSERT INTO NESSUNA VALUES (?)"), DbError);
}

namespace {

// A table with a column of every declared kind, `rows` rows of values and nulls, on either engine.
void makeKindsTable(TestDb &t, int rows) {
  t.exec(
      "CREATE TABLE PROVA_CURSORE (PROVA_CURSORE_ID INTEGER PRIMARY KEY, T TEXT(50), L MEMO, I INTEGER, "
      "S SMALLINT, D DOUBLE, B YESNO, G DATE, O TIME, M DATETIME)");
  Transaction tr;
  std::unique_ptr<Prepared> insert =
      connection().prepare("INSERT INTO PROVA_CURSORE VALUES (?,?,?,?,?,?,?,?,?,?)", Connection::Outcome::Later);
  for (int i = 1; i <= rows; ++i)
    ASSERT_FALSE(ExecutePrepared(
        *insert, {i, i % 9 == 0 ? QVariant() : QVariant(QStringLiteral("voce %1 è").arg(i)),
                  QString(i % 50, QLatin1Char('0')), i * 1000, i % 300, i / 8.0, i % 3 == 0,
                  QDate(2024, 1, 1).addDays(i), QTime(i % 24, i % 60),
                  // the hour the clocks skip in spring, written as text: a local QDateTime would move it
                  i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("2023-03-26 %1:30:00").arg(i % 24, 2, 10, QLatin1Char('0')))}));
  ASSERT_FALSE(FinishPrepared(*insert));
  tr.commit();
}

const QString kKindsQuery = QStringLiteral(
    "SELECT PROVA_CURSORE_ID AS ID,T,L,I,S,D,B,G,O,M,IIF(B,'Si','No') AS SN,I+D AS SOMMA,"
    "DateAdd('d',1,G) AS DOPO FROM PROVA_CURSORE ORDER BY PROVA_CURSORE_ID DESC");

void expectSameRows(const Recordset &expected, const Cursor &cursor) {
  ASSERT_EQ(cursor.FieldCount(), expected.FieldCount());
  for (int c = 0; c < expected.FieldCount(); ++c) {
    EXPECT_EQ(cursor.FieldName(c), expected.FieldName(c));
    EXPECT_EQ(cursor.Kind(c), expected.Kind(c));
  }
  ASSERT_EQ(cursor.fetched(), expected.rawRowCount());
  for (int r = 0; r < expected.rawRowCount(); ++r)
    for (int c = 0; c < expected.FieldCount(); ++c) {
      const QVariant want = expected.rawRow(r)[c], got = cursor.row(r)[c];
      ASSERT_EQ(got, want) << "row " << r << ", field " << c;
      ASSERT_EQ(got.typeId(), want.typeId()) << "row " << r << ", field " << c;
    }
}

}  // namespace

TEST(Cursor, ReadInPiecesGivesTheRowsOfTheWholeResult) {
  TestDb t;
  makeKindsTable(t, 700);
  const Recordset whole = OpenRecordset(kKindsQuery);
  ASSERT_EQ(whole.rawRowCount(), 700);
  std::shared_ptr<Cursor> cursor = connection().openCursor(kKindsQuery);
  EXPECT_EQ(cursor->fetched(), 0);
  EXPECT_EQ(cursor->fetch(256), 256);
  EXPECT_FALSE(cursor->atEnd());
  EXPECT_EQ(cursor->rows().RecordCount(), 256);  // a result of the rows read so far
  EXPECT_EQ(cursor->fetch(1), 1);
  cursor->finish();
  EXPECT_TRUE(cursor->atEnd());
  EXPECT_FALSE(cursor->error());
  EXPECT_EQ(cursor->fetch(10), 0);
  expectSameRows(whole, *cursor);
  // An empty result and one that ends within the first piece.
  for (const char *where : {" WHERE 1=0", " WHERE PROVA_CURSORE_ID<=5"}) {
    SCOPED_TRACE(where);
    const QString sql = QStringLiteral("SELECT * FROM PROVA_CURSORE") + where;
    std::shared_ptr<Cursor> c = connection().openCursor(sql);
    c->fetch(256);
    EXPECT_TRUE(c->atEnd());
    expectSameRows(OpenRecordset(sql), *c);
  }
}

// An unfinished statement keeps its read snapshot: writing on that connection after another desk
// has written would fail, and a checkpoint could not pass it. A list opened outside a transaction
// reads apart from the writes, on the file as on a server: a write waits for no list to be read to
// its end, the list gives its rows as they were when it was opened, and a list opened after the
// write sees it. A schema change and closing still read every list to its end.
TEST(Cursor, AListOpenAcrossAWriteGivesItsRowsAsTheyWere) {
  TestDb t;
  makeKindsTable(t, 700);
  const Recordset before = OpenRecordset(kKindsQuery);
  struct Case {
    const char *what;
    std::function<void()> write;
    bool writesT = true;
  };
  const Case cases[] = {
      {"a command", [] { EXPECT_FALSE(ExecuteSQL("UPDATE PROVA_CURSORE SET T='nostra' WHERE PROVA_CURSORE_ID=1")); }},
      {"a transaction",
       [] {
         Transaction tx;
         EXPECT_FALSE(ExecuteSQL("UPDATE PROVA_CURSORE SET T='nostra' WHERE PROVA_CURSORE_ID=1"));
         tx.commit();
       }},
      {"a prepared command",
       [] {
         auto p = connection().prepare("UPDATE PROVA_CURSORE SET T=? WHERE PROVA_CURSORE_ID=1");
         EXPECT_FALSE(p->exec({QStringLiteral("nostra")}));
       }},
      {"pipelined writes",
       [] {
         Transaction tx;
         auto p = connection().prepare("UPDATE PROVA_CURSORE SET T=? WHERE PROVA_CURSORE_ID=?", Connection::Outcome::Later);
         EXPECT_FALSE(p->exec({QStringLiteral("altra"), 2}));
         EXPECT_FALSE(p->exec({QStringLiteral("nostra"), 1}));
         EXPECT_FALSE(p->finish());
         tx.commit();
       }},
      {"a schema change", [] { EXPECT_FALSE(ExecuteSQL("CREATE INDEX IF NOT EXISTS PROVA_T ON PROVA_CURSORE(T)")); },
       false},
      {"closing", [] { ChiudiConnessione(); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t.db().exec("UPDATE PROVA_CURSORE SET T='voce 1 è' WHERE PROVA_CURSORE_ID=1");
    t.db().exec("UPDATE PROVA_CURSORE SET T='voce 2 è' WHERE PROVA_CURSORE_ID=2");
    std::shared_ptr<Cursor> cursor = connection().openCursor(kKindsQuery);
    int told = 0;
    cursor->setOnFinished([&told] { ++told; });
    cursor->fetch(256);
    // Another desk writes in between.
    ASSERT_FALSE(t.anotherDesk().exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('altra')"));
    c.write();
    if (!c.writesT) {
      EXPECT_TRUE(cursor->atEnd());
      EXPECT_EQ(told, 1);
    } else {
      EXPECT_FALSE(cursor->atEnd());
      EXPECT_EQ(cursor->fetched(), 256);
      EXPECT_EQ(told, 0);
    }
    cursor->finish();
    EXPECT_FALSE(cursor->error());
    expectSameRows(before, *cursor);  // the rows as they were when it was opened
    if (c.writesT) {
      EXPECT_EQ(t.scalar("SELECT T FROM PROVA_CURSORE WHERE PROVA_CURSORE_ID=1").toString(), "nostra");
      std::shared_ptr<Cursor> after = connection().openCursor(
          "SELECT T FROM PROVA_CURSORE WHERE PROVA_CURSORE_ID<=2 "
          "ORDER BY PROVA_CURSORE_ID");
      after->finish();
      ASSERT_EQ(after->fetched(), 2);
      EXPECT_EQ(after->row(0)[0].toString(), "nostra");
      std::shared_ptr<Cursor> others =
          connection().openCursor("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE='altra'");
      others->finish();
      EXPECT_GE(others->row(0)[0].toInt(), 1);  // the other desk's write
    }
  }
}

// Inside a transaction a list sees the transaction's own writes; it is read to its end before the
// transaction's next write.
TEST(Cursor, AListOpenInsideATransactionSeesItsWrites) {
  TestDb t;
  makeKindsTable(t, 700);
  Transaction tx;
  ASSERT_FALSE(ExecuteSQL("UPDATE PROVA_CURSORE SET T='nostra' WHERE PROVA_CURSORE_ID<=2"));
  std::shared_ptr<Cursor> cursor = connection().openCursor(kKindsQuery);
  cursor->fetch(256);
  ASSERT_FALSE(ExecuteSQL("UPDATE PROVA_CURSORE SET T='dopo' WHERE PROVA_CURSORE_ID=1"));
  EXPECT_TRUE(cursor->atEnd());
  EXPECT_FALSE(cursor->error());
  ASSERT_EQ(cursor->fetched(), 700);
  EXPECT_EQ(cursor->row(698)[1].toString(), "nostra");  // id 2, as the transaction left it then
  EXPECT_EQ(cursor->row(699)[1].toString(), "nostra");
  tx.commit();
  EXPECT_EQ(t.scalar("SELECT T FROM PROVA_CURSORE WHERE PROVA_CURSORE_ID=1").toString(), "dopo");
}

// Many lists read at once: each gives all its rows; on the file, past the lists it reads apart, the
// oldest are read to their end for new ones, and their holders are told.
TEST(Cursor, ManyListsOpenAtOnceEachGiveTheirRows) {
  TestDb t;
  makeKindsTable(t, 700);
  const Recordset before = OpenRecordset(kKindsQuery);
  std::vector<std::shared_ptr<Cursor>> lists;
  constexpr int kLists = 16;
  std::vector<int> told(kLists, 0);
  for (int i = 0; i < kLists; ++i) {
    lists.push_back(connection().openCursor(kKindsQuery));
    lists.back()->setOnFinished([&told, i] { ++told[i]; });
    EXPECT_EQ(lists.back()->fetch(100), 100);
  }
  ASSERT_FALSE(t.anotherDesk().exec("UPDATE PROVA_CURSORE SET T='altra' WHERE PROVA_CURSORE_ID=1"));
  ASSERT_FALSE(ExecuteSQL("UPDATE PROVA_CURSORE SET T='nostra' WHERE PROVA_CURSORE_ID=2"));
  if (TestDb::engine() == Engine::SQLite) {
    const int finished = static_cast<int>(std::count(told.begin(), told.end(), 1));
    EXPECT_GT(finished, 0);
    EXPECT_LT(finished, kLists / 2);
    for (int i = 0; i < kLists; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(told[i], i < finished ? 1 : 0);  // the oldest
      EXPECT_EQ(lists[i]->fetched(), i < finished ? 700 : 100);
    }
  }
  for (const auto &list : lists) {
    list->finish();
    EXPECT_FALSE(list->error());
    expectSameRows(before, *list);
  }
}

TEST(Cursor, AFailureWhileReadingKeepsTheRowsRead) {
  TestDb t;
  makeKindsTable(t, 700);
  // In the table's own order: a sort would meet the failure before sending any row.
  const QString sql = QStringLiteral(
      "SELECT PROVA_CURSORE_ID,DateSerial(IIF(PROVA_CURSORE_ID=400,99999,2000),1,1) AS Q FROM PROVA_CURSORE");
  std::shared_ptr<Cursor> cursor = connection().openCursor(sql);
  EXPECT_EQ(cursor->fetch(256), 256);
  EXPECT_FALSE(cursor->error());
  cursor->finish();
  EXPECT_TRUE(cursor->atEnd());
  ASSERT_TRUE(cursor->error());
  EXPECT_EQ(cursor->fetched(), 399);
  EXPECT_EQ(cursor->row(398)[0].toInt(), 399);
  EXPECT_EQ(cursor->row(398)[1].toDate(), QDate(2000, 1, 1));
  EXPECT_EQ(cursor->error()->statement, sql);
  // A failure among the very first rows: those before it are kept all the same.
  const QString early = QString(sql).replace(QLatin1String("=400"), QLatin1String("=30"));
  const std::shared_ptr<Cursor> presto = connection().openCursor(early);
  presto->finish();
  ASSERT_TRUE(presto->error());
  EXPECT_EQ(presto->fetched(), 29);
  EXPECT_EQ(presto->row(28)[0].toInt(), 29);
  EXPECT_FALSE(ExecuteSQL("UPDATE PROVA_CURSORE SET T='dopo' WHERE PROVA_CURSORE_ID=1"));
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM PROVA_CURSORE WHERE T='dopo'").toInt(), 1);
}

// A window reads on after its list's first rows (its pickers, its detail): the list's rest waits
// for the list, on a server too, rather than being read whole before the window is painted.
TEST(Cursor, AReadWhileACursorIsOpenLeavesTheCursorsRestUnread) {
  TestDb t;
  makeKindsTable(t, 700);
  const Recordset before = OpenRecordset(kKindsQuery);
  std::shared_ptr<Cursor> cursor = connection().openCursor(kKindsQuery);
  EXPECT_EQ(cursor->fetch(256), 256);
  for (int i = 0; i < 3; ++i)  // once, then as a statement the server keeps ready
    EXPECT_EQ(OpenRecordset("SELECT COUNT(*) AS N FROM PROVA_CURSORE WHERE B").Fields(0).toInt(), 233);
  EXPECT_FALSE(cursor->atEnd());
  EXPECT_EQ(cursor->fetched(), 256);
  EXPECT_EQ(cursor->fetch(100), 100);
  cursor->finish();
  EXPECT_FALSE(cursor->error());
  expectSameRows(before, *cursor);
}

// On a server the connection answers one statement at a time: a read sent while a cursor is
// open must neither fail nor take the cursor's rows, and the cursor still gives all its own.
TEST(Cursor, AReadWhileACursorIsOpenGivesBothTheirRows) {
  TestDb t;
  makeKindsTable(t, 700);
  const Recordset before = OpenRecordset(kKindsQuery);
  struct Case {
    const char *what;
    std::function<void()> read;
  };
  const auto count = [] {
    EXPECT_EQ(OpenRecordset("SELECT COUNT(*) AS N FROM PROVA_CURSORE WHERE B").Fields(0).toInt(), 233);
  };
  const Case cases[] = {
      {"a query", count},
      // read again and again, the server keeps it prepared
      {"a repeated query", [&] { for (int i = 0; i < 4; ++i) count(); }},
      {"another cursor",
       [] {
         std::shared_ptr<Cursor> other = connection().openCursor("SELECT T FROM PROVA_CURSORE WHERE PROVA_CURSORE_ID<=300");
         other->finish();
         EXPECT_FALSE(other->error());
         EXPECT_EQ(other->fetched(), 300);
       }},
      {"another cursor that fails half-way",
       [] {
         std::shared_ptr<Cursor> other = connection().openCursor(
             "SELECT PROVA_CURSORE_ID,DateSerial(IIF(PROVA_CURSORE_ID=400,99999,2000),1,1) AS Q FROM PROVA_CURSORE");
         other->finish();
         EXPECT_TRUE(other->error());
         EXPECT_EQ(other->fetched(), 399);
       }},
      {"the same statement as another cursor",
       [&] {
         std::shared_ptr<Cursor> other = connection().openCursor(kKindsQuery);
         EXPECT_EQ(other->fetch(10), 10);
         other.reset();  // dropped unfinished
         count();
       }},
      {"a transaction's pipelined writes and its key",
       [] {
         Transaction tx;
         auto insert = connection().prepare("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES (?)", Connection::Outcome::Later);
         for (int i = 0; i < 3; ++i) EXPECT_FALSE(insert->exec({QStringLiteral("c%1").arg(i)}));
         EXPECT_GT(LastInsertId(), 0);
         EXPECT_FALSE(insert->finish());
         tx.commit();
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<Cursor> cursor = connection().openCursor(kKindsQuery);
    EXPECT_EQ(cursor->fetch(256), 256);
    c.read();
    // Nothing of these waits for the list to be read to its end: on a server each list is a
    // cursor of its own on the lists' session, on the file it reads on a handle of its own.
    EXPECT_FALSE(cursor->atEnd());
    cursor->finish();
    EXPECT_FALSE(cursor->error());
    expectSameRows(before, *cursor);
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE").toInt(), 3);
}
