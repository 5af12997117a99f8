#pragma once

#include <QString>

// Amounts are doubles rounded to cents with halves to even on the decimal value as written
// (98.735 -> 98.74, 0.125 -> 0.12, 2.675 -> 2.68), whatever its binary approximation.
namespace Money {

double roundTo(double value, int decimals);
inline double round2(double value) { return roundTo(value, 2); }

// "1.234,50": Italian grouping and decimal comma, two decimals.
QString format(double value);
// "€ 1.234,50"
QString formatEuro(double value);

}  // namespace Money
