/*
 * Builds a demo office in a fresh test database and checks its time reports against the pricing
 * code. Each of the two named demo operators must have at least three reports dated
 * Clock::today(). Every stored report's billed amount and cost must equal what Timereports::prezzo
 * and Timereports::costo compute. The inputs are the item's rate kind and amount, the report's
 * time and quantity, and the employee's hourly cost.
 */
#include <gtest/gtest.h>

#include "dal/clock.h"
#include "dal/literals.h"
#include "demo.h"
#include "testdb.h"
#include "timereports/pricing.h"

// The demo office opens on today's reports of both demo operators, every report priced and
// costed by the one rule.
TEST(DemoTimereports, TodaysReportsOfBothOperatorsArePricedByTheRule) {
  TestDb db;
  Schema::addDemoOffice(db.db(), QStringLiteral("demo"));
  for (const char *cognome : {"Rossi", "Bianchi"}) {
    SCOPED_TRACE(cognome);
    EXPECT_GE(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM RAPPORTINI R INNER JOIN EMPLOYEE E ON "
                                 "R.EMPLOYEE_ID=E.EMPLOYEE_ID WHERE E.COGNOME='%1' AND R.DATA_CREAZIONE=%2")
                      .arg(QString::fromLatin1(cognome), DAL::SqlDate(Clock::today())))
            .toInt(),
        3);
  }
  const DAL::Recordset rs = db.db().query(
      "SELECT "
      "R.TEMPO_IMPIEGATO,R.QUANTITA,R.IMPORTO,R.IMPORTO_FATTURAZIONE,V.TIPO_TARIFFA,V.IMPORTO,E.COSTO_ORARIO "
      "FROM (RAPPORTINI R INNER JOIN RAPPORTINI_VOCI V ON R.RAPPORTINI_VOCI_ID=V.RAPPORTINI_VOCI_ID) "
      "INNER JOIN EMPLOYEE E ON R.EMPLOYEE_ID=E.EMPLOYEE_ID");
  ASSERT_GT(rs.rawRowCount(), 0);
  int wrong = 0;
  for (int r = 0; r < rs.rawRowCount(); ++r) {
    const DAL::RowRef row = rs.rawRow(r);
    const QTime tempo = row.value(0).toTime();
    const auto tariffa = Timereports::tariffaOf(row.value(4).toString());
    // A NULL QUANTITA is passed as nullopt, not as 0.
    const std::optional<double> quantita =
        row.value(1).isNull() ? std::nullopt : std::optional<double>(row.value(1).toDouble());
    const double prezzo = Timereports::prezzo(tariffa, row.value(5).toDouble(), tempo, quantita);
    const double costo = Timereports::costo(tempo, row.value(6).toDouble());
    // Exact comparison: the stored figures must be the very doubles the rule computes; mismatches
    // are counted so the failure shows how many.
    if (prezzo != row.value(3).toDouble() || costo != row.value(2).toDouble()) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}
