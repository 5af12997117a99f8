#include "disponibilita.h"

#include <QDateTime>
#include <QVariant>
#include <cmath>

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

QString dayEntries(const QDate &data) {
  return QStringLiteral("SELECT A.DATA_PIANIFICATA&\" \"& A.ORA_PIANIFICATA as Inizio,") +
         QStringLiteral("IIF(IsNull(Tempo_Stimato),0,DATEADD(\"n\",Hour(Tempo_Stimato)*60+") +
         QStringLiteral("Minute(Tempo_Stimato),Data_Pianificata&\" \"&Ora_Pianificata)) as Termine ") +
         QStringLiteral("FROM ACTIVITY AS A ") + QStringLiteral("WHERE A.DATA_PIANIFICATA=") + SqlDate(data);
}

// Asymmetric at the edges: starting when an entry ends is free, ending when one starts is not.
bool freeAgainst(Recordset &rs, const QDate &data, const QTime &ora, const QTime &durata) {
  const QDateTime start = wallClock(data, ora.isValid() ? ora : QTime(0, 0));
  const int minutes = durata.isValid() ? durata.hour() * 60 + durata.minute() : 0;
  const QDateTime end = start.addSecs(minutes * 60);
  bool free = true;
  for (rs.MoveFirst(); free && !rs.Eof(); rs.MoveNext()) {
    const QDateTime entryStart = toInstant(rs.Fields(QStringLiteral("Inizio")));
    const QDateTime entryEnd = toInstant(rs.Fields(QStringLiteral("Termine")));
    free = start >= entryStart ? start >= entryEnd : end < entryStart;
  }
  return free;
}

}  // namespace

bool VerificaDisponibilitaDipendente(const QDate &data, const QTime &ora, const QTime &durata,
                                     qint32 employeeId, qint32 attivitaId, SingleEntry single) {
  QString sql = dayEntries(data) + QStringLiteral(" AND A.EMPLOYEE_ID=") + QString::number(employeeId) +
                QStringLiteral(" AND A.STATO NOT IN('Annullata','Eseguita')");
  if (attivitaId != 0) sql += QStringLiteral(" AND ACTIVITY_ID<>") + QString::number(attivitaId);
  sql += QStringLiteral(" ORDER BY ORA_PIANIFICATA");
  Recordset rs = OpenRecordset(sql);
  if (rs.Eof() || (rs.RecordCount() == 1 && single == SingleEntry::Free)) return true;
  return freeAgainst(rs, data, ora, durata);
}

bool VerificaDisponibilitaSala(const QDate &data, const QTime &ora, const QTime &durata, qint32 salaId) {
  Recordset rs =
      OpenRecordset(dayEntries(data) + QStringLiteral(" AND A.SALE_RIUNIONI_ID=") + QString::number(salaId) +
                    QStringLiteral(" AND STATO<>'Annullata' ORDER BY ORA_PIANIFICATA"));
  if (rs.Eof()) return true;
  return freeAgainst(rs, data, ora, durata);
}

}  // namespace DAL
