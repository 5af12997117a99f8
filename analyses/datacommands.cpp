/*
 * Composes the SQL command texts of the time-report and case prints. Each ApplyFilter starts from
 * a fixed SELECT or from the master part of a SHAPE command, appends an AND condition from the
 * helpers below for every filter member that is set, and passes the finished text to
 * setCommandText. A SHAPE master (clients, employees, divisions, service items or cases) is kept
 * to rows that have children, then APPENDs the child query and RELATEs the two on a shared id
 * column. The per-client and per-employee commands also set strLabel to the billing caption, and
 * the two shaped case commands share their master through praticheMaster.
 */
#include "datacommands.h"

#include "dal/literals.h"

namespace Analyses {

namespace {

// Adds an inclusive lower bound and an inclusive upper bound, each only when its text is not
// empty, so two empty dates add nothing to the WHERE (1=1). Example: column DATA_CREAZIONE, from
// D1 and to empty gives " AND DATA_CREAZIONE>=D1".
QString dateBounds(const QString &column, const QString &from, const QString &to) {
  QString s;
  if (!from.isEmpty()) s += QStringLiteral(" AND ") + column + QStringLiteral(">=") + from;
  if (!to.isEmpty()) s += QStringLiteral(" AND ") + column + QStringLiteral("<=") + to;
  return s;
}

QString billing(bool use, bool daFatturare) {
  if (!use) return {};
  return daFatturare ? QStringLiteral(" AND RAPPORTINI.DA_FATTURARE")
                     : QStringLiteral(" AND NOT RAPPORTINI.DA_FATTURARE");
}

// An id of 0 means no filter and adds nothing; column CLIENTI_ID with 42 gives " AND
// CLIENTI_ID=42".
QString idCondition(const QString &column, qint32 id) {
  return id != 0 ? QStringLiteral(" AND ") + column + QStringLiteral("=") + QString::number(id) : QString();
}

// The time reports of a division, a service item or a case: only those with an item and a
// client, in date order (on a server only an ORDER BY gives one). The joins nest to the left:
// nested to the right, the engine renames the columns that the joined tables share.
QString rapportiniConVoce(const QString &from, const QString &to) {
  // The (1=1) lets dateBounds put a leading AND on each bound whether or not a condition came
  // before it. RAPPORTINI_ID after the date orders the reports of one day, so the order is the
  // same from one run to the next.
  return QStringLiteral(
             "SELECT R.*, E.COGNOME, RV.DESCRIZIONE as PRESTAZIONE, C.RAGIONE_SOCIALE "
             "FROM ((RAPPORTINI AS R INNER JOIN EMPLOYEE AS E ON E.EMPLOYEE_ID = R.EMPLOYEE_ID) "
             "INNER JOIN CLIENTI AS C ON C.CLIENTI_ID = R.CLIENTI_ID) "
             "INNER JOIN RAPPORTINI_VOCI AS RV ON RV.RAPPORTINI_VOCI_ID = R.RAPPORTINI_VOCI_ID "
             "WHERE (1=1) ") +
         dateBounds(QStringLiteral("DATA_CREAZIONE"), from, to) +
         QStringLiteral(" ORDER BY R.DATA_CREAZIONE,R.RAPPORTINI_ID");
}

// The case conditions of the master part of the two shaped case commands.
QString praticheMaster(const FiltroPratiche &f) {
  // Only the master part: the caller adds its own child condition, closes the brace and APPENDs
  // the child query. The dates are not applied to the cases here but to the child rows, and Stato
  // goes in only as a literal quoted by DAL::SqlString.
  QString s = QStringLiteral(" SHAPE {SELECT * FROM PRATICHE WHERE (1=1) ");
  s += idCondition(QStringLiteral("PRATICHE_ID"), f.Pratiche_Id);
  s += idCondition(QStringLiteral("RESPONSABILE"), f.Employee_Id);
  s += idCondition(QStringLiteral("CLIENTI_ID"), f.Clienti_Id);
  if (!f.Stato.isEmpty()) s += QStringLiteral(" AND STATO=") + DAL::SqlString(f.Stato);
  return s;
}

}  // namespace

QString etichettaFatturazione(bool useDaFatturare, bool daFatturare) {
  if (!useDaFatturare) return QStringLiteral("Tutti");
  return daFatturare ? QStringLiteral("Da Fatturare") : QStringLiteral("Da Non Fatturare");
}

// The master keeps every client that has any report at all, before any date or billing bound. A
// client whose reports all fall outside the bounds is therefore still listed, with no child rows.
void dteRapportiniClienti::ApplyFilter() {
  QString s = QStringLiteral(" SHAPE {SELECT * FROM CLIENTI WHERE (1=1) ");
  s += idCondition(QStringLiteral("CLIENTI_ID"), Clienti_Id);
  s += QStringLiteral(" AND CLIENTI_ID IN(SELECT DISTINCT CLIENTI_ID FROM RAPPORTINI)");
  // The employee is an inner join and the service item a left join, so a report without an item is
  // kept with an empty description; DA_FATTURARE becomes the text 'Si' or 'No' for the print.
  s += QStringLiteral(
      "}  AS Clienti APPEND ({SELECT RAPPORTINI.DATA_CREAZIONE,"
      "RAPPORTINI_VOCI.DESCRIZIONE, RAPPORTINI.TEMPO_IMPIEGATO,"
      "RAPPORTINI.IMPORTO, EMPLOYEE.COGNOME, RAPPORTINI.CLIENTI_ID "
      ",IIF(RAPPORTINI.DA_FATTURARE,'Si','No') as DA_FATTURARE,RAPPORTINI.NOTE_ESTESE "
      "FROM (EMPLOYEE INNER JOIN RAPPORTINI ON EMPLOYEE.EMPLOYEE_ID ="
      "RAPPORTINI.EMPLOYEE_ID) LEFT JOIN RAPPORTINI_VOCI ON "
      "RAPPORTINI.RAPPORTINI_VOCI_ID = RAPPORTINI_VOCI.RAPPORTINI_VOCI_ID "
      "WHERE (1=1) ");
  s += billing(Use_Da_Fatturare, da_fatturare);
  strLabel = etichettaFatturazione(Use_Da_Fatturare, da_fatturare);
  s += dateBounds(QStringLiteral("DATA_CREAZIONE"), Data_Ini, Data_Fine);
  s += QStringLiteral(" ORDER BY RAPPORTINI.DATA_CREAZIONE,RAPPORTINI.RAPPORTINI_ID");
  // The child set is related to the master by CLIENTI_ID, which is why the child SELECT lists
  // RAPPORTINI.CLIENTI_ID.
  s += QStringLiteral(";}  AS Rapportini RELATE 'CLIENTI_ID' TO 'CLIENTI_ID') AS Rapportini ");
  setCommandText(s);
}

// Built like the per-client command with the roles swapped: the master is EMPLOYEE, each child
// carries the client's name and is related by EMPLOYEE_ID. The text is kept in the public query
// member as well.
void dteRapportiniDipendenti::ApplyFilter() {
  query = QStringLiteral(" SHAPE {SELECT * FROM EMPLOYEE WHERE (1=1) ");
  query += idCondition(QStringLiteral("EMPLOYEE_ID"), Employee_Id);
  query += QStringLiteral(" AND EMPLOYEE_ID IN(SELECT DISTINCT EMPLOYEE_ID FROM RAPPORTINI) ");
  query += QStringLiteral(
      "}  AS Dipendenti APPEND ({SELECT RAPPORTINI.DATA_CREAZIONE,"
      "RAPPORTINI_VOCI.DESCRIZIONE, RAPPORTINI.TEMPO_IMPIEGATO,"
      "RAPPORTINI.IMPORTO, C.RAGIONE_SOCIALE, RAPPORTINI.EMPLOYEE_ID "
      ",IIF(RAPPORTINI.DA_FATTURARE,'Si','No') as DA_FATTURARE,RAPPORTINI.NOTE_ESTESE "
      "FROM (CLIENTI C INNER JOIN RAPPORTINI  ON C.CLIENTI_ID="
      "RAPPORTINI.CLIENTI_ID) LEFT JOIN RAPPORTINI_VOCI ON "
      "RAPPORTINI.RAPPORTINI_VOCI_ID = RAPPORTINI_VOCI.RAPPORTINI_VOCI_ID "
      "WHERE (1=1) ");
  query += dateBounds(QStringLiteral("DATA_CREAZIONE"), Data_Ini, Data_Fine);
  query += billing(Use_Da_Fatturare, da_fatturare);
  strLabel = etichettaFatturazione(Use_Da_Fatturare, da_fatturare);
  query += QStringLiteral(" ORDER BY RAPPORTINI.DATA_CREAZIONE,RAPPORTINI.RAPPORTINI_ID");
  query += QStringLiteral(";}  AS Rapportini RELATE 'EMPLOYEE_ID' TO 'EMPLOYEE_ID') AS Rapportini ");
  setCommandText(query);
}

void dteRapportiniDivisioni::ApplyFilter() {
  QString s = QStringLiteral(" SHAPE {SELECT * FROM DIVISION WHERE (1=1) ");
  s += idCondition(QStringLiteral("DIVISION_ID"), Division_Id);
  s += QStringLiteral(
      " AND DIVISION_ID IN (SELECT DISTINCT DIVISION_ID FROM RAPPORTINI) }  AS Divisioni APPEND ({ ");
  s += rapportiniConVoce(Data_Ini, Data_Fine);
  s += QStringLiteral(";}  AS Rapportini RELATE 'DIVISION_ID' TO 'DIVISION_ID') AS Rapportini ");
  setCommandText(s);
}

void dteRapportiniCategorie::ApplyFilter() {
  QString s = QStringLiteral(" SHAPE {SELECT * FROM RAPPORTINI_VOCI WHERE (1=1) ");
  s += idCondition(QStringLiteral("RAPPORTINI_VOCI_ID"), Rapportini_Voci_Id);
  s += QStringLiteral(
      " AND RAPPORTINI_VOCI_ID IN(SELECT DISTINCT RAPPORTINI_VOCI_ID FROM RAPPORTINI)}  AS Categorie APPEND "
      "({ ");
  s += rapportiniConVoce(Data_Ini, Data_Fine);
  s +=
      QStringLiteral(";}  AS Rapportini RELATE 'RAPPORTINI_VOCI_ID' TO 'RAPPORTINI_VOCI_ID') AS Rapportini ");
  setCommandText(s);
}

// A flat list, not shaped: Pratiche_Id is not read, the dates bound the opening date, and the rows
// come in opening-date order.
void dtePratiche::ApplyFilter() {
  // Outer joins: a case without client or responsible employee is listed too.
  query = QStringLiteral(
      "SELECT P.NOME, C.RAGIONE_SOCIALE AS CLIENTE,  E.COGNOME AS RESPONSABILE, P.STATO,  "
      "P.DATA_APERTURA, P.DATA_SCADENZA FROM (PRATICHE AS P "
      "LEFT JOIN CLIENTI AS C ON C.CLIENTI_ID = P.CLIENTI_ID) "
      "LEFT JOIN EMPLOYEE AS E ON E.EMPLOYEE_ID = P.RESPONSABILE WHERE (1=1) ");
  query += idCondition(QStringLiteral("P.RESPONSABILE"), Employee_Id);
  query += idCondition(QStringLiteral("P.CLIENTI_ID"), Clienti_Id);
  if (!Stato.isEmpty()) query += QStringLiteral(" AND P.STATO=") + DAL::SqlString(Stato);
  query += dateBounds(QStringLiteral("P.DATA_APERTURA"), Data_Ini, Data_Fine);
  query += QStringLiteral(" ORDER BY P.DATA_APERTURA");
  setCommandText(query);
}

// The master keeps only cases that have activities, and the date bounds apply to the children's
// planned date, so a case can be listed with none of its activities inside the bounds.
void dtePraticheAttivita::ApplyFilter() {
  QString s = praticheMaster(*this);
  s += QStringLiteral(
      " AND PRATICHE_ID IN(SELECT DISTINCT PRATICHE_ID FROM ACTIVITY) }  AS Pratiche APPEND ({ "
      "SELECT A.*,E.COGNOME FROM ACTIVITY A "
      "INNER JOIN EMPLOYEE AS E ON A.EMPLOYEE_ID=E.EMPLOYEE_ID WHERE (1=1) ");
  s += dateBounds(QStringLiteral("DATA_PIANIFICATA"), Data_Ini, Data_Fine);
  s += QStringLiteral(";}  AS Rapportini RELATE 'PRATICHE_ID' TO 'PRATICHE_ID') AS Attivita");
  setCommandText(s);
}

void dtePraticheRapportini::ApplyFilter() {
  QString s = praticheMaster(*this);
  s += QStringLiteral(
      " AND PRATICHE_ID IN(SELECT DISTINCT PRATICHE_ID FROM RAPPORTINI) }  AS Pratiche APPEND ({ ");
  s += rapportiniConVoce(Data_Ini, Data_Fine);
  s += QStringLiteral(";}  AS Rapportini RELATE 'PRATICHE_ID' TO 'PRATICHE_ID') AS Rapportini ");
  setCommandText(s);
}

}  // namespace Analyses
