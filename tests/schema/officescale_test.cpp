#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "dal/connection.h"
#include "dbinit.h"
#include "demo.h"
#include "officescale.h"

namespace {

// The demo office grown at a hundredth of the full size.
struct GrownOffice {
  QTemporaryDir dir;
  QString path;
  explicit GrownOffice(unsigned seed, int openActivities = 0) {
    path = dir.filePath(QStringLiteral("office.mdb"));
    Schema::createDatabase(path);
    DAL::Connection db(path);
    Schema::addDemoOffice(db, QStringLiteral("demo"));
    Schema::growToOfficeScale(db, {.seed = seed, .scale = 0.01, .openActivities = openActivities});
  }
};

qint64 count(DAL::Connection &db, const QString &sql) { return db.queryNative(sql).Fields(0).toLongLong(); }

// Every row the program reads back: its content, in key order.
QString digest(DAL::Connection &db) {
  QString all;
  for (const char *sql :
       {"SELECT group_concat(RAPPORTINI_ID||DATA_CREAZIONE||CLIENTI_ID||TEMPO_IMPIEGATO||IMPORTO_FATTURAZIONE,'|')"
        " FROM RAPPORTINI",
        "SELECT group_concat(RAGIONE_SOCIALE,'|') FROM CLIENTI",
        "SELECT group_concat(DATA_PIANIFICATA||STATO||EMPLOYEE_ID,'|') FROM ACTIVITY",
        "SELECT group_concat(DATA||CLIENTE||IFNULL(ESEGUITA_IL,''),'|') FROM SCADENZE",
        "SELECT group_concat(FATTURA||'-'||RAPPORTINO,'|') FROM FATTURE_RAPPORTINI_RT"})
    all += db.queryNative(QString::fromLatin1(sql)).Fields(0).toString();
  return all;
}

}  // namespace

TEST(OfficeScale, RowsAreConsistentAndInStorageForm) {
  GrownOffice office(3);
  DAL::Connection db(office.path);
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM RAPPORTINI"), 2000);
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM ACTIVITY"), 500);
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM SCADENZE"), 200);
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM NEWS"), 100);
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM PRATICHE"), 20);
  EXPECT_GE(count(db, "SELECT COUNT(*) FROM FATTURE"), 10);

  // Rows that would name something missing, or hold a value in a form the program does not write.
  const struct {
    const char *what, *sql;
  } kNone[] = {
      {"report of a missing client",
       "SELECT COUNT(*) FROM RAPPORTINI R LEFT JOIN CLIENTI C ON R.CLIENTI_ID=C.CLIENTI_ID WHERE C.CLIENTI_ID IS NULL"},
      {"report of a missing employee",
       "SELECT COUNT(*) FROM RAPPORTINI R LEFT JOIN EMPLOYEE E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID "
       "WHERE E.EMPLOYEE_ID IS NULL"},
      {"report of a missing item",
       "SELECT COUNT(*) FROM RAPPORTINI R LEFT JOIN RAPPORTINI_VOCI V ON R.RAPPORTINI_VOCI_ID=V.RAPPORTINI_VOCI_ID "
       "WHERE V.RAPPORTINI_VOCI_ID IS NULL"},
      {"report of a case of another client",
       "SELECT COUNT(*) FROM RAPPORTINI R JOIN PRATICHE P ON R.PRATICHE_ID=P.PRATICHE_ID "
       "WHERE P.CLIENTI_ID<>R.CLIENTI_ID"},
      {"link to a missing report",
       "SELECT COUNT(*) FROM FATTURE_RAPPORTINI_RT L LEFT JOIN RAPPORTINI R ON L.RAPPORTINO=R.RAPPORTINI_ID "
       "WHERE R.RAPPORTINI_ID IS NULL"},
      {"link to a report of another client",
       "SELECT COUNT(*) FROM FATTURE_RAPPORTINI_RT L JOIN RAPPORTINI R ON L.RAPPORTINO=R.RAPPORTINI_ID "
       "JOIN FATTURE F ON L.FATTURA=F.FATTURE_ID WHERE F.CLIENTE<>R.CLIENTI_ID OR R.DA_FATTURARE=0"},
      {"document without totals",
       "SELECT COUNT(*) FROM FATTURE F LEFT JOIN FATTURE_TOTALI T ON T.FATTURA=F.FATTURE_ID WHERE T.FATTURA IS NULL"},
      {"number issued twice",
       "SELECT COUNT(*) FROM (SELECT 1 FROM FATTURE GROUP BY TIPO,substr(DATA_DOCUMENTO,1,4),NUMERO_DOCUMENTO "
       "HAVING COUNT(*)>1)"},
      {"number beyond its year's counter",
       "SELECT COUNT(*) FROM FATTURE F LEFT JOIN NUMERI_FATTURE N ON N.ANNO=CAST(substr(F.DATA_DOCUMENTO,1,4) AS INT) "
       "WHERE F.TIPO='Fattura' AND (N.PROGRESSIVO IS NULL OR F.NUMERO_DOCUMENTO>N.PROGRESSIVO)"},
      {"deadline of a missing client",
       "SELECT COUNT(*) FROM SCADENZE S LEFT JOIN CLIENTI C ON S.CLIENTE=C.CLIENTI_ID WHERE C.CLIENTI_ID IS NULL"},
      {"message read by a missing employee",
       "SELECT COUNT(*) FROM NEWS_EMPLOYEE_RT R LEFT JOIN EMPLOYEE E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID "
       "WHERE E.EMPLOYEE_ID IS NULL"},
      {"date not in storage form",
       "SELECT (SELECT COUNT(*) FROM RAPPORTINI WHERE DATA_CREAZIONE IS NOT date(DATA_CREAZIONE))"
       "+(SELECT COUNT(*) FROM ACTIVITY WHERE DATA_PIANIFICATA IS NOT date(DATA_PIANIFICATA) "
       "OR DATA_SCADENZA IS NOT date(DATA_SCADENZA) AND DATA_SCADENZA IS NOT NULL)"
       "+(SELECT COUNT(*) FROM SCADENZE WHERE DATA IS NOT date(DATA))"},
      {"time not in storage form",
       "SELECT COUNT(*) FROM RAPPORTINI WHERE TEMPO_IMPIEGATO NOT GLOB '[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'"},
      {"yes/no not in storage form",
       "SELECT COUNT(*) FROM RAPPORTINI WHERE DA_FATTURARE NOT IN (-1,0) OR CREATO_DA_PARCELLAZIONE NOT IN (-1,0)"},
  };
  for (const auto &c : kNone) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(count(db, c.sql), 0);
  }

  // The large client: all of its work to be billed, none of it on a document.
  const QString big = QStringLiteral(
                          "SELECT COUNT(*) FROM RAPPORTINI R JOIN CLIENTI C ON R.CLIENTI_ID=C.CLIENTI_ID "
                          "WHERE C.RAGIONE_SOCIALE='%1' AND R.DA_FATTURARE=-1 "
                          "AND R.RAPPORTINI_ID NOT IN (SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT)")
                          .arg(Schema::officeScaleBigClient());
  EXPECT_EQ(count(db, big), 100);
  EXPECT_GT(count(db, "SELECT COUNT(*) FROM FATTURE_RAPPORTINI_RT"), 0);
  EXPECT_EQ(db.queryNative("PRAGMA integrity_check").Fields(0).toString(), "ok");
}

TEST(OfficeScale, TheSameSeedGivesTheSameOffice) {
  GrownOffice a(5), b(5), c(6);
  DAL::Connection da(a.path), db(b.path), dc(c.path);
  EXPECT_EQ(digest(da), digest(db));
  EXPECT_NE(digest(da), digest(dc));
}

// An operator who lets work pile up: the open activities and calls asked for are his, on top of
// the office's own.
TEST(OfficeScale, AnOperatorsPiledUpWorkIsHisAndOpen) {
  const char *open =
      "SELECT COUNT(*) FROM ACTIVITY A JOIN EMPLOYEE E ON E.EMPLOYEE_ID=A.EMPLOYEE_ID "
      "WHERE E.COGNOME='Rossi' AND A.STATO IN ('Pianificata','In Corso')";
  GrownOffice usual(3), busy(3, 300);
  DAL::Connection a(usual.path), b(busy.path);
  EXPECT_EQ(count(b, open) - count(a, open), 300);
  EXPECT_EQ(count(b, "SELECT COUNT(*) FROM ACTIVITY") - count(a, "SELECT COUNT(*) FROM ACTIVITY"), 300);
}
