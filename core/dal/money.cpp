/*
 * Rounds amounts through Jet::roundDecimal and formats them; format rounds to cents before writing
 * Italian text with two decimals.
 */
#include "money.h"

#include <QLocale>

#include "jetvalues.h"

namespace Money {

double roundTo(double value, int decimals) { return DAL::Jet::roundDecimal(value, decimals); }

QString format(double value) {
  return QLocale(QLocale::Italian, QLocale::Italy).toString(round2(value), 'f', 2);
}

QString formatEuro(double value) { return QStringLiteral("€ ") + format(value); }

}  // namespace Money
