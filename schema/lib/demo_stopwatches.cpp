/*
 * Gives each operator (each employee with an ACCESSO row) one paused and one stopped stopwatch.
 * Each stopwatch takes a client and an hourly service item, picked in rotation by a counter k that
 * runs across all operators.
 */
#include "demo_stopwatches.h"

#include <QVector>

#include "dal/connection.h"
#include "dal/recordset.h"

namespace Schema {

void addDemoStopwatches(DAL::Connection &db) {
  QVector<int> operators, clients, items;
  for (DAL::Recordset rs = db.queryNative(QStringLiteral(
           "SELECT E.EMPLOYEE_ID FROM EMPLOYEE E INNER JOIN ACCESSO A ON A.EMPLOYEE_ID=E.EMPLOYEE_ID "
           "ORDER BY E.EMPLOYEE_ID"));
       !rs.Eof(); rs.MoveNext())
    operators << rs.Fields(0).toInt();
  for (DAL::Recordset rs = db.queryNative(QStringLiteral(
           "SELECT CLIENTI_ID FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' ORDER BY CLIENTI_ID"));
       !rs.Eof(); rs.MoveNext())
    clients << rs.Fields(0).toInt();
  // Hourly service items: a stopwatch measures hours.
  for (DAL::Recordset rs = db.queryNative(QStringLiteral(
           "SELECT RAPPORTINI_VOCI_ID FROM RAPPORTINI_VOCI WHERE TIPO='Prestazione' AND TIPO_TARIFFA IS NULL "
           "ORDER BY RAPPORTINI_VOCI_ID"));
       !rs.Eof(); rs.MoveNext())
    items << rs.Fields(0).toInt();
  // Without operators the loop below adds nothing; without clients or items it is not entered at
  // all.
  if (clients.isEmpty() || items.isEmpty()) return;

  // The paused stopwatch keeps a start time; the stopped one has a zero start and only an elapsed
  // time.
  const struct {
    const char *stato, *start, *tempo;
  } kinds[] = {{"Pausa", "09:12:40", "00:42:15"}, {"Stop", "00:00:00", "01:15:00"}};
  int k = 0;
  for (const int op : operators) {
    for (const auto &kind : kinds) {
      const QString sql =
          QStringLiteral(
              "INSERT INTO CRONOMETRI (OPERATORE,CLIENTE,PRESTAZIONE,STATO,START_TIME,TEMPO_IMPIEGATO) "
              "VALUES (%1,%2,%3,'%4','%5','%6')")
              .arg(op)
              .arg(clients[(3 * k + 2) % clients.size()])
              .arg(items[k % items.size()])
              .arg(QLatin1String(kind.stato), QLatin1String(kind.start), QLatin1String(kind.tempo));
      if (auto e = db.execNative(sql)) throw *e;
      ++k;
    }
  }
}

}  // namespace Schema
