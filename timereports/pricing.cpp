/*
 * Turns an item's tariff type, a time spent and hourly rates into amounts to bill and costs
 * rounded to cents, and writes amounts as text with a decimal comma.
 */
#include "pricing.h"

#include "dal/literals.h"
#include "dal/money.h"

namespace Timereports {

Tariffa tariffaOf(const QString &tipoTariffa) {
  const QString t = tipoTariffa.trimmed().toUpper();
  if (t == QLatin1String("FISSA")) return Tariffa::Fissa;
  if (t == QLatin1String("QTA X IMPORTO")) return Tariffa::Quantita;
  // Any other text, an empty one included, falls to the hourly tariff.
  return Tariffa::Oraria;
}

// An invalid time counts as 00:00, so as zero hours.
double ore(const QTime &tempo) { return DAL::OreDecimali(tempo.isValid() ? tempo : QTime(0, 0)); }

double prezzo(Tariffa tariffa, double importoVoce, const QTime &tempo, std::optional<double> quantita) {
  switch (tariffa) {
    // A quantity of 3 at an amount of 12.5 gives 37.5.
    case Tariffa::Quantita: return quantita ? Money::round2(*quantita * importoVoce) : importoVoce;
    case Tariffa::Fissa: return Money::round2(importoVoce);
    case Tariffa::Oraria: break;
  }
  return Money::round2(ore(tempo) * importoVoce);
}

double costo(const QTime &tempo, double costoOrario) { return Money::round2(ore(tempo) * costoOrario); }

QString testoImporto(double importo) {
  // Fifteen significant digits, as a double is shown as text: no binary tails ("0,3", not
  // "0,30000000000000004").
  QString text = QString::number(importo, 'g', 15);
  // A negative zero would read "-0"; it is shown as "0".
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace Timereports
