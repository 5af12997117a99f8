#include "disponibilita.h"

#include <QDateTime>
#include <QVariant>
#include <cmath>
#include <optional>

#include "dal/dal.h"
#include "dal/literals.h"

namespace DAL {
namespace {

// Instants are compared as wall-clock times, so a change of daylight-saving time moves nothing.
QDateTime wallClock(const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC); }

const QDateTime kDayZero = wallClock(QDate(1899, 12, 30), QTime(0, 0));

// Inizio and Termine come back as date-times, as dates, as text, or as a number when the
// statement's IIf gave 0: a number is a date of the engine's calendar (days since 30/12/1899).
QDateTime toInstant(const QVariant &v) {
  if (v.isNull() || !v.isValid()) return kDayZero;
  switch (v.typeId()) {
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      return wallClock(dt.date(), dt.time());
    }
    case QMetaType::QDate: return wallClock(v.toDate(), QTime(0, 0));
    case QMetaType::QTime: return wallClock(kDayZero.date(), v.toTime());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
      const double days = v.toDouble();
      const double whole = std::floor(days);
      const qint64 ms = qRound64((days - whole) * 86400000.0);
      return kDayZero.addDays(static_cast<qint64>(whole)).addMSecs(ms);
    }
    default: {
      QDateTime dt;
      if (parseDate(v.toString().trimmed(), dt)) return wallClock(dt.date(), dt.time());
      return kDayZero;
    }
  }
}

// The day's entries as intervals, with what names them.
QString dayEntries(const QDate &data) {
  return QStringLiteral("SELECT A.DATA_PIANIFICATA&\" \"& A.ORA_PIANIFICATA as Inizio,") +
         QStringLiteral("IIF(IsNull(Tempo_Stimato),0,DATEADD(\"n\",Hour(Tempo_Stimato)*60+") +
         QStringLiteral("Minute(Tempo_Stimato),Data_Pianificata&\" \"&Ora_Pianificata)) as Termine,") +
         QStringLiteral("A.ACTIVITY_ID,A.RIUNIONI_ID,A.TITOLO ") + QStringLiteral("FROM ACTIVITY AS A ") +
         QStringLiteral("WHERE A.DATA_PIANIFICATA=") + SqlDate(data);
}

// The meetings stored in a room on the day, in the same shape: a meeting whose participants have
// no entries yet holds its room too.
QString dayMeetings(const QDate &data, qint32 salaId) {
  return QStringLiteral("SELECT R.DATA&\" \"&R.ORA as Inizio,") +
         QStringLiteral("IIF(IsNull(R.DURATA_PREVISTA),0,DATEADD(\"n\",Hour(R.DURATA_PREVISTA)*60+") +
         QStringLiteral("Minute(R.DURATA_PREVISTA),R.DATA&\" \"&R.ORA)) as Termine,") +
         QStringLiteral("0 AS ACTIVITY_ID,R.RIUNIONI_ID,R.ARGOMENTO AS TITOLO FROM RIUNIONI AS R ") +
         QStringLiteral("WHERE R.DATA=") + SqlDate(data) + QStringLiteral(" AND R.SALE_RIUNIONI_ID=") +
         QString::number(salaId);
}

QString senzaRiunione(const QString &column, qint32 riunione) {
  if (riunione == 0) return {};
  return QStringLiteral(" AND (%1 IS NULL OR %1<>%2)").arg(column).arg(riunione);
}

// The entry that blocks the request, the earliest to start; nothing when none does. Asymmetric
// at the edges: starting when an entry ends is free, ending when one starts is not.
std::optional<Impegno> blocking(Recordset &rs, const QDate &data, const QTime &ora, const QTime &durata) {
  const QDateTime start = wallClock(data, ora.isValid() ? ora : QTime(0, 0));
  const int minutes = durata.isValid() ? durata.hour() * 60 + durata.minute() : 0;
  const QDateTime end = start.addSecs(minutes * 60);
  std::optional<Impegno> first;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const QDateTime entryStart = toInstant(rs.Fields(QStringLiteral("Inizio")));
    const QDateTime entryEnd = toInstant(rs.Fields(QStringLiteral("Termine")));
    const bool free = start >= entryStart ? start >= entryEnd : end < entryStart;
    if (free || (first && first->inizio <= entryStart)) continue;
    first = Impegno{rs.Fields(QStringLiteral("ACTIVITY_ID")).toInt(), rs.Fields(QStringLiteral("RIUNIONI_ID")).toInt(),
                    rs.Fields(QStringLiteral("TITOLO")).toString(), entryStart, entryEnd};
  }
  return first;
}

}  // namespace

std::optional<Impegno> ImpegnoDipendente(const QDate &data, const QTime &ora, const QTime &durata,
                                         qint32 employeeId, Escludi escludi, SingleEntry single) {
  QString sql = dayEntries(data) + QStringLiteral(" AND A.EMPLOYEE_ID=") + QString::number(employeeId) +
                QStringLiteral(" AND A.STATO NOT IN('Annullata','Eseguita')");
  if (escludi.attivita != 0) sql += QStringLiteral(" AND ACTIVITY_ID<>") + QString::number(escludi.attivita);
  sql += senzaRiunione(QStringLiteral("A.RIUNIONI_ID"), escludi.riunione);
  sql += QStringLiteral(" ORDER BY ORA_PIANIFICATA");
  Recordset rs = OpenRecordset(sql);
  if (rs.Eof() || (rs.RecordCount() == 1 && single == SingleEntry::Free)) return std::nullopt;
  return blocking(rs, data, ora, durata);
}

std::optional<Impegno> ImpegnoSala(const QDate &data, const QTime &ora, const QTime &durata, qint32 salaId,
                                   qint32 escludiRiunione) {
  Recordset rs = OpenRecordset(
      dayEntries(data) + QStringLiteral(" AND A.SALE_RIUNIONI_ID=") + QString::number(salaId) +
      QStringLiteral(" AND STATO<>'Annullata'") + senzaRiunione(QStringLiteral("A.RIUNIONI_ID"), escludiRiunione) +
      QStringLiteral(" UNION ALL ") + dayMeetings(data, salaId) +
      (escludiRiunione != 0 ? QStringLiteral(" AND R.RIUNIONI_ID<>") + QString::number(escludiRiunione) : QString()));
  if (rs.Eof()) return std::nullopt;
  return blocking(rs, data, ora, durata);
}

bool VerificaDisponibilitaDipendente(const QDate &data, const QTime &ora, const QTime &durata,
                                     qint32 employeeId, qint32 attivitaId, SingleEntry single) {
  return !ImpegnoDipendente(data, ora, durata, employeeId, {attivitaId, 0}, single);
}

bool VerificaDisponibilitaSala(const QDate &data, const QTime &ora, const QTime &durata, qint32 salaId) {
  return !ImpegnoSala(data, ora, durata, salaId);
}

}  // namespace DAL
