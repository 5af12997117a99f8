#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dal/dal.h"
#include "testdb.h"

using namespace DAL;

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

TEST(Dal, TwoProcessesWriteTheSameFileAtOnce) {
  TestDb t;
  t.scalar("SELECT 1");  // the file is in WAL mode from here on
  const QString path = t.path();
  ChiudiConnessione();
  auto writer = [&](int who) {
    try {
      Connection db(path);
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
