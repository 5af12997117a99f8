#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// Text forms of values on printed reports, always in the Italian style whatever the machine's
// locale. Every function takes a QVariant so it can serve directly as a field's format hook:
//   section.field("IMPORTO", 3975, 0, 2265).setFormat(Report::Format::money);
namespace Report {

// Turns a field's value into the text printed for it.
using Formatter = std::function<QString(const QVariant &)>;

namespace Format {

// What a field prints without a format hook: dates dd/MM/yyyy, times hh:mm, date-times as a
// date (plus hh:mm when the time is not midnight), numbers with a decimal comma and no
// grouping, yes/no as "Vero"/"Falso", null as empty text.
QString defaultText(const QVariant &value);

QString shortDate(const QVariant &value);  // dd/MM/yyyy; empty for null or a non-date
QString shortTime(const QVariant &value);  // hh:mm; empty for null or a non-time

// "€ 1.234,50": euro sign, blank, Italian grouping, two decimals, cents rounded half to even
// (Money::formatEuro); a negative amount prints "€ -1.234,50". Null prints as empty text.
QString money(const QVariant &value);
// As money, but 0 and null print as the bare "0" (the amount columns of the billing prints).
QString moneyOrZero(const QVariant &value);
// 1234.5 with 2 decimals → "1.234,50" (grouping) or "1234,50" (no grouping).
QString number(const QVariant &value, int decimals, bool grouping = true);
// 0.75 → "75,00%".
QString percent(const QVariant &value, int decimals = 2);

// A report's own display pattern. For numbers: literal text (quoted or not) around one run of
// '#', '0', '.', ','. With both '.' and ',' in the run, the later of the two is the decimal
// separator and the other asks for grouping ("#.##0,00" and "#,##0.00" mean the same); with
// only one of them, '.' is the decimal separator and ',' asks for grouping. After the decimal
// separator a '0' is a required digit and a '#' an optional one; at least one integer digit is
// always printed; a '%' in the literal text multiplies by 100. Output always uses the Italian
// separators; rounding is half to even. Examples for 1234.5:
//   "€ #.##0,00" → "€ 1.234,50"   "\"€\" #.##" → "€ 1234,5"   "0.000" → "1234,500"
// Dates and times use Qt's date pattern letters ("dd/MM/yyyy", "hh:mm").
QString byPattern(const QVariant &value, const QString &pattern);
// The same, bound to a pattern, ready for Item::setFormat.
Formatter pattern(const QString &pattern);

}  // namespace Format
}  // namespace Report
