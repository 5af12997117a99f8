/*
 * Tests the Ricorrenza date functions with no window involved. It covers the weekday and month-end
 * helpers, the week, month and day differences, and date(), which expands a Schema into its dates
 * under either Confronto mode. Each case changes only the Schema fields its helper names and
 * compares the dates as one ISO string. It also checks the stop just past kMassimo dates and the
 * stop at the first date after ultimaData.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "deadlines/ricorrenza.h"

namespace {

using namespace Ricorrenza;

QDate g(int y, int m, int d) { return QDate(y, m, d); }

// An empty list gives an empty string, which the cases expect for series with no dates.
QString testo(const QList<QDate> &dates) {
  QStringList out;
  for (const QDate &d : dates) out << d.toString(Qt::ISODate);
  return out.join(' ');
}

TEST(RicorrenzaDate, WeekdaysLastDaysAndMonthArithmetic) {
  // Wednesday 3 January 2024.
  EXPECT_EQ(GetWeekDayinDate(g(2024, 1, 3), 3), g(2024, 1, 3));
  // Weekday 1 from Wednesday 3 January is Monday the 8th and weekday 7 is Sunday the 7th: the
  // first day on or after the date with that weekday number.
  EXPECT_EQ(GetWeekDayinDate(g(2024, 1, 3), 1), g(2024, 1, 8));
  EXPECT_EQ(GetWeekDayinDate(g(2024, 1, 3), 7), g(2024, 1, 7));
  EXPECT_EQ(GetUltimoDelMese(2024, 2), g(2024, 2, 29));
  EXPECT_EQ(GetUltimoDelMese(2023, 2), g(2023, 2, 28));
  EXPECT_EQ(GetUltimoDelMese(2023, 12), g(2023, 12, 31));
  EXPECT_EQ(GetUltimoDelMese(2023, 4), g(2023, 4, 30));
  // A day past the month's end is its last day.
  EXPECT_EQ(giornoOUltimo(2024, 4, 31), g(2024, 4, 30));
  EXPECT_EQ(giornoOUltimo(2023, 2, 30), g(2023, 2, 28));
  EXPECT_EQ(giornoOUltimo(2024, 2, 30), g(2024, 2, 29));
  EXPECT_EQ(giornoOUltimo(2024, 3, 31), g(2024, 3, 31));
  EXPECT_EQ(giornoOUltimo(2024, 3, 5), g(2024, 3, 5));
  // Weeks start on Sunday: Wednesday 8 and Tuesday 7 May 2024 share a week, Sunday 12 does not.
  EXPECT_EQ(settimane(g(2024, 5, 8), g(2024, 5, 7)), 0);
  // Saturday the 11th and Sunday the 12th fall in different weeks: one week apart.
  EXPECT_EQ(settimane(g(2024, 5, 11), g(2024, 5, 12)), 1);
  EXPECT_EQ(settimane(g(2024, 5, 15), g(2024, 5, 7)), -1);
  // Only the month numbers count: 31 March to 1 May is 2 although just 31 days lie between.
  EXPECT_EQ(mesi(g(2024, 3, 31), g(2024, 5, 1)), 2);
  EXPECT_EQ(mesi(g(2024, 12, 1), g(2024, 11, 30)), -1);
  // 1 March back to 28 February 2024 is -2 because of 29 February.
  EXPECT_EQ(giorni(g(2024, 3, 1), g(2024, 2, 28)), -2);
}

TEST(RicorrenzaDate, SeriesOfEachCriterionInWriteOrder) {
  // The criterion is left at its default, which these cases use as daily.
  const auto giornaliero = [](int step, QDate inizio) {
    Schema s;
    s.ogniGiorni = step;
    s.inizio = inizio;
    return s;
  };
  const auto settimanale = [](QList<int> giorni, QDate inizio) {
    Schema s;
    s.criterio = Criterio::Settimanale;
    s.giorni = giorni;
    s.inizio = inizio;
    return s;
  };
  const auto mensile = [](int giorno, bool ultimo, QDate inizio) {
    Schema s;
    s.criterio = Criterio::Mensile;
    s.giornoMese = giorno;
    s.ultimoDelMese = ultimo;
    s.inizio = inizio;
    return s;
  };
  const auto occorrenze = [](Schema s, int n) {
    s.occorrenze = n;
    return s;
  };
  // Clearing perOccorrenze makes the series end at `fine` instead of after a count.
  const auto fino = [](Schema s, QDate fine) {
    s.perOccorrenze = false;
    s.fine = fine;
    return s;
  };
  // The two expectations differ only where the end falls inside a week or month. Calendario keeps
  // Monday 13 May in the week of Tuesday the 7th and 31 March in the month of the 10th; Giorni
  // drops both. In weekly cases, dates run occurrence by occurrence in the ticked weekdays' order,
  // so Monday the 8th comes before Friday the 5th. In monthly cases, the first month is the
  // start's own, even for the 5th before a 20 March start.
  const struct {
    const char *caso;
    Schema schema;
    const char *attivita;  // calendar end tests
    const char *scadenze;  // end tests in days
  } cases[] = {
      {"daily every 2, 3 times", occorrenze(giornaliero(2, g(2024, 1, 1)), 3),
       "2024-01-03 2024-01-05 2024-01-07", "2024-01-03 2024-01-05 2024-01-07"},
      {"daily, end = start + step", fino(giornaliero(2, g(2024, 1, 1)), g(2024, 1, 3)), "2024-01-03",
       "2024-01-03"},
      {"daily, end before start + step", fino(giornaliero(2, g(2024, 1, 1)), g(2024, 1, 2)), "", ""},
      {"daily, none", occorrenze(giornaliero(1, g(2024, 1, 1)), 0), "", ""},
      {"weekly Mon+Fri, 2 times", occorrenze(settimanale({1, 5}, g(2024, 1, 3)), 2),
       "2024-01-08 2024-01-05 2024-01-15 2024-01-12", "2024-01-08 2024-01-05 2024-01-15 2024-01-12"},
      {"weekly, no weekday", occorrenze(settimanale({}, g(2024, 1, 3)), 2), "", ""},
      {"weekly Mon, Wed 1 to Tue 7 May", fino(settimanale({1}, g(2024, 5, 1)), g(2024, 5, 7)),
       "2024-05-06 2024-05-13", "2024-05-06"},
      {"monthly day 31 from 10 April", occorrenze(mensile(31, false, g(2024, 4, 10)), 3),
       "2024-04-30 2024-05-31 2024-06-30", "2024-04-30 2024-05-31 2024-06-30"},
      {"monthly day 31 keeps the 31st after February", occorrenze(mensile(31, false, g(2024, 1, 5)), 4),
       "2024-01-31 2024-02-29 2024-03-31 2024-04-30", "2024-01-31 2024-02-29 2024-03-31 2024-04-30"},
      {"monthly day 30 from December", occorrenze(mensile(30, false, g(2024, 12, 1)), 3),
       "2024-12-30 2025-01-30 2025-02-28", "2024-12-30 2025-01-30 2025-02-28"},
      {"last day from 15 January 2023", occorrenze(mensile(1, true, g(2023, 1, 15)), 3),
       "2023-01-31 2023-02-28 2023-03-31", "2023-01-31 2023-02-28 2023-03-31"},
      {"monthly day 5, 20 March to 10 May", fino(mensile(5, false, g(2024, 3, 20)), g(2024, 5, 10)),
       "2024-03-05 2024-04-05 2024-05-05", "2024-03-05 2024-04-05 2024-05-05"},
      {"last day, 15 January to 10 March", fino(mensile(1, true, g(2024, 1, 15)), g(2024, 3, 10)),
       "2024-01-31 2024-02-29 2024-03-31", "2024-01-31 2024-02-29"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    // Both modes are checked on the same Schema in every case.
    EXPECT_EQ(testo(date(c.schema, Confronto::Calendario)), QString::fromLatin1(c.attivita));
    EXPECT_EQ(testo(date(c.schema, Confronto::Giorni)), QString::fromLatin1(c.scadenze));
  }
}

TEST(RicorrenzaDate, ASeriesTooLongStopsJustPastTheLimit) {
  Schema s;
  s.inizio = g(2024, 1, 1);
  s.occorrenze = 40000;
  // Stopping one date past kMassimo lets a caller see the series is too long without expanding all
  // 40000.
  EXPECT_EQ(date(s, Confronto::Calendario).size(), kMassimo + 1);
  s.perOccorrenze = false;
  s.fine = g(2200, 1, 1);
  // An end date two centuries away is cut by the same limit in Giorni mode.
  EXPECT_EQ(date(s, Confronto::Giorni).size(), kMassimo + 1);
  // N times the ticked weekdays is what counts.
  s.criterio = Criterio::Settimanale;
  s.giorni = {1, 2, 3};
  s.perOccorrenze = true;
  s.occorrenze = 10923;
  // With three weekdays ticked, 10923 occurrences give 32769 dates, which is past the limit.
  EXPECT_GT(date(s, Confronto::Calendario).size(), kMassimo);
  s.occorrenze = 10922;
  // 10922 occurrences times 3 weekdays gives 32766 dates, all of them within the limit.
  EXPECT_EQ(date(s, Confronto::Calendario).size(), 32766);
}

// A series stops at its first date past 31/12/9999, however far its step takes it (every 7776
// months, 648 years, the fourteenth date from 2024 is past it).
TEST(RicorrenzaDate, ASeriesStopsAtItsFirstDatePastTheLastDay) {
  const auto mensile = [](int ogni, int n) {
    Schema s;
    s.criterio = Criterio::Mensile;
    s.ogniMesi = ogni;
    s.giornoMese = 20;
    s.inizio = g(2024, 1, 1);
    s.occorrenze = n;
    return s;
  };
  // From 1 December 9999 every 10 days: the 11th, 21st and 31st fit, and the fourth date lands in
  // year 10000.
  Schema giorni;
  giorni.inizio = g(9999, 12, 1);
  giorni.ogniGiorni = 10;
  giorni.occorrenze = 5;
  Schema settimane;
  settimane.criterio = Criterio::Settimanale;
  settimane.giorni = {5, 1};
  settimane.inizio = g(9999, 12, 28);  // a Tuesday: Friday 31 fits, the Monday after does not
  settimane.occorrenze = 2;
  // Every 120 months from 20 January 2024 reaches 9994 at the 798th date and passes 9999 at the
  // 799th. So 797 occurrences all fit and oltreUltimaData is false.
  const struct {
    const char *caso;
    Schema schema;
    qsizetype date;
    bool oltre;
  } cases[] = {
      {"every 120 months 1000 times", mensile(120, 1000), 799, true},
      {"every 7776 months 25384 times", mensile(7776, 25384), 14, true},
      {"every 120 months 797 times", mensile(120, 797), 797, false},
      {"daily from 1 December 9999", giorni, 4, true},
      {"weekly in the last week", settimane, 2, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    const QList<QDate> serie = date(c.schema, Confronto::Calendario);
    EXPECT_EQ(serie.size(), c.date);
    EXPECT_EQ(oltreUltimaData(serie), c.oltre);
    // Only the last date of a series may lie past ultimaData.
    for (qsizetype i = 0; i + 1 < serie.size(); ++i) EXPECT_LE(serie[i], ultimaData());
  }
}

}  // namespace
