/*
 * Sets up the demo deadline data. The code first creates the classification lists for accounting
 * type, settlement period and income model, and assigns them to the clients in rotation. It then
 * creates five deadline types and builds a list of deadlines for this month and next, for the
 * first ten clients. Each listed deadline is inserted with a responsible employee, and some get
 * execution and verification stamps worked out from its position k in the list.
 */
#include "demo_deadlines.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

#include "dal/connection.h"
#include "dal/literals.h"

namespace Schema {
namespace {

void run(DAL::Connection &db, const QString &sql) {
  if (auto e = db.execNative(sql)) throw *e;
}

// Always a quoted ISO date; callers here never pass an invalid date.
QString d(const QDate &date) { return DAL::SqlString(date.toString(Qt::ISODate)); }

// Returns the new ids in the same order as the descriptions, so position i in the result matches
// description i.
QVector<int> insertAll(DAL::Connection &db, const QString &table, const QStringList &descriptions) {
  QVector<int> ids;
  for (const QString &text : descriptions) {
    run(db, QStringLiteral("INSERT INTO %1 (DESCRIZIONE) VALUES (%2)").arg(table, DAL::SqlString(text)));
    ids << static_cast<int>(db.lastInsertId());
  }
  return ids;
}

}  // namespace

void addDemoDeadlines(DAL::Connection &db, const QDate &today, const QVector<int> &employees,
                      const QVector<int> &clients) {
  // Nothing is added with fewer than ten clients, since deadlines address clients 0 to 9 directly.
  if (employees.isEmpty() || clients.size() < 10) return;
  const QVector<int> contabilita =
      insertAll(db, QStringLiteral("TIPI_CONTABILITA"), {"Ordinaria", "Semplificata", "Forfettaria"});
  const QVector<int> periodi =
      insertAll(db, QStringLiteral("PERIODI_LIQUIDAZIONE"), {"Mensile", "Trimestrale", "Annuale"});
  const QVector<int> modelli = insertAll(db, QStringLiteral("MODELLI_REDDITI"),
                                         {"Redditi PF", "Redditi SP", "Redditi SC", "Redditi ENC"});
  // Each attribute rotates at its own pace. For example, client 5 gets contabilita[2], periodi[2 %
  // 3] and modelli[1].
  for (int i = 0; i < clients.size(); ++i)
    run(db,
        QStringLiteral("UPDATE CLIENTI SET TIPO_CONTABILITA=%1,PERIODO_LIQUIDAZIONE=%2,MODELLO_REDDITO=%3 "
                       "WHERE CLIENTI_ID=%4")
            .arg(contabilita[i % contabilita.size()])
            .arg(periodi[(i / 2) % periodi.size()])
            .arg(modelli[(i / 3) % modelli.size()])
            .arg(clients[i]));

  // These positions index both tipi and typeNames, so their order must match the description
  // lists.
  enum { F24, IVA, DichIva, Redditi, Bilancio };
  const QVector<int> tipi = insertAll(db, QStringLiteral("TIPI_SCADENZE"),
                                      {"Versamento F24", "Liquidazione IVA", "Dichiarazione IVA",
                                       "Dichiarazione dei redditi", "Bilancio d'esercizio"});
  struct Deadline {
    QDate data;
    int tipo, client;
  };
  QVector<Deadline> deadlines;
  const QDate first(today.year(), today.month(), 1);
  // m = 0 is the current month and m = 1 the next one.
  for (int m = 0; m < 2; ++m) {
    const QDate month = first.addMonths(m);
    const QDate last(month.year(), month.month(), month.daysInMonth());
    for (int c = 0; c < 10; ++c) {
      // addDays(15) from the first gives the 16th of the month.
      deadlines.append({month.addDays(15), F24, c});
      if (c % 2 == 0) deadlines.append({month.addDays(15), IVA, c});
      // Clients 0, 3, 6 and 9 get a deadline on the last day: the VAT return this month and the
      // income return next month. That gives 19 deadlines a month, plus 3 more, for 41 in all.
      if (c % 3 == 0) deadlines.append({last, m == 0 ? DichIva : Redditi, c});
    }
    if (m == 0) {
      // Due on the first: open, so the month always shows a late deadline.
      deadlines.append({month, Bilancio, 1});
      deadlines.append({month, Redditi, 4});
      // Falls on the 10th, not the first, so unlike the two above it can still be marked executed.
      deadlines.append({month.addDays(9), Bilancio, 7});
    }
  }

  // Used to put Italian month names in the descriptions, for example "Liquidazione IVA" followed
  // by the month name.
  const QLocale italian(QLocale::Italian, QLocale::Italy);
  const QStringList typeNames = {"Versamento F24", "Liquidazione IVA", "Dichiarazione IVA",
                                 "Dichiarazione dei redditi", "Bilancio d'esercizio"};
  const int staff = static_cast<int>(employees.size());
  for (int k = 0; k < deadlines.size(); ++k) {
    const Deadline &s = deadlines[k];
    const QString descrizione = typeNames[s.tipo] + QLatin1Char(' ') + italian.monthName(s.data.month());
    // Every sixth deadline (k % 6 == 5) gets no responsible employee; the others rotate through
    // the staff.
    const QString responsabile = k % 6 == 5 ? QStringLiteral("NULL") : QString::number(employees[k % staff]);
    // Most deadlines due by today are executed, some of the coming ones too, half of them
    // verified; those due on the first stay open.
    const bool executed = s.data == first ? false : s.data <= today ? k % 3 != 0 : k % 5 == 0;
    const bool verified = executed && k % 2 == 0;
    QString stamps = QStringLiteral("NULL,NULL,NULL,NULL");
    if (executed) {
      // Execution lies up to two days before the due date or today, whichever is earlier;
      // verification follows a day later, capped at today. For example, a future deadline at k =
      // 10 is executed yesterday and verified today.
      const QDate done = std::min(s.data, today).addDays(-(k % 3));
      const int executor = employees[(k + 1) % staff];
      const QDate checked = std::min(done.addDays(1), today);
      // Fills the four stamp columns as a single argument; the verifier is always employees[0].
      stamps = QStringLiteral("%1,%2,%3,%4")
                   .arg(executor)
                   .arg(d(done), verified ? QString::number(employees[0]) : QStringLiteral("NULL"),
                        verified ? d(checked) : QStringLiteral("NULL"));
    }
    // After %1 to %3, one arg call fills %4 to %6, and the stamps string expands into four values.
    run(db, QStringLiteral("INSERT INTO SCADENZE (DATA,TIPO,CLIENTE,RESPONSABILE,DESCRIZIONE,ESEGUITA_DA,"
                           "ESEGUITA_IL,VERIFICATA_DA,VERIFICATA_IL) VALUES (%1,%2,%3,%4,%5,%6)")
                .arg(d(s.data))
                .arg(tipi[s.tipo])
                .arg(clients[s.client])
                .arg(responsabile, DAL::SqlString(descrizione), stamps));
  }
}

}  // namespace Schema
