/*
 * Builds the demo office with Schema::addDemoOffice on three fixed days, with Clock overridden so
 * the demo dates are placed relative to that day. SQL counts then check that the deadlines are 35
 * to 45 in number and all fall in this month or the next. They must also cover the late, executed,
 * verified and open states, reference existing types and clients, and have consistent stamps.
 * Every demo client must be fully classified.
 */
#include <gtest/gtest.h>

#include "dal/clock.h"
#include "demo.h"
#include "testdb.h"

namespace {

// Whatever the day the demo office is made, its deadline grid has work in every state.
TEST(DemoScadenze, TheDemoOfficeHasDeadlinesInEveryStateThisMonthAndNext) {
  // 1 March is the first of a month, 16 March mid-month, and 31 December makes the next month fall
  // in the following year.
  for (const QDate oggi : {QDate(2024, 3, 1), QDate(2024, 3, 16), QDate(2024, 12, 31)}) {
    SCOPED_TRACE(oggi.toString(Qt::ISODate).toStdString());
    Clock::setOverride([oggi] { return QDateTime(oggi, QTime(10, 0)); });
    TestDb db;
    Schema::addDemoOffice(db.db(), QStringLiteral("demo"));
    // A half-open two-month window. For 31 December 2024 it runs from 2024-12-01 up to, but not
    // including, 2025-02-01.
    const QString periodo = QStringLiteral("DATA>='%1' AND DATA<'%2'")
                                .arg(QDate(oggi.year(), oggi.month(), 1).toString(Qt::ISODate),
                                     QDate(oggi.year(), oggi.month(), 1).addMonths(2).toString(Qt::ISODate));
    const auto count = [&db](const QString &where) {
      return db.scalar(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE ") + where).toInt();
    };
    const int tutte = count(QStringLiteral("1=1"));
    EXPECT_GE(tutte, 35);
    EXPECT_LE(tutte, 45);
    EXPECT_EQ(count(periodo), tutte);
    EXPECT_GE(count(QStringLiteral("ESEGUITA_IL IS NULL AND DATA<=Date()")), 1);                 // late
    EXPECT_GE(count(QStringLiteral("ESEGUITA_IL IS NOT NULL AND VERIFICATA_DA IS NULL")), 1);    // executed
    EXPECT_GE(count(QStringLiteral("VERIFICATA_DA IS NOT NULL AND VERIFICATA_IL<=Date()")), 1);  // verified
    EXPECT_GE(count(QStringLiteral("ESEGUITA_IL IS NULL AND DATA>Date()")), 1);                  // open
    // Must be zero: no execution stamped in the future, each who/when pair set or cleared
    // together, and nothing verified without an executor.
    EXPECT_EQ(count(QStringLiteral("ESEGUITA_IL>Date() OR (ESEGUITA_IL IS NULL)<>(ESEGUITA_DA IS NULL) OR "
                                   "(VERIFICATA_IL IS NULL)<>(VERIFICATA_DA IS NULL) OR "
                                   "(VERIFICATA_DA IS NOT NULL AND ESEGUITA_DA IS NULL)")),
              0);
    EXPECT_GE(count(QStringLiteral("RESPONSABILE IS NULL")), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TIPI_SCADENZE").toInt(), 5);
    EXPECT_EQ(
        count(QStringLiteral("TIPO NOT IN (SELECT TIPI_SCADENZE_ID FROM TIPI_SCADENZE) OR CLIENTE NOT IN "
                             "(SELECT CLIENTI_ID FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente')")),
        0);
    EXPECT_EQ(
        db.scalar(
              "SELECT COUNT(*) FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' AND (TIPO_CONTABILITA IS NULL "
              "OR PERIODO_LIQUIDAZIONE IS NULL OR MODELLO_REDDITO IS NULL)")
            .toInt(),
        0);
    for (const char *table : {"TIPI_CONTABILITA", "PERIODI_LIQUIDAZIONE", "MODELLI_REDDITI"})
      EXPECT_GE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 3) << table;
  }
  // The override is cleared once after the loop so the fixed day does not reach later tests.
  Clock::setOverride({});
}

}  // namespace
