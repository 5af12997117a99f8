/*
 * Checks report pricing against worked cases: tariffaOf reads a type string (case and surrounding
 * spaces ignored), prezzo bills it by rate, time and optional quantity, costo prices time at an
 * hourly cost, and testoImporto shows amounts with a decimal comma.
 */
#include <gtest/gtest.h>

#include <QTime>

#include "timereports/pricing.h"

using namespace Timereports;

// The expected amounts match time rounded to hundredths of an hour: 1:20 is 1.33 × 60 = 79.8, not
// 80.
TEST(Pricing, AmountToBillByTariffTimeAndQuantity) {
  const struct {
    const char *tipo;
    double rate;
    QTime time;
    // Left empty, a quantity tariff bills the bare rate.
    std::optional<double> quantity;
    double billed;
  } cases[] = {
      {"", 60, QTime(1, 10), {}, 70.2},  // 1.17 hours
      {"Oraria", 60, QTime(1, 20), {}, 79.8},
      {"altro", 0.5, QTime(0, 15), {}, 0.12},  // 0.125: half to even
      {"", 45.5, QTime(2, 10), {}, 98.74},     // 98.735
      {"FISSA", 100, QTime(0, 0), {}, 100},
      {" fissa ", 100, QTime(3, 0), {}, 100},
      {"FISSA", 33.335, QTime(1, 0), {}, 33.34},
      {"QTA X IMPORTO", 2.5, QTime(1, 0), 3.5, 8.75},
      {"qta x importo", 2.5, QTime(0, 0), 1, 2.5},
      {"QTA X IMPORTO", 2.955, QTime(2, 0), {}, 2.955},  // no quantity: the rate as it stands
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.tipo).arg(c.rate).arg(c.time.toString()).toStdString());
    EXPECT_DOUBLE_EQ(prezzo(tariffaOf(QString::fromUtf8(c.tipo)), c.rate, c.time, c.quantity), c.billed);
  }
}

TEST(Pricing, CostFollowsTheTimeAndAmountsShowWithoutTrailingZeros) {
  // 1:10 is 1.17 hours × 30 = 35.1.
  EXPECT_DOUBLE_EQ(costo(QTime(1, 10), 30), 35.1);
  EXPECT_DOUBLE_EQ(costo(QTime(0, 0), 30), 0);
  EXPECT_DOUBLE_EQ(costo(QTime(2, 10), 45.5), 98.74);
  const struct {
    double value;
    const char *text;
  } shown[] = {{70.2, "70,2"}, {100, "100"}, {0.12, "0,12"}, {8.75, "8,75"}, {0, "0"}, {0.1 + 0.2, "0,3"}};
  // 0.1 + 0.2 still shows "0,3", not its binary tail.
  for (const auto &s : shown) EXPECT_EQ(testoImporto(s.value), QString::fromUtf8(s.text));
}
