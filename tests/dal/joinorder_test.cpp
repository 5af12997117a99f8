// The program's RIGHT JOIN statements, run as written (the engine's own RIGHT JOIN) and as the
// translator turns them (a LEFT JOIN written left to right): the same rows under the same column
// names, on an office whose rows leave every outer side empty somewhere (no validator, a
// validator or assignee no longer in EMPLOYEE, a report in no document, a link to a deleted
// document, a deadline nobody is responsible for).

#include <gtest/gtest.h>

#include <algorithm>

#include "dal/dal.h"
#include "dal/dialect.h"
#include "testdb.h"

namespace {

// The rows give every outer join in statements() both a matched and an unmatched case. Report 1 is
// verified by employee 2, so V.COGNOME is 'Bianchi'. Report 2 has VERIFICATO_DA NULL and report 3
// points to employee 99, who is not in EMPLOYEE, so V.COGNOME is NULL for both. Reports 4 (item
// 88) and 5 (client 77) are dropped by the inner joins. Parent tables are filled before the tables
// whose columns point to them.
void fill(TestDb &t) {
  // Each statement is read as UTF-8 because some values, such as 'Attività', are not ASCII.
  for (const char *sql : {
           "INSERT INTO EMPLOYEE (EMPLOYEE_ID,COGNOME,NOME) VALUES (1,'Rossi','Mario'),(2,'Bianchi','Laura')",
           "INSERT INTO CLIENTI (CLIENTI_ID,RAGIONE_SOCIALE,TIPO_ANAGRAFICA,TIPO_CONTABILITA) VALUES "
           "(1,'Alfa srl','Cliente',1),(2,'Beta spa','Cliente',2)",
           "INSERT INTO RAPPORTINI_VOCI (RAPPORTINI_VOCI_ID,DESCRIZIONE,TIPO) VALUES (1,'Consulenza','Prestazione'),"
           "(2,'Bolli','Spesa')",
           // 1 validated; 2 not validated; 3 validated by someone gone; 4 an item gone; 5 a client gone
           "INSERT INTO RAPPORTINI (RAPPORTINI_ID,DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID,"
           "PRATICHE_ID,TEMPO_IMPIEGATO,IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,NOTE_ESTESE,VERIFICATO_DA,"
           "CREATO_DA_PARCELLAZIONE) VALUES "
           "(1,'2024-03-04',1,1,1,7,'01:30:00',30,45,-1,'prima',2,0),"
           "(2,'2024-03-04',2,1,2,7,'00:15:00',5,10,-1,NULL,NULL,0),"
           "(3,'2024-03-05',1,1,1,NULL,'02:00:00',40,60,-1,'terza',99,-1),"
           "(4,'2024-03-04',1,1,88,7,'01:00:00',20,30,-1,NULL,NULL,0),"
           "(5,'2024-03-04',1,77,1,7,'01:00:00',20,30,-1,NULL,1,0),"
           "(6,'2024-03-04',2,2,1,NULL,'03:00:00',60,90,0,NULL,NULL,0)",
           "INSERT INTO FATTURE (FATTURE_ID,NUMERO_DOCUMENTO,DATA_DOCUMENTO,TIPO,CLIENTE) VALUES "
           "(1,1,'2024-03-10','Bozza',1),(2,1,'2024-03-11','Fattura',1)",
           // report 2 linked to a document deleted since
           "INSERT INTO FATTURE_RAPPORTINI_RT (FATTURA,RAPPORTINO) VALUES (1,1),(55,2),(2,6)",
           // 1 assigned and verified; 2 nobody's; 3 assigned to someone gone; 4 verified by someone gone
           "INSERT INTO ACTIVITY (ACTIVITY_ID,TITOLO,TIPO,STATO,DATA_PIANIFICATA,EMPLOYEE_ID,CLIENTI_ID,"
           "VERIFICATA_DA,VERIFICATA_IL) VALUES "
           "(1,'Bilancio','Attività','Eseguita','2024-03-04',1,1,2,'2024-03-06'),"
           "(2,'Telefono','Telefonata','Eseguita','2024-03-04',NULL,NULL,NULL,NULL),"
           "(3,'Modello','Attività','Eseguita','2024-03-05',66,2,NULL,NULL),"
           "(4,'Visura','Attività','Eseguita','2024-03-05',2,77,66,'2024-03-07')",
           "INSERT INTO TIPI_SCADENZE (TIPI_SCADENZE_ID,DESCRIZIONE) VALUES (1,'IVA'),(2,'F24')",
           // 1 done and verified; 2 nobody's; 3 a type gone; 4 a client gone; 5 people gone
           "INSERT INTO SCADENZE (SCADENZE_ID,DATA,TIPO,CLIENTE,RESPONSABILE,DESCRIZIONE,ESEGUITA_DA,ESEGUITA_IL,"
           "VERIFICATA_DA,VERIFICATA_IL) VALUES "
           "(1,'2024-03-16',1,1,1,'IVA marzo',2,'2024-03-15',1,'2024-03-16'),"
           "(2,'2024-03-16',2,2,NULL,'F24 marzo',NULL,NULL,NULL,NULL),"
           "(3,'2024-03-20',9,1,1,'perso',NULL,NULL,NULL,NULL),"
           "(4,'2024-03-20',1,77,1,'perso',NULL,NULL,NULL,NULL),"
           "(5,'2024-04-01',1,2,66,'Aprile',66,'2024-04-02',66,NULL)",
       })
    t.exec(QString::fromUtf8(sql));
}

// Every row with the column names first; rows sorted, since neither form promises an order
// where the statement gives none.
QStringList table(const DAL::Recordset &rs) {
  // NULL is written as the word NULL, so a missing outer row never compares equal to an empty
  // string.
  QStringList names, rows;
  for (int i = 0; i < rs.FieldCount(); ++i) names << rs.FieldName(i);
  for (int r = 0; r < rs.rawRowCount(); ++r) {
    QStringList row;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const QVariant v = rs.rawRow(r).value(i);
      row << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    }
    rows << row.join(QLatin1Char('|'));
  }
  // Rows are sorted as whole joined strings. Ties under ORDER BY DATA_CREAZIONE DESC, such as the
  // several reports of 2024-03-04, could otherwise come out in either order.
  std::sort(rows.begin(), rows.end());
  // The header is added after the sort, so it always stays first and the two forms must also agree
  // on column names.
  return QStringList{names.join(QLatin1Char('|'))} + rows;
}

// Only employee V is on the outer side. Every report that passes the client, employee and item
// inner joins is kept, with V's columns NULL when VERIFICATO_DA is NULL or names nobody.
const QString kRapportiniFrom = QStringLiteral(
    "FROM EMPLOYEE AS V RIGHT JOIN (((RAPPORTINI AS R INNER JOIN CLIENTI AS C ON R.CLIENTI_ID=C.CLIENTI_ID) "
    "INNER JOIN EMPLOYEE AS E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID) "
    "INNER JOIN RAPPORTINI_VOCI RV ON R.RAPPORTINI_VOCI_ID= RV.RAPPORTINI_VOCI_ID) "
    "ON V.EMPLOYEE_ID=R.VERIFICATO_DA ");

// Reports with no link keep RT and F both NULL. Report 2's link to document 55 keeps RT.FATTURA =
// 55, but F is NULL because FATTURE has no row 55.
const QString kBillingFrom = QStringLiteral(
    "FROM FATTURE AS F RIGHT JOIN ((RAPPORTINI_VOCI AS RV INNER JOIN RAPPORTINI AS R "
    "ON RV.RAPPORTINI_VOCI_ID = R.RAPPORTINI_VOCI_ID)LEFT JOIN FATTURE_RAPPORTINI_RT AS "
    "RT ON R.RAPPORTINI_ID = RT.RAPPORTINO) ON F.FATTURE_ID = RT.FATTURA ");

// Deadline 3 (type 9) is dropped at the TS join and deadline 4 (client 77) at the outer CLIENTI
// join. Deadline 5, whose people are all 66, keeps R, E and V NULL. The text ends at "WHERE
// DATA>=", so each caller appends the lower date bound.
const QString kScadenzeFrom = QStringLiteral(
    "FROM CLIENTI AS C INNER JOIN (EMPLOYEE AS E RIGHT JOIN "
    "(EMPLOYEE AS R RIGHT JOIN (EMPLOYEE AS V RIGHT JOIN "
    "(Tipi_Scadenze AS TS INNER JOIN Scadenze AS S ON "
    "TS.Tipi_Scadenze_Id = S.Tipo) ON V.EMPLOYEE_ID = S.Verificata_Da)"
    " ON R.EMPLOYEE_ID = S.Responsabile) ON E.EMPLOYEE_ID = S.Eseguita_Da)"
    " ON C.CLIENTI_ID = S.Cliente WHERE DATA>=");

struct Statement {
  // Shown by SCOPED_TRACE, so a failure names the statement.
  const char *window;
  // Written in the Jet dialect, with #m/d/yyyy# dates, IIf, IsNull, left() and bracketed names. It
  // is given to the translator exactly as written.
  QString sql;
  // This is nullptr where the column is never both filled and empty. For example, the validation
  // list keeps only VERIFICATO_DA IS NULL, so V.COGNOME is NULL on every row.
  const char *emptySide;  // a column the fixture leaves NULL on some row through the outer join
};

// The statements as the windows compose them: base query, list filter and order.
QVector<Statement> statements() {
  // Trace for "billing candidates": reports 1, 2, 3, 5 and 6 survive the item join. DA_FATTURARE
  // and CLIENTI_ID then leave 1, 2 and 3. The NOT IN removes only report 6, which is linked to a
  // real invoice that is not a draft. Report 2 then fails all three alternatives, so reports 1
  // (NUMERO_DOCUMENTO 1) and 3 (NULL) remain. "billing sum" is the single row 45+10+60 = 115.
  return {
      {"Rapportini (supervisor)",
       "SELECT R.RAPPORTINI_ID AS ID,R.Data_Creazione as Data,E.COGNOME AS [DIPENDENTE],"
       "C.RAGIONE_SOCIALE AS CLIENTE,RV.DESCRIZIONE AS [PRESTAZIONE], R.TEMPO_IMPIEGATO AS [TEMPO IMP],"
       "R.IMPORTO AS [COSTO],R.IMPORTO_FATTURAZIONE AS [IMPORTO],"
       "left(R.NOTE_ESTESE,30) as [NOTE],V.COGNOME AS [VERIFICATO DA] " +
           kRapportiniFrom + " WHERE (1=1)  AND R.DATA_CREAZIONE>=#3/1/2024# ORDER BY DATA_CREAZIONE DESC",
       "VERIFICATO DA"},
      {"Rapportini_Validazione (supervisor)",
       "SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],C.RAGIONE_SOCIALE AS CLIENTE,"
       "RV.DESCRIZIONE AS [PRESTAZIONE], R.TEMPO_IMPIEGATO AS [TEMPO IMP],R.IMPORTO,"
       "R.NOTE_ESTESE,V.COGNOME AS [VERIFICATO DA] " +
           kRapportiniFrom + " WHERE (1=1)  AND VERIFICATO_DA IS NULL ",
       nullptr},
      {"Rapportini_Validazione (operator)",
       "SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],C.RAGIONE_SOCIALE AS CLIENTE,"
       "RV.DESCRIZIONE AS [PRESTAZIONE], R.TEMPO_IMPIEGATO AS [TEMPO IMP],"
       "R.NOTE_ESTESE,V.COGNOME AS [VERIFICATO DA] " +
           kRapportiniFrom + " WHERE (1=1)  AND R.EMPLOYEE_ID=1",
       "VERIFICATO DA"},
      {"Rapportini_In_Giornata",
       "SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],C.RAGIONE_SOCIALE AS CLIENTE,"
       "RV.DESCRIZIONE AS [PRESTAZIONE], R.TEMPO_IMPIEGATO AS [TEMPO IMP],R.NOTE_ESTESE,"
       "V.COGNOME AS [VERIFICATO DA] " +
           kRapportiniFrom + " WHERE (1=1)  AND Data_CREAZIONE= #3/4/2024#",
       "VERIFICATO DA"},
      {"Pratiche (case reports)",
       "SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],RV.DESCRIZIONE AS [PRESTAZIONE],"
       " R.TEMPO_IMPIEGATO AS [TEMPO IMP],R.IMPORTO  " +
           kRapportiniFrom + " WHERE (1=1)  AND R.PRATICHE_ID=7",
       nullptr},
      {"Desktop_Clienti (client reports)",
       "SELECT R.RAPPORTINI_ID AS ID,E.COGNOME AS [DIPENDENTE],RV.DESCRIZIONE AS [PRESTAZIONE],"
       " R.TEMPO_IMPIEGATO AS [TEMPO IMP] " +
           kRapportiniFrom + " WHERE (1=1)  AND R.CLIENTI_ID=1",
       nullptr},
      {"billing candidates",
       "SELECT R.RAPPORTINI_ID AS ID,R.DATA_CREAZIONE AS DATA,F.NUMERO_DOCUMENTO,RV.DESCRIZIONE AS "
       "PRESTAZIONE,RV.TIPO,R.IMPORTO_FATTURAZIONE AS IMPORTO,IIf(IsNull(R.VERIFICATO_DA),'No','Si') AS "
       "VERIFICATO " +
           kBillingFrom +
           "WHERE (DA_FATTURARE=-1 AND CLIENTI_ID=1 AND RAPPORTINI_ID NOT IN (SELECT RAPPORTINO FROM "
           "FATTURE_RAPPORTINI_RT RT  INNER JOIN FATTURE F ON RT.FATTURA=F.FATTURE_ID  WHERE TIPO<>'Bozza')  "
           "AND (CREATO_DA_PARCELLAZIONE=-1  OR ( RAPPORTINI_ID NOT IN (SELECT RAPPORTINO FROM "
           "FATTURE_RAPPORTINI_RT RT) ) OR ( F.TIPO='Bozza' ) ))",
       "NUMERO_DOCUMENTO"},
      {"billing sum", "SELECT SUM(R.IMPORTO_FATTURAZIONE) " + kBillingFrom + "WHERE (DA_FATTURARE=-1 AND CLIENTI_ID=1)",
       nullptr},
      {"billing, every report", "SELECT R.RAPPORTINI_ID, RT.FATTURA, F.TIPO " + kBillingFrom, "TIPO"},
      {"Attivita_Verifica",
       "SELECT A.ACTIVITY_ID, A.TITOLO, A.DATA_PIANIFICATA,C.RAGIONE_SOCIALE AS CLIENTE, E.COGNOME AS "
       "[ASSEGNATA A], V.COGNOME AS [VERIFICATA DA], A.VERIFICATA_IL FROM EMPLOYEE AS E RIGHT JOIN "
       "((ACTIVITY AS A LEFT JOIN CLIENTI AS C ON A.CLIENTI_ID = C.CLIENTI_ID) LEFT JOIN EMPLOYEE AS V ON "
       "A.VERIFICATA_DA = V.EMPLOYEE_ID) ON E.EMPLOYEE_ID = A.EMPLOYEE_ID  WHERE (1=1) AND A.TIPO<>'Telefonata' "
       " ORDER BY A.DATA_PIANIFICATA",
       "ASSEGNATA A"},
      {"deadline report",
       "SELECT S.Data,S.Descrizione AS [DESCRIZIONE], TS.Descrizione AS TIPO, C.RAGIONE_SOCIALE AS CLIENTE, "
       "R.COGNOME AS [RESPONSABILE], S.Eseguita_Il, E.COGNOME AS [ESEGUITA_DA],S.Verificata_Il, V.COGNOME "
       "AS [VERIFICATA_DA] " +
           kScadenzeFrom + "#3/1/2024# AND DATA<=#4/30/2024# ORDER BY S.DATA ",
       "RESPONSABILE"},
      {"deadline report, one responsible and a classification",
       "SELECT S.Data,S.Descrizione AS [DESCRIZIONE], C.RAGIONE_SOCIALE AS CLIENTE, R.COGNOME AS "
       "[RESPONSABILE], V.COGNOME AS [VERIFICATA_DA] " +
           kScadenzeFrom + "#3/1/2024# AND s.RESPONSABILE=1 AND C.TIPO_CONTABILITA=1 ORDER BY S.DATA ",
       nullptr},
  };
}

// For each statement the default translation must contain no RIGHT JOIN. Its rows, through
// query(), must equal those of the AsWritten translation run natively with the engine's own RIGHT
// JOIN.
TEST(JoinOrder, RightJoinStatementsGiveTheSameRowsBothWays) {
  TestDb t;
  fill(t);
  for (const Statement &s : statements()) {
    SCOPED_TRACE(s.window);
    const QString translated = DAL::translateJet(s.sql);
    EXPECT_FALSE(translated.contains(QLatin1String("RIGHT JOIN"), Qt::CaseInsensitive)) << translated.toStdString();
    const QStringList asWritten = table(t.db().queryNative(DAL::translateJet(s.sql, DAL::JoinOrder::AsWritten)));
    const QStringList leftToRight = table(t.db().query(s.sql));
    EXPECT_EQ(leftToRight, asWritten);
    // The header alone counts as one entry, so this requires at least one data row. Without it,
    // two empty results would pass the equality check with nothing compared.
    EXPECT_GT(asWritten.size(), 1) << "the fixture gives the statement no row";
    if (s.emptySide) {
      // The statement is queried again so the column can be looked up by its alias through
      // FieldIndex.
      const DAL::Recordset rs = t.db().query(s.sql);
      bool empty = false, filled = false;
      for (int r = 0; r < rs.rawRowCount(); ++r) {
        // The alias is looked up without brackets, e.g. "VERIFICATO DA" for [VERIFICATO DA].
        const QVariant v = rs.rawRow(r).value(rs.FieldIndex(QString::fromLatin1(s.emptySide)));
        (v.isNull() ? empty : filled) = true;
      }
      // A translation that turned the outer join into an inner one would never give NULL and would
      // fail here. A fixture that never matched the outer side would also fail here.
      EXPECT_TRUE(empty && filled) << "the outer side is never both empty and filled";
    }
  }
}

// The point of the translation: the engine narrows the reports through an index before joining
// instead of building the whole joined side first.
TEST(JoinOrder, TranslatedStatementsReachTheReportsThroughAnIndex) {
  TestDb t;
  fill(t);
  for (const Statement &s : statements()) {
    SCOPED_TRACE(s.window);
    // Sorting the plan lines loses their order, which does not matter because only the presence of
    // each word is checked.
    const QString plan = table(t.db().queryNative(QStringLiteral("EXPLAIN QUERY PLAN ") + DAL::translateJet(s.sql)))
                             .join(QLatin1Char('\n'));
    // RIGHT-JOIN and MATERIALIZE are the wording SQLite's EXPLAIN QUERY PLAN uses for a right join
    // and for a subquery built in full before the join.
    EXPECT_FALSE(plan.contains(QLatin1String("RIGHT-JOIN"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("MATERIALIZE"))) << plan.toStdString();
  }
}

}  // namespace
