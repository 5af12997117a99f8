// The schema's indexes: the list the program adds to older office files is the list a new file
// has, and the statements they were made for reach their rows through them.

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "dal/connection.h"
#include "dal/dialect.h"
#include "dal/recordset.h"
#include "schematext.h"
#include "testdb.h"

namespace {

TEST(SchemaIndexes, TheListAddedAtOpeningIsTheNewFilesOwn) {
  TestDb t;
  QSet<QString> made, listed;
  for (DAL::Recordset rs =
           t.db().queryNative("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL");
       !rs.Eof(); rs.MoveNext())
    made << rs.Fields(0).toString();
  for (const Schema::Index &i : Schema::schemaIndexes()) {
    listed << i.name;
    EXPECT_TRUE(i.sql.startsWith("CREATE INDEX IF NOT EXISTS " + i.name + " ON " + i.table)) << i.sql.toStdString();
  }
  EXPECT_EQ(listed, made);
}

struct Served {
  const char *what;
  const char *sql;    // in the program's dialect
  const char *index;  // the index the plan must name
};

const Served kServed[] = {
    {"alert: assigned activities",
     "SELECT ACTIVITY_ID FROM ACTIVITY WHERE TIPO<>'Telefonata' AND EMPLOYEE_ID<>CREATA_DA AND EMPLOYEE_ID=3 "
     "AND SHOWALERT",
     "ACTIVITY_SHOWALERT"},
    {"alert: calls",
     "SELECT ACTIVITY_ID FROM ACTIVITY WHERE TIPO='Telefonata' AND EMPLOYEE_ID<>CREATA_DA AND EMPLOYEE_ID=3 "
     "AND SHOWALERT",
     "ACTIVITY_SHOWALERT"},
    {"alert: messages",
     "SELECT RT.NEWS_ID FROM NEWS N INNER JOIN NEWS_EMPLOYEE_RT RT ON N.NEWS_ID=RT.NEWS_ID WHERE "
     "RT.EMPLOYEE_ID=3 AND rt.SHOWALERT",
     "NEWS_EMPLOYEE_RT_SHOWALERT"},
    {"billing: the document of each candidate",
     "SELECT SUM(R.IMPORTO_FATTURAZIONE) FROM FATTURE AS F RIGHT JOIN ((RAPPORTINI_VOCI AS RV INNER JOIN "
     "RAPPORTINI AS R ON RV.RAPPORTINI_VOCI_ID = R.RAPPORTINI_VOCI_ID)LEFT JOIN FATTURE_RAPPORTINI_RT AS RT ON "
     "R.RAPPORTINI_ID = RT.RAPPORTINO) ON F.FATTURE_ID = RT.FATTURA WHERE (DA_FATTURARE=-1 AND CLIENTI_ID=4)",
     "FATTURE_RAPPORTINI_RT_RAPPORTINO"},
    {"a case's reports", "SELECT R.RAPPORTINI_ID FROM RAPPORTINI R WHERE (1=1) AND R.PRATICHE_ID=5",
     "RAPPORTINI_PRATICHE"},
    {"a case's activities", "SELECT COUNT(*) FROM ACTIVITY WHERE PRATICHE_ID= 5", "ACTIVITY_PRATICHE"},
    {"a client's activities",
     "SELECT A.ACTIVITY_ID FROM (ACTIVITY AS A LEFT JOIN CLIENTI AS C ON A.CLIENTI_ID = C.CLIENTI_ID) INNER "
     "JOIN EMPLOYEE AS E ON A.EMPLOYEE_ID = E.EMPLOYEE_ID WHERE (1=1) AND A.CLIENTI_ID=7",
     "ACTIVITY_CLIENTI"},
    {"a client's deadlines of a month",
     "SELECT * FROM SCADENZE WHERE DATA>=#3/1/2024# AND DATA<#4/1/2024# AND CLIENTE=7 ORDER BY DATA",
     "SCADENZE_CLIENTE_DATA"},
    {"the office's hours of a year",
     "SELECT TEMPO_IMPIEGATO,COUNT(*) FROM RAPPORTINI WHERE DATA_CREAZIONE>=#1/1/2024# AND "
     "DATA_CREAZIONE<=#12/31/2024# GROUP BY TEMPO_IMPIEGATO",
     "COVERING INDEX RAPPORTINI_DATA_ORE"},
    {"the office's hours of a year, per distinct time",
     "SELECT T.TEMPO_IMPIEGATO,(SELECT COUNT(*) FROM RAPPORTINI R WHERE R.TEMPO_IMPIEGATO=T.TEMPO_IMPIEGATO AND "
     "R.DATA_CREAZIONE>=#1/1/2024# AND R.DATA_CREAZIONE<=#12/31/2024#) FROM (SELECT DISTINCT TEMPO_IMPIEGATO "
     "FROM RAPPORTINI WHERE DATA_CREAZIONE>=#1/1/2024# AND DATA_CREAZIONE<=#12/31/2024#) AS T",
     "COVERING INDEX RAPPORTINI_ORE_DATA"},
    {"each employee's clients of a year",
     "SELECT EMPLOYEE_ID,COUNT(*) FROM (SELECT DISTINCT EMPLOYEE_ID,CLIENTI_ID FROM RAPPORTINI WHERE "
     "(DATA_CREAZIONE>=#1/1/2024# AND DATA_CREAZIONE<#1/1/2025#)) GROUP BY EMPLOYEE_ID",
     "COVERING INDEX RAPPORTINI_DATA_ORE"},
    {"each employee's hours and clients of a year, read in date order",
     "SELECT EMPLOYEE_ID,CLIENTI_ID,TEMPO_IMPIEGATO FROM RAPPORTINI WHERE (DATA_CREAZIONE>=#1/1/2024# AND "
     "DATA_CREAZIONE<#1/1/2025#)",
     "SEARCH RAPPORTINI USING COVERING INDEX RAPPORTINI_DATA_ORE"},
    {"each employee's activities of a year, read in date order",
     "SELECT EMPLOYEE_ID FROM ACTIVITY WHERE (DATA_PIANIFICATA>=#1/1/2024# AND DATA_PIANIFICATA<#1/1/2025#) AND "
     "TIPO<>'Telefonata'",
     "SEARCH ACTIVITY USING COVERING INDEX ACTIVITY_DATA_ORE"},
    {"the office's activities of a year",
     "SELECT COUNT(*) FROM ACTIVITY WHERE DATA_PIANIFICATA>=#1/1/2024# AND DATA_PIANIFICATA<=#12/31/2024# "
     "AND TIPO<>'Telefonata'",
     "COVERING INDEX ACTIVITY_DATA_ORE"},
    {"reports waiting for validation",
     "SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE] FROM (RAPPORTINI AS R INNER JOIN EMPLOYEE AS E ON "
     "R.EMPLOYEE_ID=E.EMPLOYEE_ID) LEFT JOIN EMPLOYEE AS V ON V.EMPLOYEE_ID=R.VERIFICATO_DA  WHERE (1=1)  AND "
     "VERIFICATO_DA IS NULL ",
     "RAPPORTINI_DA_VERIFICARE"},
    {"a month's time sheet of activities",
     "SELECT EMPLOYEE_ID,TEMPO_STIMATO,DATA_PIANIFICATA AS [DATA] FROM ACTIVITY WHERE "
     "(DATA_PIANIFICATA>=#3/1/2024# AND DATA_PIANIFICATA<#4/1/2024#) ORDER BY ACTIVITY_ID",
     "ACTIVITY_DATA_ORE"},
};

TEST(SchemaIndexes, ServeTheStatementsTheyWereMadeFor) {
  TestDb t;
  for (const Served &s : kServed) {
    SCOPED_TRACE(s.what);
    QStringList plan;
    for (DAL::Recordset rs = t.db().queryNative("EXPLAIN QUERY PLAN " + DAL::translateJet(QString::fromUtf8(s.sql)));
         !rs.Eof(); rs.MoveNext())
      plan << rs.Fields("detail").toString();
    EXPECT_TRUE(plan.join('\n').contains(QString::fromLatin1(s.index))) << plan.join('\n').toStdString();
  }
}

}  // namespace
