#pragma once

#include <QString>
#include <QTime>
#include <optional>

// How a time report is priced, one rule for the window, the demo office and every other writer:
// the amount to bill from the item's tariff, the cost from the operator's hourly cost.
//
//   const auto tariffa = Timereports::tariffaOf(rs.Fields("TIPO_TARIFFA").toString());
//   double fatturare = Timereports::prezzo(tariffa, importoVoce, QTime(1, 10), std::nullopt);  // 70.2 at 60
//   double costo = Timereports::costo(QTime(1, 10), 30);                                       // 35.1
//   box->setText(Timereports::testoImporto(fatturare));                                        // "70,2"
namespace Timereports {

enum class Tariffa {
  Oraria,    // by the hour: any type but the two below, a missing one included
  Fissa,     // 'FISSA': the item's amount whatever the time
  Quantita,  // 'QTA X IMPORTO': quantity times the item's amount
};

// The tariff of an item's TIPO_TARIFFA, read trimmed and without regard to letter case.
Tariffa tariffaOf(const QString &tipoTariffa);

// Hours of a time spent: the hour plus the minutes as hundredths (01:10 is 1.17).
double ore(const QTime &tempo);

// The amount to bill, rounded to cents with halves to even. A quantity item without a quantity
// is billed at the item's amount as it stands (not rounded).
double prezzo(Tariffa tariffa, double importoVoce, const QTime &tempo, std::optional<double> quantita);

// The cost of the time for the office: hours times the hourly cost, rounded to cents.
double costo(const QTime &tempo, double costoOrario);

// An amount as the boxes show it: decimal comma, no grouping, no trailing zeros ("70,2", "100").
QString testoImporto(double importo);

}  // namespace Timereports
