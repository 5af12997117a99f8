/*
 * Works out a client's figures from the RAPPORTINI and COSTI tables over a period. A missing end
 * of the period is completed in the caller's own variable before it becomes a SQL condition on
 * DATA_CREAZIONE. A client's cost is the yearly COSTI total scaled by days/365, then by the
 * client's hours over the whole office's hours. CostiStudio carries the office figures so that a
 * run over clients reads them once. GetRicaviOreClienti gives every client's hours and amounts
 * from one grouped reading.
 */
#include "costicliente.h"

#include <cmath>

#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/money.h"

namespace DAL {
namespace {

// A field holding this date counts as no date, the same as an invalid QDate.
const QDate kDayZero(1899, 12, 30);

bool isMissing(const QDate &d) { return !d.isValid() || d == kDayZero; }

// Each end is completed on its own: dal given as 1 March of another year with al missing gives al
// = 31 December of the current year.
void completePeriod(QDate &dal, QDate &al) {
  const int year = Clock::today().year();
  if (isMissing(dal)) dal = QDate(year, 1, 1);
  if (isMissing(al)) al = QDate(year, 12, 31);
}

// Days of the period, both ends counted; a reversed period is measured the same way.
double daysCounted(const QDate &dal, const QDate &al) {
  const QDate from = dal.isValid() ? dal : kDayZero;
  const QDate to = al.isValid() ? al : kDayZero;
  // For 1 January to 31 March of a non-leap year, daysTo gives 89, and adding 1 counts both ends,
  // so the result is 90.
  return std::fabs(static_cast<double>(from.daysTo(to) + 1));
}

QString periodCondition(qint32 clienteId, const QDate &dal, const QDate &al) {
  QString sql = QStringLiteral(" DATA_CREAZIONE>=") + SqlDate(dal) + QStringLiteral(" AND DATA_CREAZIONE<=") +
                SqlDate(al);
  // Client 0 leaves out the client filter, so the sums cover every client.
  if (clienteId != 0) sql += QStringLiteral(" AND CLIENTI_ID=") + QString::number(clienteId);
  return sql;
}

double sumOf(const QString &sql) {
  Recordset rs = OpenRecordset(sql);
  // No row, or a NULL SUM when no row matched, counts as 0.
  if (rs.Eof()) return 0;
  const QVariant v = rs.Fields(0);
  return v.isNull() ? 0 : v.toDouble();
}

}  // namespace

Dictionary GetEsclusioniCliente(const QString &clienteId) {
  bool ok = false;
  const qint32 key = clienteId.trimmed().toInt(&ok);
  // " 12 " passes after trimming, while "abc" throws. Only the parsed number is placed into the
  // SQL.
  if (!ok) throw DbError(0, QStringLiteral("Codice cliente non valido: %1").arg(clienteId));
  Recordset rs = OpenRecordset(QStringLiteral("SELECT ESCLUDI_IVA,ESCLUDI_RA FROM CLIENTI ") +
                               QStringLiteral(" WHERE CLIENTI_ID = ") + QString::number(key));
  if (rs.Eof()) throw DbError(0, QStringLiteral("Cliente non trovato: %1").arg(key));
  Dictionary d;
  d.setItem(QStringLiteral("EscludiIva"), NullToStr(rs.Fields(0), vbBoolean));
  d.setItem(QStringLiteral("EscludiRA"), NullToStr(rs.Fields(1), vbBoolean));
  return d;
}

double ProRataAnnuo(double importo, const QDate &dal, const QDate &al) {
  // For example, 1200 over 1 January to 31 March gives 1200 × 90 / 365 = 295.89.
  return Money::round2(importo * daysCounted(dal, al) / 365.0);
}

std::array<double, 2> GetRicaviOreCliente(qint32 clienteId, QDate &dal, QDate &al) {
  completePeriod(dal, al);
  const QString where = periodCondition(clienteId, dal, al);
  const double costo = sumOf(QStringLiteral("SELECT SUM(IMPORTO) FROM RAPPORTINI WHERE") + where);

  // Hours come first and the amount second, and both are read over the same condition.
  return {SommaOre(QStringLiteral("TEMPO_IMPIEGATO"), QStringLiteral("FROM RAPPORTINI WHERE ") + where), costo};
}

CostiStudio GetCostiStudio(QDate &dal, QDate &al) {
  completePeriod(dal, al);
  return {sumOf(QStringLiteral("SELECT SUM(COSTO) FROM COSTI")),
          Money::round2(GetRicaviOreCliente(0, dal, al)[0])};
}

QHash<qint32, RicaviOre> GetRicaviOreClienti(QDate &dal, QDate &al) {
  completePeriod(dal, al);
  const QString from = QStringLiteral(" FROM RAPPORTINI WHERE") + periodCondition(0, dal, al);
  QHash<qint32, RicaviOre> out;
  for (Recordset rs = OpenRecordset(QStringLiteral("SELECT CLIENTI_ID,SUM(IMPORTO)") + from +
                                    QStringLiteral(" GROUP BY CLIENTI_ID"));
       !rs.Eof(); rs.MoveNext()) {
    // Rows with a NULL client are skipped. The hours loop below can add a client that has no
    // amount row, leaving its importo at 0.
    if (rs.Fields(0).isNull()) continue;
    const QVariant importo = rs.Fields(1);
    out[static_cast<qint32>(rs.Fields(0).toLongLong())].importo = importo.isNull() ? 0 : importo.toDouble();
  }
  const QHash<qint64, double> ore = SommaOrePer(QStringLiteral("CLIENTI_ID"), QStringLiteral("TEMPO_IMPIEGATO"), from);
  for (auto it = ore.cbegin(); it != ore.cend(); ++it) out[static_cast<qint32>(it.key())].ore = it.value();
  return out;
}

double QuotaCostiFissi(double oreCliente, QDate &dal, QDate &al, const CostiStudio &studio) {
  completePeriod(dal, al);
  const double quota = daysCounted(dal, al) / 365.0;
  const double costoPeriodo = Money::round2(studio.costiFissi * quota);
  // Zero office hours are read as 1 so that the division stays defined. Example: fixed costs of
  // 36500 over 90 days give 9000, and a client with 30 of 120 office hours gets 2250.
  const double oreStudio = studio.oreStudio == 0 ? 1 : studio.oreStudio;
  return Money::round2(oreCliente / oreStudio * costoPeriodo);
}

double CalcolaCostoCliente(qint32 clienteId, QDate &dal, QDate &al, const CostiStudio &studio) {
  completePeriod(dal, al);
  if (clienteId != 0) return QuotaCostiFissi(GetRicaviOreCliente(clienteId, dal, al)[0], dal, al, studio);
  // The office over a single day carries the whole yearly sum.
  if (dal.daysTo(al) == 0) return Money::round2(studio.costiFissi);
  return ProRataAnnuo(studio.costiFissi, dal, al);
}

double CalcolaCostoCliente(qint32 clienteId, QDate &dal, QDate &al) {
  completePeriod(dal, al);
  CostiStudio studio;
  studio.costiFissi = sumOf(QStringLiteral("SELECT SUM(COSTO) FROM COSTI"));
  // The office's hours are read only where they are divided by.
  if (clienteId != 0) studio.oreStudio = Money::round2(GetRicaviOreCliente(0, dal, al)[0]);
  return CalcolaCostoCliente(clienteId, dal, al, studio);
}

}  // namespace DAL
