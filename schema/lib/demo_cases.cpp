/*
 * Builds the demo cases (PRATICHE) from the kCases table and gives each its planned activities and
 * hourly time reports. addDemoCases first reads the ids of clients, employees and hourly service
 * items, ordered by id, and then maps the table's indexes onto them modulo their counts. For each
 * case it inserts the case, reads its new id with lastInsertId, and uses it for the activities and
 * reports that follow. The counter k advances once per case, so durations and service items rotate
 * from one case to the next.
 */
#include "demo_cases.h"

#include <QDate>
#include <QVector>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"
#include "dal/money.h"

namespace Schema {
namespace {

// Wraps text as an SQL string literal via DAL::SqlString.
QString q(const QString &s) { return DAL::SqlString(s); }
// An invalid (default) QDate becomes NULL; this is how a case with dueIn 0 gets no DATA_SCADENZA.
QString d(const QDate &date) {
  return date.isValid() ? q(date.toString(Qt::ISODate)) : QStringLiteral("NULL");
}

// Throws the error that execNative returns, so the whole demo load stops at the first failed
// statement.
void run(DAL::Connection &db, const QString &sql) {
  if (auto e = db.execNative(sql)) throw *e;
}

// Collects the first column of every row as an id, in the query's order; an empty result gives an
// empty vector.
QVector<qint64> ids(DAL::Connection &db, const QString &sql) {
  QVector<qint64> out;
  DAL::Recordset rs = db.queryNative(sql);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).toLongLong();
  return out;
}

// One demo case; client and manager are positions that are reduced modulo the real counts, so they
// never run past the lists read from the database.
struct Case {
  const char *nome;
  int client;     // index among the clients; -1 for an office case
  int manager;    // index among the employees
  int openedAgo;  // days before today (kept within this year when lastYear is false)
  bool lastYear;  // opened last year
  int dueIn;      // days from the opening; 0 for no due date
  double valore;  // estimated value; 0 for none
  const char *stato;
  const char *descrizione;
  // Activities: title, state, days from the opening to the planned day, days to the due date.
  struct Step {
    const char *titolo, *stato;
    int giorno, durata;
  } steps[4];
  int reports;  // hourly time reports booked on the case
};

// Eight cases: four opened this year and four last year, one of them an office case with no
// client.
const Case kCases[] = {
    {"Bilancio d'esercizio",
     0,
     0,
     40,
     false,
     120,
     1800,
     "In Corso",
     "Bilancio e nota integrativa, deposito in Camera di Commercio.",
     {{"Raccolta documenti", "Eseguita", 2, 5},
      {"Scritture di assestamento", "In Corso", 15, 10},
      {"Redazione nota integrativa", "Pianificata", 40, 10},
      {"Deposito bilancio", "Pianificata", 100, 15}},
     5},
    {"Dichiarazione dei redditi",
     3,
     1,
     20,
     false,
     150,
     600,
     "Pianificata",
     "Modello Redditi e IRAP dell'anno precedente.",
     {{"Richiesta documenti", "Eseguita", 1, 7},
      {"Predisposizione modello", "Pianificata", 30, 20},
      {"Invio telematico", "Pianificata", 120, 10},
      {nullptr, nullptr, 0, 0}},
     2},
    {"Apertura partita IVA",
     8,
     2,
     45,
     false,
     30,
     350,
     "Pianificata",
     nullptr,
     {{"Colloquio con il cliente", "Pianificata", 3, 2},
      {nullptr, nullptr, 0, 0},
      {nullptr, nullptr, 0, 0},
      {nullptr, nullptr, 0, 0}},
     0},
    {"Riorganizzazione contabilità",
     -1,
     0,
     60,
     false,
     0,
     0,
     "In Corso",
     "Nuovo piano dei conti dello studio.",
     {{"Analisi del piano dei conti", "Eseguita", 5, 10},
      {"Migrazione archivi", "Annullata", 20, 10},
      {nullptr, nullptr, 0, 0},
      {nullptr, nullptr, 0, 0}},
     0},
    {"Contenzioso tributario",
     5,
     0,
     200,
     true,
     180,
     2500,
     "In Corso",
     "Ricorso contro avviso di accertamento.",
     {{"Studio dell'avviso", "Eseguita", 3, 7},
      {"Deposito ricorso", "Eseguita", 50, 10},
      {"Udienza", "Pianificata", 170, 5},
      {nullptr, nullptr, 0, 0}},
     4},
    {"Cessione ramo d'azienda",
     10,
     1,
     150,
     true,
     90,
     4000,
     "Sospesa",
     "In attesa della perizia di stima.",
     {{"Due diligence", "Eseguita", 10, 20},
      {"Perizia di stima", "Sospesa", 40, 30},
      {nullptr, nullptr, 0, 0},
      {nullptr, nullptr, 0, 0}},
     3},
    {"Dichiarazione IVA annuale",
     12,
     2,
     300,
     true,
     60,
     300,
     "Eseguita",
     nullptr,
     {{"Liquidazioni periodiche", "Eseguita", 5, 10},
      {"Invio dichiarazione", "Eseguita", 40, 10},
      {nullptr, nullptr, 0, 0},
      {nullptr, nullptr, 0, 0}},
     2},
    {"Ravvedimento operoso",
     15,
     3,
     90,
     true,
     30,
     150,
     "Annullata",
     "Il cliente ha provveduto da sé.",
     {{"Calcolo sanzioni", "Annullata", 2, 5},
      {nullptr, nullptr, 0, 0},
      {nullptr, nullptr, 0, 0},
      {nullptr, nullptr, 0, 0}},
     0},
};

}  // namespace

void addDemoCases(DAL::Connection &db) {
  const QDate today = Clock::today();
  const QVector<qint64> clients = ids(
      db,
      QStringLiteral("SELECT CLIENTI_ID FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' ORDER BY CLIENTI_ID"));
  const QVector<qint64> employees =
      ids(db, QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY EMPLOYEE_ID"));
  const QVector<qint64> hourly = ids(
      db,
      QStringLiteral("SELECT RAPPORTINI_VOCI_ID FROM RAPPORTINI_VOCI WHERE TIPO_TARIFFA IS NULL ORDER BY 1"));
  // Without clients, employees or hourly service items, nothing is inserted, not even the office
  // case.
  if (clients.isEmpty() || employees.isEmpty() || hourly.isEmpty()) return;

  int k = 0;
  for (const Case &c : kCases) {
    // This year's cases stay within the year, whatever today is.
    const QDate opened = c.lastYear ? today.addYears(-1).addDays(-c.openedAgo % 120)
                                    : qMax(QDate(today.year(), 1, 1), today.addDays(-c.openedAgo));
    // For example, Bilancio d'esercizio opened 40 days ago with dueIn 120 falls due 80 days from
    // today.
    const QDate due = c.dueIn ? opened.addDays(c.dueIn) : QDate();
    const qint64 manager = employees[c.manager % employees.size()];
    // A client of -1 inserts NULL into CLIENTI_ID, and that same NULL goes into the case's
    // activities and reports.
    const QString client =
        c.client < 0 ? QStringLiteral("NULL") : QString::number(clients[c.client % clients.size()]);
    // A valore of 0 becomes NULL; otherwise it is written with two decimals. The arg chain fills
    // %1 to %5, then the manager fills %6, then %7 and %8.
    run(db, QStringLiteral(
                "INSERT INTO PRATICHE (NOME,CLIENTI_ID,DATA_APERTURA,DATA_SCADENZA,VALORE_PREVENTIVATO,"
                "RESPONSABILE,STATO,DESCRIZIONE_ESTESA) VALUES (%1,%2,%3,%4,%5,%6,%7,%8)")
                .arg(q(QString::fromUtf8(c.nome)), client, d(opened), d(due),
                     c.valore ? QString::number(c.valore, 'f', 2) : QStringLiteral("NULL"))
                .arg(manager)
                .arg(q(QString::fromUtf8(c.stato)),
                     c.descrizione ? q(QString::fromUtf8(c.descrizione)) : QStringLiteral("NULL")));
    // Must be read right after the case insert, before any other insert changes the last id.
    const qint64 caseId = db.lastInsertId();

    for (const Case::Step &s : c.steps) {
      if (!s.titolo) break;
      const QDate planned = opened.addDays(s.giorno);
      // CREATA_DA is always employees[0] and EMPLOYEE_ID is the case's manager. The due date is
      // the planned day plus durata. For example, Deposito bilancio, 100 days after an opening 40
      // days ago, is planned 60 days ahead and due 75 days ahead.
      run(db, QStringLiteral(
                  "INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,DATA_CREAZIONE,CREATA_DA,EMPLOYEE_ID,"
                  "DATA_PIANIFICATA,ORA_PIANIFICATA,TEMPO_STIMATO,DATA_SCADENZA,CLIENTI_ID,PRATICHE_ID,"
                  "SHOWALERT,AVVISO,DOWNLOAD) VALUES (%1,'Appuntamento',%2,%3,%4,%5,%6,'09:30:00',"
                  "'01:00:00',%7,%8,%9,0,0,0)")
                  .arg(q(QString::fromUtf8(s.titolo)), q(QString::fromUtf8(s.stato)), d(opened))
                  .arg(employees[0])
                  .arg(manager)
                  .arg(d(planned), d(planned.addDays(s.durata)), client)
                  .arg(caseId));
    }

    // The cost of a report is the time at the employee's hourly cost.
    for (int r = 0; r < c.reports; ++r) {
      // Report authors rotate through the employees, starting at the manager.
      const qint64 employee = employees[(c.manager + r) % employees.size()];
      // Gives 60 to 180 minutes in half-hour steps. For example, k = 1 and r = 3 gives 30 × (2 +
      // 4) = 180.
      const int minutes = 30 * (2 + (k + r) % 5);
      const double hours = minutes / 60.0;
      // COSTO_ORARIO sets the cost, and DIVISION_ID is copied into the report, or NULL when it is
      // null.
      DAL::Recordset rate =
          db.queryNative(QStringLiteral("SELECT COSTO_ORARIO, DIVISION_ID FROM EMPLOYEE WHERE EMPLOYEE_ID=%1")
                             .arg(employee));
      // The service item's IMPORTO is the hourly price used for the billing amount.
      const qint64 item = hourly[(k + r) % hourly.size()];
      DAL::Recordset price = db.queryNative(
          QStringLiteral("SELECT IMPORTO FROM RAPPORTINI_VOCI WHERE RAPPORTINI_VOCI_ID=%1").arg(item));
      // Within the last three months, as every report of the demo office.
      const QDate day = qMin(today, qMax(opened, today.addDays(-85)).addDays(3 + 7 * r));
      // IMPORTO holds the cost and IMPORTO_FATTURAZIONE the billed price, both rounded to two
      // decimals. DA_FATTURARE is -1 (true). TEMPO_IMPIEGATO is HH:mm:ss, for example 01:30:00 for
      // 90 minutes.
      run(db,
          QStringLiteral("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,DIVISION_ID,CLIENTI_ID,"
                         "RAPPORTINI_VOCI_ID,PRATICHE_ID,TEMPO_IMPIEGATO,IMPORTO,IMPORTO_FATTURAZIONE,"
                         "DA_FATTURARE,CREATO_DA_PARCELLAZIONE) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,0)")
              .arg(d(day))
              .arg(employee)
              .arg(rate.Fields(1).isNull() ? QStringLiteral("NULL") : rate.Fields(1).toString())
              .arg(client)
              .arg(item)
              .arg(caseId)
              .arg(q(QTime(minutes / 60, minutes % 60).toString(QStringLiteral("HH:mm:ss"))),
                   QString::number(Money::round2(hours * rate.Fields(0).toDouble()), 'f', 2),
                   QString::number(Money::round2(hours * price.Fields(0).toDouble()), 'f', 2),
                   QStringLiteral("-1")));
    }
    // Shifts the rotation of durations and items for the next case's reports.
    ++k;
  }
}

}  // namespace Schema
