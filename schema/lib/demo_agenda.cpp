/*
 * Fills the demo office's agenda for the current week with one batch of timed appointments per
 * operator. The table kSettimana holds a week of entries by weekday offset, and addDemoAgenda
 * repeats it for each operator, shifting the days per operator. It then adds two overlapping
 * activities for today. Every statement goes through run, so the first failing insert throws and
 * stops the rest.
 */
#include "demo_agenda.h"

#include <QDate>
#include <QString>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"

namespace Schema {
namespace {

// Rethrows the error that execNative returns, so a failed insert aborts the caller's transaction
// instead of being skipped.
void run(DAL::Connection &db, const QString &sql) {
  if (auto e = db.execNative(sql)) throw *e;
}

const struct {
  const char *titolo;
  // Offsets run 0 to 5 (Monday to Saturday); the loop adds the operator's index and wraps modulo
  // 7.
  int giorno;  // 0 = Monday of this week
  const char *ora, *durata, *stato;
} kSettimana[] = {
    {"Riunione di inizio settimana", 0, "09:00:00", "01:00:00", "Eseguita"},
    {"Contabilità clienti mensili", 0, "14:30:00", "02:00:00", "Pianificata"},
    {"Controllo estratti conto", 1, "08:30:00", "01:30:00", "In Corso"},
    {"Appuntamento per successione", 1, "16:00:00", "01:00:00", "Pianificata"},
    {"Liquidazione IVA", 2, "10:00:00", "01:45:00", "Pianificata"},
    {"Telefonare al consulente del lavoro", 2, "17:30:00", "00:30:00", "Pianificata"},
    {"Revisione contratti di locazione", 3, "11:00:00", "01:15:00", "Pianificata"},
    {"Invio modelli F24", 4, "09:30:00", "01:00:00", "Pianificata"},
    {"Chiusura pratiche della settimana", 4, "18:00:00", "00:45:00", "Pianificata"},
    {"Archiviazione documenti", 5, "09:00:00", "02:00:00", "Sospesa"},
};

}  // namespace

void addDemoAgenda(DAL::Connection &db, const QVector<int> &employees, int operators) {
  const QDate today = Clock::today();
  // dayOfWeek is 1 for Monday through 7 for Sunday, so a Wednesday moves back 2 days and a Sunday
  // back 6, always landing on that week's Monday.
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  // Placeholder %4 appears twice, so one employee id fills both CREATA_DA and EMPLOYEE_ID, and
  // every entry is created on Monday.
  const QString insert = QStringLiteral(
      "INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,DATA_CREAZIONE,CREATA_DA,EMPLOYEE_ID,DATA_PIANIFICATA,"
      "ORA_PIANIFICATA,TEMPO_STIMATO,TEMPO_IMPIEGATO,SHOWALERT,AVVISO,DOWNLOAD) VALUES "
      "(%1,'Appuntamento',%2,%3,%4,%4,%5,%6,%7,'00:00:00',0,0,0)");
  // Chained arg calls fill %1 to %3 first, then the employee fills every remaining %4, then %5 to
  // %7.
  auto add = [&](const QString &titolo, const QString &stato, int employee, const QDate &day,
                 const QString &ora, const QString &durata) {
    run(db,
        insert
            .arg(DAL::SqlString(titolo), DAL::SqlString(stato), DAL::SqlString(monday.toString(Qt::ISODate)))
            .arg(employee)
            .arg(DAL::SqlString(day.toString(Qt::ISODate)), DAL::SqlString(ora), DAL::SqlString(durata)));
  };
  // Stops at whichever is smaller, operators or the employee count, so asking for more operators
  // than exist adds nothing extra. With the wrap, a third operator's Saturday entry (5 + 2 = 7)
  // lands on Monday.
  for (int op = 0; op < operators && op < employees.size(); ++op)
    for (const auto &e : kSettimana)
      // The second operator's week is the first one's a day later.
      add(QString::fromUtf8(e.titolo), QString::fromUtf8(e.stato), employees[op],
          monday.addDays((e.giorno + op) % 7), QString::fromLatin1(e.ora), QString::fromLatin1(e.durata));

  // Two activities in the same half hour: the agenda marks the box and lists both on a double click.
  if (employees.isEmpty()) return;
  // These two are added to employees[0] whenever any employee exists, even when operators is 0;
  // 12:00 for an hour and 12:15 for half an hour both start in the 12:00 box.
  add(QStringLiteral("Appuntamento con il commercialista del cliente"), QStringLiteral("Pianificata"),
      employees[0], today, QStringLiteral("12:00:00"), QStringLiteral("01:00:00"));
  add(QStringLiteral("Chiamata urgente dalla banca"), QStringLiteral("Pianificata"), employees[0], today,
      QStringLiteral("12:15:00"), QStringLiteral("00:30:00"));
}

}  // namespace Schema
