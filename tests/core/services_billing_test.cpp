/*
 * Tests the billing helpers against a TestDb of RAPPORTINI, COSTI and CLIENTI rows. ProRataAnnuo
 * shares a yearly amount by days, and GetRicaviOreCliente sums decimal hours and amounts.
 * CalcolaCostoCliente gives a client the share of the prorated fixed costs that matches its share
 * of the hours. Missing dates become the current year through Clock, which FixedToday pins, and
 * are written back into the caller's QDate variables. GetCostiStudio reads the office figures once
 * so that CalcolaCostoCliente can reuse them with the same result.
 */
#include <gtest/gtest.h>

#include "dal/clock.h"
#include "services/costicliente.h"
#include "testdb.h"

using namespace DAL;

namespace {

// Fixes "today" for the length of a test.
struct FixedToday {
  // Every Clock reading in scope returns d at 9:00. The destructor passes an empty function to
  // clear the override.
  explicit FixedToday(QDate d) {
    Clock::setOverride([d] { return QDateTime(d, QTime(9, 0)); });
  }
  ~FixedToday() { Clock::setOverride({}); }
};

// The time is stored as "H:MM" text and the date is built with DateSerial. Values are pasted into
// the statement text, so only test literals go in.
void addReport(TestDb &t, QDate day, int client, const char *time, double cost) {
  t.exec(QStringLiteral("INSERT INTO RAPPORTINI (DATA_CREAZIONE,CLIENTI_ID,TEMPO_IMPIEGATO,IMPORTO) "
                        "VALUES (DateSerial(%1,%2,%3),%4,'%5',%6)")
             .arg(day.year())
             .arg(day.month())
             .arg(day.day())
             .arg(client)
             .arg(QLatin1String(time))
             .arg(cost));
}

}  // namespace

TEST(ProRataAnnuo, SharesTheYearlyAmountByDaysBothEndsCounted) {
  struct Case {
    QDate from, to;
    double expected;
  } cases[] = {
      {QDate(2006, 1, 1), QDate(2006, 12, 31), 1000},    {QDate(2006, 1, 1), QDate(2006, 1, 31), 84.93},
      {QDate(2008, 1, 1), QDate(2008, 12, 31), 1002.74},  // a leap year counts 366 days
      {QDate(2006, 5, 4), QDate(2006, 5, 4), 2.74},       // one day
      {QDate(2006, 1, 10), QDate(2006, 1, 1), 21.92},     // reversed: |-9 + 1| = 8 days
  };
  // Each expected value is amount × days / 365 rounded to cents, counting both ends. For example,
  // 31 days give 1000 × 31 / 365 = 84.93, 366 days give 1002.74 and one day gives 2.74.
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(ProRataAnnuo(1000, c.from, c.to), c.expected) << c.from.toString().toStdString();
  // 36.5 × 1/365 = 0.1 exactly; 0.125 shows the halves-to-even rounding: 45.625 / 365 = 0.125 → 0.12
  EXPECT_DOUBLE_EQ(ProRataAnnuo(45.625, QDate(2006, 3, 1), QDate(2006, 3, 1)), 0.12);
}

TEST(GetRicaviOreCliente, SumsDecimalHoursAndCostOfThePeriod) {
  TestDb t;
  addReport(t, QDate(2006, 3, 1), 7, "1:20", 40.5);
  addReport(t, QDate(2006, 3, 31), 7, "0:45", 20);
  addReport(t, QDate(2006, 4, 1), 7, "3:00", 99);   // after the period
  addReport(t, QDate(2006, 3, 15), 8, "2:00", 50);  // another client
  t.exec("INSERT INTO RAPPORTINI (DATA_CREAZIONE,CLIENTI_ID) VALUES (DateSerial(2006,3,2),7)");  // no time

  // Only client 7's reports from 1 to 31 March count, with both ends included. The row with no
  // time adds nothing and raises no error.
  QDate from(2006, 3, 1), to(2006, 3, 31);
  auto r = GetRicaviOreCliente(7, from, to);
  EXPECT_DOUBLE_EQ(r[0], 2.08);  // 1.33 + 0.75
  EXPECT_DOUBLE_EQ(r[1], 60.5);
  // Client 0 means every client: adding client 8's 2:00 and 50 gives 4.08 and 110.5.
  r = GetRicaviOreCliente(0, from, to);  // every client
  EXPECT_DOUBLE_EQ(r[0], 4.08);
  EXPECT_DOUBLE_EQ(r[1], 110.5);
  // A client with no reports gets zeros, not an error.
  r = GetRicaviOreCliente(9, from, to);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
}

TEST(GetRicaviOreCliente, MissingDatesBecomeTheCurrentYearInTheCallersVariables) {
  TestDb t;
  FixedToday today(QDate(2006, 6, 15));
  addReport(t, QDate(2006, 1, 1), 7, "1:00", 10);
  addReport(t, QDate(2006, 12, 31), 7, "2:00", 20);
  addReport(t, QDate(2005, 12, 31), 7, "4:00", 40);

  // An invalid QDate and 1899-12-30 both count as missing. With today fixed in 2006, they become 1
  // January and 31 December, so the 2005 report is left out: 1 + 2 = 3 hours and 10 + 20 = 30.
  for (QDate zero : {QDate(), QDate(1899, 12, 30)}) {
    QDate from = zero, to = zero;
    const auto r = GetRicaviOreCliente(7, from, to);
    EXPECT_EQ(from, QDate(2006, 1, 1));
    EXPECT_EQ(to, QDate(2006, 12, 31));
    EXPECT_DOUBLE_EQ(r[0], 3);
    EXPECT_DOUBLE_EQ(r[1], 30);
  }
  QDate from(2005, 12, 1), to;  // only the missing end is replaced
  // 31 December 2005 now falls inside the period: 4 + 1 + 2 = 7 hours.
  EXPECT_DOUBLE_EQ(GetRicaviOreCliente(7, from, to)[0], 7);
  EXPECT_EQ(from, QDate(2005, 12, 1));
  EXPECT_EQ(to, QDate(2006, 12, 31));
}

class CalcolaCosto : public ::testing::Test {
 protected:
  // Fixed costs of 36500 a year; in 2006 and 2008 the office reports 1000 hours, client 7 50 of them.
  void SetUp() override {
    // 30000 + 6500 = 36500 of fixed costs, which is 100 per day in a 365-day year.
    t.exec("INSERT INTO COSTI (DESCRIZIONE,COSTO) VALUES ('Affitto',30000)");
    t.exec("INSERT INTO COSTI (DESCRIZIONE,COSTO) VALUES ('Utenze',6500)");
    for (int year : {2006, 2008}) {
      for (int i = 0; i < 5; ++i) addReport(t, QDate(year, 2, 1 + i), 7, "10:00", 0);
      // 1 March plus at most 94 days ends on 3 June, so every report stays inside its year.
      for (int i = 0; i < 95; ++i) addReport(t, QDate(year, 3, 1).addDays(i), 8, "10:00", 0);
    }
  }
  TestDb t;
};

TEST_F(CalcolaCosto, ClientShareIsItsHoursOverTheOfficesTimesTheFixedCostsOfThePeriod) {
  QDate from(2006, 1, 1), to(2006, 12, 31);
  // 50 / 1000 of 36500 = 1825.
  EXPECT_DOUBLE_EQ(CalcolaCostoCliente(7, from, to), 1825);
  // 2008 has the same hours, but its 366 days raise the prorated costs to 36600, and 5% of that is
  // 1830.
  from = QDate(2008, 1, 1), to = QDate(2008, 12, 31);
  EXPECT_DOUBLE_EQ(CalcolaCostoCliente(7, from, to), 1830);  // 36600 over 366 days
  // No hours in the period: the office's hours count as 1 and the client's are 0.
  from = QDate(2007, 1, 1), to = QDate(2007, 12, 31);
  EXPECT_EQ(CalcolaCostoCliente(7, from, to), 0);
}

TEST_F(CalcolaCosto, OfficeGetsTheWholeSumOnASingleDayAndTheProRataOtherwise) {
  QDate from(2006, 5, 4), to(2006, 5, 4);
  // Client 0 is the office; a one-day period gives the whole 36500 rather than 100.
  EXPECT_DOUBLE_EQ(CalcolaCostoCliente(0, from, to), 36500);
  to = QDate(2006, 5, 5);
  EXPECT_DOUBLE_EQ(CalcolaCostoCliente(0, from, to), 200);  // 2/365 of it
  FixedToday today(QDate(2006, 8, 1));
  QDate none1, none2;
  // With the clock fixed, missing dates become all of 2006, a full year, so the result is again
  // 36500 and both variables are filled.
  EXPECT_DOUBLE_EQ(CalcolaCostoCliente(0, none1, none2), 36500);
  EXPECT_EQ(none1, QDate(2006, 1, 1));
  EXPECT_EQ(none2, QDate(2006, 12, 31));
}

// A run over many clients reads the office's figures once: each client's share is the one the
// single call gives, for clients with and without hours, the office, and missing dates.
TEST_F(CalcolaCosto, OfficeFiguresReadOnceGiveEachClientTheSameShare) {
  FixedToday today(QDate(2006, 8, 1));
  const struct {
    qint32 client;
    QDate from, to;
  } cases[] = {{7, {2006, 1, 1}, {2006, 12, 31}}, {8, {2006, 1, 1}, {2006, 6, 30}}, {9, {2006, 1, 1}, {2006, 12, 31}},
               {7, {2007, 1, 1}, {2007, 12, 31}}, {0, {2006, 5, 4}, {2006, 5, 5}},  {7, {}, {}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.client);
    // a1 and a2 go to the single call; b1 and b2 go through GetCostiStudio and the reusing call.
    // Both paths must therefore fill missing dates the same way.
    QDate a1 = c.from, a2 = c.to, b1 = c.from, b2 = c.to;
    // GetCostiStudio may fill b1 and b2, so the reusing call receives them already filled.
    const CostiStudio studio = GetCostiStudio(b1, b2);
    EXPECT_DOUBLE_EQ(CalcolaCostoCliente(c.client, b1, b2, studio), CalcolaCostoCliente(c.client, a1, a2));
    EXPECT_EQ(b1, a1);
    EXPECT_EQ(b2, a2);
  }
}

TEST(CalcolaCostoCliente, NoFixedCostsCostNothing) {
  TestDb t;
  // There are hours but no COSTI rows, so both the client and the office get 0.
  addReport(t, QDate(2006, 2, 1), 7, "1:00", 0);
  QDate from(2006, 1, 1), to(2006, 12, 31);
  EXPECT_EQ(CalcolaCostoCliente(7, from, to), 0);
  EXPECT_EQ(CalcolaCostoCliente(0, from, to), 0);
}

TEST(GetEsclusioniCliente, GivesTheFlagsAsTruthTexts) {
  TestDb t;
  t.exec("INSERT INTO CLIENTI (CLIENTI_ID,RAGIONE_SOCIALE,ESCLUDI_IVA,ESCLUDI_RA) VALUES (7,'Rossi',-1,0)");
  // Any non-zero number is a true flag.
  t.exec("INSERT INTO CLIENTI (CLIENTI_ID,RAGIONE_SOCIALE,ESCLUDI_IVA,ESCLUDI_RA) VALUES (8,'Bianchi',1,-1)");
  Dictionary d = GetEsclusioniCliente("7");
  // Keys come in the order EscludiIva, EscludiRA, with values as the texts "True" and "False".
  EXPECT_EQ(d.Keys(), QStringList({"EscludiIva", "EscludiRA"}));
  EXPECT_EQ(d.text("EscludiIva"), "True");
  EXPECT_EQ(d.text("EscludiRA"), "False");
  // The key text is trimmed before use.
  d = GetEsclusioniCliente(" 8 ");
  EXPECT_EQ(d.text("EscludiIva"), "True");
  EXPECT_EQ(d.text("EscludiRA"), "True");
}

TEST(GetEsclusioniCliente, UnknownOrMalformedKeyReachesTheCaller) {
  TestDb t;
  // An unknown key raises DbError rather than returning an empty Dictionary.
  EXPECT_THROW(GetEsclusioniCliente("99"), DbError);
  EXPECT_THROW(GetEsclusioniCliente("1 OR 1=1"), DbError);  // never pasted into the statement
}
