#pragma once

#include <QDate>
#include <QList>

// The dates of a recurrence: daily, weekly on chosen weekdays, monthly on a day or on the last day
// of the month; ending after a number of occurrences or at an end date. Plain functions, shared by
// the recurring activities and the deadline generator.
namespace Ricorrenza {

enum class Criterio { Giornaliero, Settimanale, Mensile };

// How the current base date is compared with the end date. Activities count calendar units
// (days, weeks starting on Sunday, months: a date in the end date's week or month still runs);
// deadlines count days for every criterion.
enum class Confronto { Calendario, Giorni };

// Counts are 16-bit: a series longer than this is refused.
inline constexpr int kMassimo = 32767;

// The last day the office's dates can hold.
inline QDate ultimaData() { return QDate(9999, 12, 31); }

struct Schema {
  Criterio criterio = Criterio::Giornaliero;
  int ogniGiorni = 1;
  int ogniSettimane = 1;
  QList<int> giorni;  // ticked weekdays in box order, Monday = 1 ... Sunday = 7
  int ogniMesi = 1;
  bool ultimoDelMese = false;
  int giornoMese = 1;
  QDate inizio;
  bool perOccorrenze = true;  // else up to `fine`
  int occorrenze = 10;
  QDate fine;
};

// The first date on or after d whose weekday (Monday = 1 ... Sunday = 7) is wd.
QDate GetWeekDayinDate(const QDate &d, int wd);
// The last day of that month.
QDate GetUltimoDelMese(int anno, int mese);
// Day `giorno` of that month, or its last day when the month is shorter (day 31 of April is 30
// April): the day of a monthly series.
QDate giornoOUltimo(int anno, int mese, int giorno);

// Signed differences from `da` to `a`: days; calendar weeks starting on Sunday; calendar months.
qint64 giorni(const QDate &da, const QDate &a);
qint64 settimane(const QDate &da, const QDate &a);
qint64 mesi(const QDate &da, const QDate &a);

// The dates of each criterion in the order they are written. Steps must be at least 1. A series
// stops after kMassimo + 1 dates, so a caller sees it is too long without building all of it, and
// at its first date past ultimaData(), its last then (oltreUltimaData): each costs a few steps
// whatever its distance from the start.
QList<QDate> giornaliera(const Schema &s, Confronto c);
QList<QDate> settimanale(const Schema &s, Confronto c);
QList<QDate> mensile(const Schema &s, Confronto c);
// The dates of the schema's own criterion.
QList<QDate> date(const Schema &s, Confronto c);
// A series that would go past the last day the office can hold.
inline bool oltreUltimaData(const QList<QDate> &serie) { return !serie.isEmpty() && serie.last() > ultimaData(); }
// Series computed so far in this process: a window computes each of its series once.
int serieCalcolate();

}  // namespace Ricorrenza
