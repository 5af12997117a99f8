// The schema's indexes: the list the program adds to older office files is the list a new file
// has, and the statements they were made for reach their rows through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QMap>
#include <QSet>
#include <QStringList>

#include "dal/connection.h"
#include "dal/dialect.h"
#include "dal/recordset.h"
#include "schematext.h"
#include "testdb.h"

namespace {

// Collects the name of each index in the fresh test database that has SQL text, which leaves out
// SQLite's automatic indexes because their sql is NULL. It then compares that set with the names
// Schema::schemaIndexes() gives. Each listed statement must also be a CREATE INDEX IF NOT EXISTS
// on its own table, so running the list on a file that already has the indexes creates nothing
// twice.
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
  // A set comparison: order in the list doesn't count and repeated names collapse into one, but an
  // index present on one side only fails the test.
  EXPECT_EQ(listed, made);
}

// One statement the program runs: a label that serves as lookup key and trace text, the
// Jet-dialect text, and a fragment the query plan must contain. The fragment is searched as a
// substring of the whole plan, so it can name just the index or also how it is used, as in
// "COVERING INDEX X" or "SCAN N USING INDEX X".
struct Served {
  const char *what;
  const char *sql;    // in the program's dialect
  const char *index;  // the index the plan must name
};

// Order here matters. The order test takes the four entries starting at "desktop: the operator's
// open activities" by pointer arithmetic, so an entry inserted among them changes which statements
// it compares. Dates written as #month/day/year# reach SQLite only after DAL::translateJet.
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
    {"desktop: the operator's open activities",
     "SELECT ACTIVITY_ID AS ID ,Titolo,Data_Pianificata as [Data] FROM ACTIVITY WHERE (1=1)  AND EMPLOYEE_ID=3 AND "
     "STATO IN ('Pianificata','In Corso','Sospesa') AND TIPO<>'Telefonata' ORDER BY DATA_PIANIFICATA DESC",
     "ACTIVITY_APERTE"},
    {"desktop: the overdue ones",
     "SELECT ACTIVITY_ID FROM ACTIVITY WHERE  EMPLOYEE_ID=3 AND STATO IN ('Pianificata','In Corso','Sospesa') AND "
     "TIPO<>'Telefonata' AND DATA_SCADENZA<#5/20/2026#",
     // one lookup per open state: the closed activities are never read either
     "ACTIVITY_EMPLOYEE_STATO"},
    {"desktop: the operator's calls",
     "SELECT ACTIVITY_ID AS ID,A.TITOLO,DATA_PIANIFICATA AS DATA,C.RAGIONE_SOCIALE AS CLIENTE FROM ACTIVITY A LEFT "
     "JOIN CLIENTI C ON A.CLIENTI_ID=C.CLIENTI_ID WHERE (1=1)  AND A.STATO Not in('Eseguita','Annullata') AND "
     "A.EMPLOYEE_ID=3 AND TIPO='Telefonata' ORDER BY DATA_PIANIFICATA DESC",
     "ACTIVITY_NON_CHIUSE"},
    {"the case tree of a year",
     "SELECT P.*,C.RAGIONE_SOCIALE AS RAGIONE_SOC FROM PRATICHE P LEFT OUTER JOIN CLIENTI C ON "
     "P.CLIENTI_ID=C.CLIENTI_ID WHERE DATA_APERTURA>=#1/1/2026# AND P.STATO IN ('Pianificata','In Corso') ORDER BY "
     "DATA_APERTURA DESC",
     "PRATICHE_DATA_APERTURA"},
    {"a month's time sheet of activities",
     "SELECT EMPLOYEE_ID,TEMPO_STIMATO,DATA_PIANIFICATA AS [DATA] FROM ACTIVITY WHERE "
     "(DATA_PIANIFICATA>=#3/1/2024# AND DATA_PIANIFICATA<#4/1/2024#) ORDER BY ACTIVITY_ID",
     "ACTIVITY_DATA_ORE"},
    {"an operator's planned activities, newest first",
     "SELECT A.ACTIVITY_ID, A.TITOLO, A.DATA_PIANIFICATA,A.ORA_PIANIFICATA AS ORA,C.RAGIONE_SOCIALE, E.COGNOME, "
     "A.STATO FROM (ACTIVITY AS A LEFT JOIN CLIENTI AS C ON A.CLIENTI_ID = C.CLIENTI_ID) INNER JOIN EMPLOYEE AS E "
     "ON A.EMPLOYEE_ID = E.EMPLOYEE_ID  WHERE (1=1)  AND a.TIPO<>'Telefonata' and a.stato='Pianificata' And "
     "a.Employee_Id=3 ORDER BY A.DATA_PIANIFICATA DESC",
     "ACTIVITY_EMPLOYEE_STATO"},
    {"the clients' list, by name",
     "SELECT CLIENTI_ID AS ID ,Ragione_Sociale as [Ragione Soc],Partita_Iva as [Partita iva] FROM CLIENTI WHERE "
     "(1=1)  AND TIPO_ANAGRAFICA='Cliente' order by Ragione_Sociale",
     "CLIENTI_RAGIONE_SOCIALE"},
    {"desktop: the operator's open cases",
     "SELECT P.PRATICHE_ID AS ID, P.NOME, C.RAGIONE_SOCIALE AS [CLIENTE], P.DATA_SCADENZA AS [SCADENZA] FROM "
     "PRATICHE AS P INNER JOIN CLIENTI AS C ON C.CLIENTI_ID = P.CLIENTI_ID WHERE (1=1)  AND P.STATO NOT IN "
     "('Annullata','Sospesa','Eseguita') AND RESPONSABILE=3",
     "PRATICHE_APERTE_RESPONSABILE"},
    {"received mail, newest first",
     "SELECT NEWS_ID AS ID,OGGETTO,N.DATA_PUB AS [SPEDITA IL],TESTO,E.COGNOME AS MITTENTE FROM NEWS N INNER JOIN "
     "EMPLOYEE E ON N.MITTENTE=E.EMPLOYEE_ID  WHERE (1=1)  And +N.NEWS_ID IN(SELECT NEWS_ID FROM NEWS_EMPLOYEE_RT "
     "WHERE EMPLOYEE_ID =3) ORDER BY DATA_PUB DESC",
     "SCAN N USING INDEX NEWS_DATA_PUB"},
};

// Linear search by label. An unknown label stops the whole test program through qFatal instead of
// failing one test. The returned reference points into kServed itself, which is what lets the
// order test step to the entries that follow it.
const Served &served(const char *what) {
  const Served *s = std::find_if(std::begin(kServed), std::end(kServed),
                                 [&](const Served &x) { return qstrcmp(x.what, what) == 0; });
  if (s == std::end(kServed)) qFatal("no statement named %s", what);
  return *s;
}

// A statement's rows, each as its fields joined; a statement without an order gives a set unless
// its order as read is asked for.
enum class Order { AsSet, AsRead };
// Translates the statement, then turns each row into its fields joined with '|'. A NULL or empty
// field becomes an empty slot, e.g. (2, NULL, 'x') gives "2||x".
QStringList rowsOf(TestDb &t, const QString &sql, Order order) {
  QStringList out;
  for (DAL::Recordset rs = t.db().queryNative(DAL::translateJet(sql)); !rs.Eof(); rs.MoveNext()) {
    QStringList campi;
    for (int i = 0; i < rs.FieldCount(); ++i) campi << rs.Fields(i).toString();
    out << campi.join('|');
  }
  // The check looks at the whole text, so an ORDER BY inside a subquery also leaves the rows
  // unsorted. AsRead never sorts, which makes the engine's own row order part of the comparison.
  if (order == Order::AsSet && !sql.contains("ORDER BY", Qt::CaseInsensitive)) out.sort();
  return out;
}

// The rows of each list read through the indexes, then with the indexes dropped: the same, in the
// same order.
void expectSameRowsWithout(TestDb &t, const std::vector<const Served *> &lists,
                           std::initializer_list<const char *> indexes, Order order = Order::AsSet) {
  // Rows read while the indexes exist, keyed by label. Every list is read before any index is
  // dropped, because the drop lasts for the rest of this database.
  QMap<QString, QStringList> through;
  for (const Served *l : lists) {
    SCOPED_TRACE(l->what);
    through[l->what] = rowsOf(t, QString::fromUtf8(l->sql), order);
    // At least three rows per list, so an empty or almost empty result can't make the later
    // comparison pass trivially. The test's data must be rich enough for every list passed in.
    EXPECT_GE(through[l->what].size(), 3);
  }
  // All the named indexes are dropped together before the second read, so each list is read again
  // with none of them available.
  for (const char *index : indexes) t.exec(QStringLiteral("DROP INDEX ") + QString::fromLatin1(index));
  for (const Served *l : lists) {
    SCOPED_TRACE(l->what);
    // Each listing is joined into one string, so a mismatch prints both whole, and a difference in
    // order alone shows as clearly as a missing row.
    EXPECT_EQ(through[l->what].join('\n').toStdString(), rowsOf(t, QString::fromUtf8(l->sql), order).join('\n').toStdString());
  }
}

// Runs EXPLAIN QUERY PLAN on each translated statement and gathers the detail column of every plan
// row. The test fails, printing the plan, when the expected fragment is absent: a schema or
// statement change that sends the planner to another index, or to a plain scan, shows up here.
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

// An index chosen for a list's order must keep the order the list had before it, also among
// rows of equal sort key: the rows as read through each index and with it dropped.
TEST(SchemaIndexes, ListsReadThroughTheNewIndexesKeepTheirRowsAndOrder) {
  TestDb t;
  t.exec("INSERT INTO CLIENTI (CLIENTI_ID,RAGIONE_SOCIALE) VALUES (1,'Alfa'),(2,'Beta')");
  // Several per day, states and kinds mixed, one kind in capitals, another operator's too.
  const char *stati[] = {"Pianificata", "In Corso", "Sospesa", "Eseguita", "Annullata", "in corso"};
  const char *tipi[] = {"Appuntamento", "Telefonata", "TELEFONATA", "Riunione"};
  // Sixty activities. The employee is 4 when i is a multiple of 5, else 3. The client is 2 when i
  // is a multiple of 3, else 1. Three consecutive i share a planned day, 10 to 13. E.g. i=7: TIPO
  // tipi[49%4]="Telefonata", STATO stati[35%6]="in corso", employee 3, client 1, planned
  // 2026-05-12 (7/3=2), due 2026-05-11 ((21)%20=1).
  for (int i = 1; i <= 60; ++i)
    t.exec(QStringLiteral("INSERT INTO ACTIVITY (ACTIVITY_ID,TITOLO,TIPO,STATO,EMPLOYEE_ID,CLIENTI_ID,"
                          "DATA_PIANIFICATA,DATA_SCADENZA) VALUES (%1,'A%1','%2','%3',%4,%5,'2026-05-%6','2026-05-%7')")
               .arg(i)
               .arg(QString::fromLatin1(tipi[(i * 7) % 4]), QString::fromLatin1(stati[(i * 5) % 6]))
               .arg(i % 5 == 0 ? 4 : 3)
               .arg(i % 3 ? 1 : 2)
               .arg(10 + (i / 3) % 4, 2)
               .arg(10 + (i * 3) % 20, 2));
  // Because 17 and 31 share no factor and i stays below 31, the ids are thirty distinct values
  // from 1 to 30 in scrambled order (i=1 gives 17, i=2 gives 3). Openings fall on the first of
  // months 1 to 3 of 2025 or 2026, e.g. i=1 gives '2026-02-01'. Many cases therefore share an
  // opening date, which tests the order among equal sort keys.
  for (int i = 1; i <= 30; ++i)
    t.exec(QStringLiteral("INSERT INTO PRATICHE (PRATICHE_ID,NOME,CLIENTI_ID,DATA_APERTURA,STATO) VALUES "
                          "(%1,'P%1',%2,'%3-0%4-01','%5')")
               .arg((i * 17) % 31)
               .arg(i % 2 + 1)
               .arg(2025 + i % 2)
               .arg(1 + (i * 7) % 3)
               .arg(QString::fromLatin1(stati[i % 6])));
  const Served *primo = &served("desktop: the operator's open activities");
  // Confirms the three entries after primo exist; primo+4 may equal the end of the table.
  ASSERT_LE(primo + 4, std::end(kServed));
  // The open activities, the overdue ones, the calls and the case tree. The overdue list's own
  // index, ACTIVITY_EMPLOYEE_STATO, is not dropped.
  expectSameRowsWithout(t, {primo, primo + 1, primo + 2, primo + 3},
                        {"ACTIVITY_APERTE", "ACTIVITY_NON_CHIUSE", "PRATICHE_DATA_APERTURA"});
}

// Names equal but for case or accents sort as one: those rows keep the order they had when the whole
// list was sorted after reading; an employee's open cases, the order of the table.
TEST(SchemaIndexes, ClientsAndOpenCasesListedThroughTheirIndexesKeepTheirOrder) {
  TestDb t;
  const char *nomi[] = {"beta srl", "Alfa", "BETA SRL", "alfa", "Gamma", "Àlfa", "Beta Srl", "", "ALFA"};
  // The ids (i*11)%29 are 27 distinct values from 1 to 28, e.g. i=1 gives 11 and i=3 gives 4. The
  // name is NULL for i=10 and 20, and the empty string for i=7, 16 and 25. Every fourth row is a
  // 'Contatto' and so falls outside the clients' list.
  for (int i = 1; i <= 27; ++i)
    t.exec(QStringLiteral("INSERT INTO CLIENTI (CLIENTI_ID,RAGIONE_SOCIALE,PARTITA_IVA,TIPO_ANAGRAFICA) VALUES "
                          "(%1,%2,'%3','%4')")
               .arg((i * 11) % 29)
               .arg(i % 10 == 0 ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(QString::fromUtf8(nomi[i % 9])))
               .arg(i)
               .arg(i % 4 ? QStringLiteral("Cliente") : QStringLiteral("Contatto")));
  // The cases of several employees, open and closed, entered in no order of employee.
  const char *stati[] = {"Pianificata", "Eseguita", "In Corso", "Annullata", "Sospesa", "in corso"};
  // Each case takes its client with the same formula as the clients. For i=28 and 29 that gives 18
  // and 0, which no insert above creates, so the inner join of the open-cases list leaves those
  // cases out. Employee 4 is responsible for every third case.
  for (int i = 1; i <= 30; ++i)
    t.exec(QStringLiteral("INSERT INTO PRATICHE (PRATICHE_ID,NOME,CLIENTI_ID,RESPONSABILE,STATO) VALUES "
                          "(%1,'P%1',%2,%3,'%4')")
               .arg((i * 17) % 31)
               .arg((i * 11) % 29)
               .arg(i % 3 ? 3 : 4)
               .arg(QString::fromLatin1(stati[i % 6])));
  // AsRead is needed for the open cases, which have no ORDER BY, so their order is compared rather
  // than sorted away. The clients' list keeps its read order either way because of its ORDER BY.
  expectSameRowsWithout(t,
                        {&served("the clients' list, by name"), &served("desktop: the operator's open cases")},
                        {"CLIENTI_RAGIONE_SOCIALE", "PRATICHE_APERTE_RESPONSABILE"},
                        Order::AsRead);
}

// Received mail read newest first through the date: the rows and order it had when the messages
// were reached by number and sorted, days with several messages and undated receipts too. Sent
// mail searched from a date, where the date's index could serve the condition, keeps the order
// of sending.
TEST(SchemaIndexes, MailReadThroughTheDateKeepsItsRowsAndOrder) {
  TestDb t;
  t.exec("INSERT INTO EMPLOYEE (EMPLOYEE_ID,COGNOME) VALUES (3,'Rossi'),(4,'Bianchi'),(5,'Verdi')");
  // The forty message ids (i*13)%41 are distinct. Every eighth message has no date. The others
  // fall on days 10 to 14, several on the same day. Employee e receives message i when (i+e)%3 is
  // not zero, e.g. i=2 goes to 3 but not to 4.
  for (int i = 1; i <= 40; ++i) {
    const int id = (i * 13) % 41;
    const QString data = i % 8 == 0 ? QStringLiteral("NULL") : QStringLiteral("'2026-05-%1'").arg(10 + (i * 7) % 5);
    t.exec(QStringLiteral("INSERT INTO NEWS (NEWS_ID,OGGETTO,TESTO,MITTENTE,DATA_PUB) VALUES (%1,'O%1','T%1',%2,%3)")
               .arg(id)
               .arg(3 + i % 3)
               .arg(data));
    for (int e : {3, 4})
      if ((i + e) % 3) t.exec(QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID) VALUES (%1,%2)").arg(id).arg(e));
  }
  // In SQLite a unary plus on a column keeps that term from driving an index. So the program's
  // text leaves the planner to walk NEWS_DATA_PUB in date order and filter by the IN list.
  const QString ricevuta = QString::fromUtf8(served("received mail, newest first").sql);
  QString perNumero = ricevuta;
  // Without the plus the IN list can reach the messages by number, followed by a sort, which is
  // the reading the date index must reproduce.
  perNumero.replace(QStringLiteral("+N.NEWS_ID"), QStringLiteral("N.NEWS_ID"));
  const QString daUnaData = QStringLiteral(" AND DATA_PUB>=#5/12/2026# ");
  QString ricevutaDaUnaData = ricevuta, perNumeroDaUnaData = perNumero;
  // The same date condition goes in front of the IN term of both texts. Each anchor is that text's
  // own spelling of the "And" before it.
  ricevutaDaUnaData.replace(QStringLiteral(" And +"), daUnaData + QStringLiteral(" And +"));
  perNumeroDaUnaData.replace(QStringLiteral(" And N"), daUnaData + QStringLiteral(" And N"));
  const QString inviata = QStringLiteral(
      "SELECT NEWS_ID AS ID,OGGETTO,TESTO,N.DATA_PUB AS [DATA SPED],DESTINATARI FROM NEWS N  WHERE (1=1)  AND "
      "n.MITTENTE=4 AND DATA_PUB>=#5/12/2026#  ORDER BY N.NEWS_ID");
  // The earlier form of sent mail, with no ORDER BY, returns rows in whatever order the engine
  // reads them; the form ordered by number must match that order.
  const QString inviataComePrima = QString(inviata).remove(QStringLiteral(" ORDER BY N.NEWS_ID"));

  const QStringList nuove[] = {rowsOf(t, ricevuta, Order::AsRead), rowsOf(t, ricevutaDaUnaData, Order::AsRead),
                               rowsOf(t, inviata, Order::AsRead)};
  // All three new readings are taken before the drop, since the earlier forms are read without the
  // index.
  t.exec("DROP INDEX NEWS_DATA_PUB");
  const QStringList prima[] = {rowsOf(t, perNumero, Order::AsRead), rowsOf(t, perNumeroDaUnaData, Order::AsRead),
                               rowsOf(t, inviataComePrima, Order::AsRead)};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // At least five rows, so each comparison covers several messages, including ones that share a
    // day.
    EXPECT_GE(prima[i].size(), 5);
    EXPECT_EQ(nuove[i].join('\n').toStdString(), prima[i].join('\n').toStdString());
  }
  // The fields are ID, OGGETTO, date, TESTO and sender, so a NULL date leaves "||" between subject
  // and text. SQLite sorts NULL lowest, which puts it last in DESC order.
  EXPECT_TRUE(prima[0].last().contains(QStringLiteral("||")));  // an undated receipt, last
}

}  // namespace
