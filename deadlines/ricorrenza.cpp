#include "ricorrenza.h"

#include <algorithm>
#include <atomic>

namespace Ricorrenza {

namespace {

std::atomic<int> calcolate{0};

// A series ends at its date past the last day, or just past the longest a count allows.
bool pieno(const QList<QDate> &out) { return out.size() > kMassimo || oltreUltimaData(out); }

// The first day of the month `mesi` months after d's month. Computed from the months' count:
// Qt's own month arithmetic walks the distance, which a step of years repeated thousands of
// times makes endless.
QDate primoDopo(const QDate &d, qint64 mesi) {
  const qint64 n = qint64(d.year()) * 12 + (d.month() - 1) + mesi;
  return QDate(static_cast<int>(n / 12), static_cast<int>(n % 12) + 1, 1);
}

// The Sunday that starts d's week.
QDate domenica(const QDate &d) { return d.addDays(-(d.dayOfWeek() % 7)); }

}  // namespace

QDate GetWeekDayinDate(const QDate &d, int wd) {
  QDate x = d;
  while (x.dayOfWeek() != wd) x = x.addDays(1);
  return x;
}

QDate GetUltimoDelMese(int anno, int mese) {
  QDate x(anno, mese, 27);
  while (x.addDays(1).month() == mese) x = x.addDays(1);
  return x;
}


qint64 giorni(const QDate &da, const QDate &a) { return da.daysTo(a); }

qint64 settimane(const QDate &da, const QDate &a) { return domenica(da).daysTo(domenica(a)) / 7; }

qint64 mesi(const QDate &da, const QDate &a) {
  return (qint64(a.year()) - da.year()) * 12 + a.month() - da.month();
}

QList<QDate> giornaliera(const Schema &s, Confronto) {
  ++calcolate;
  QList<QDate> out;
  QDate d = s.inizio;
  // The start date itself is never part of the series.
  if (s.perOccorrenze) {
    for (int i = 0; i < s.occorrenze && !pieno(out); ++i) out.append(d = d.addDays(s.ogniGiorni));
    return out;
  }
  for (d = d.addDays(s.ogniGiorni); giorni(d, s.fine) >= 0 && !pieno(out); d = d.addDays(s.ogniGiorni))
    out.append(d);
  return out;
}

QList<QDate> settimanale(const Schema &s, Confronto c) {
  ++calcolate;
  QList<QDate> out;
  if (s.giorni.isEmpty()) return out;
  QDate d = s.inizio;
  const auto continua = [&](const QDate &x) {
    if (pieno(out)) return false;
    if (s.perOccorrenze) return true;
    return (c == Confronto::Giorni ? giorni(x, s.fine) : settimane(x, s.fine)) >= 0;
  };
  for (int i = 0; (!s.perOccorrenze || i < s.occorrenze) && continua(d);
       ++i, d = d.addDays(7 * s.ogniSettimane))
    for (int wd : s.giorni)
      if (!oltreUltimaData(out)) out.append(GetWeekDayinDate(d, wd));
  return out;
}

QDate giornoOUltimo(int anno, int mese, int giorno) {
  const QDate primo(anno, mese, 1);
  return primo.addDays(std::clamp(giorno, 1, primo.daysInMonth()) - 1);
}

QList<QDate> mensile(const Schema &s, Confronto c) {
  ++calcolate;
  QList<QDate> out;
  // Each month is counted from the start's month, so a short month does not carry its last day
  // into the months after it.
  QDate d;
  qint64 mesiDopo = 0;
  const auto avanza = [&] {
    const QDate mese = primoDopo(s.inizio, mesiDopo);
    d = s.ultimoDelMese ? GetUltimoDelMese(mese.year(), mese.month())
                        : giornoOUltimo(mese.year(), mese.month(), s.giornoMese);
    mesiDopo += s.ogniMesi;
  };
  avanza();
  for (int i = 0; !pieno(out) && d.isValid(); ++i, avanza()) {
    if (s.perOccorrenze ? i >= s.occorrenze
                        : (c == Confronto::Giorni ? giorni(d, s.fine) : mesi(d, s.fine)) < 0)
      break;
    out.append(d);
  }
  return out;
}

QList<QDate> date(const Schema &s, Confronto c) {
  switch (s.criterio) {
    case Criterio::Giornaliero: return giornaliera(s, c);
    case Criterio::Settimanale: return settimanale(s, c);
    case Criterio::Mensile: return mensile(s, c);
  }
  return {};
}

int serieCalcolate() { return calcolate; }

}  // namespace Ricorrenza
