/*
 * Turns variant values into Italian report text: dates as dd/MM/yyyy, times as hh:mm, booleans as
 * Vero or Falso, euro amounts, percentages and patterns such as "#.##0,00". Every pattern or
 * number goes through numberText. numberText rounds with Money::roundTo, trims trailing zeros down
 * to a minimum, and inserts '.' between thousands when asked. Invalid or null values give empty
 * text in every public function except moneyOrZero.
 */
#include "format.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

#include "dal/literals.h"
#include "dal/money.h"

namespace Report::Format {
namespace {

// Built once. With no group separator, defaultText shows 1234.5 as "1234,5".
const QLocale &italianNoGrouping() {
  static const QLocale l = [] {
    QLocale x(QLocale::Italian, QLocale::Italy);
    x.setNumberOptions(QLocale::OmitGroupSeparator);
    return x;
  }();
  return l;
}

bool isDateLike(const QVariant &v) {
  const int t = v.typeId();
  return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

bool isNumeric(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
  }
}

// A value as a number: numbers as they are, texts read as a typed number is; anything else 0.
double toNumber(const QVariant &v, bool *ok = nullptr) {
  if (ok) *ok = true;
  if (isNumeric(v)) return v.toDouble();
  // True counts as -1 and false as 0.
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
  if (v.typeId() == QMetaType::QString) {
    double d;
    if (DAL::parseNumber(v.toString(), d)) return d;
  }
  if (ok) *ok = false;
  return 0.0;
}

// Digits of |value| rounded to `decimals`, as "1234.50"-style text without grouping.
QString fixed(double value, int decimals) {
  const double r = Money::roundTo(value, decimals);
  return QString::number(std::fabs(r), 'f', decimals);
}

// Inserts '.' every three digits of an integer part.
QString grouped(const QString &digits) {
  QString out;
  const int n = digits.size();
  out.reserve(n + n / 3);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char('.');
    out += digits[i];
  }
  return out;
}

// For -1234.5 with 0 to 2 decimals and grouping: fixed gives "1234.50", frac trims to "5", and the
// result is "-1.234,5".
QString numberText(double value, int minDecimals, int maxDecimals, bool grouping) {
  QString s = fixed(value, maxDecimals);
  QString intPart = s, frac;
  const int dot = s.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    intPart = s.left(dot);
    frac = s.mid(dot + 1);
  }
  while (frac.size() > minDecimals && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
  // The sign comes from the rounded value, so -0.004 at 2 decimals prints "0,00" with no minus.
  const bool negative = Money::roundTo(value, maxDecimals) < 0;
  QString out = negative ? QStringLiteral("-") : QString();
  out += grouping ? grouped(intPart) : intPart;
  if (!frac.isEmpty()) out += QLatin1Char(',') + frac;
  return out;
}

}  // namespace

QString shortDate(const QVariant &v) {
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
  return {};
}

QString shortTime(const QVariant &v) {
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::QTime) return v.toTime().toString(QStringLiteral("hh:mm"));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time().toString(QStringLiteral("hh:mm"));
  return {};
}

QString defaultText(const QVariant &v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::QDate: return shortDate(v);
    case QMetaType::QTime: return shortTime(v);
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      // A date-time at exactly midnight is shown as a date alone.
      if (dt.time() == QTime(0, 0)) return shortDate(v);
      return shortDate(v) + QLatin1Char(' ') + shortTime(v);
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso");
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      // Both 0.0 and -0.0 land here, so no "-0" is printed.
      if (d == 0.0) return QStringLiteral("0");
      return italianNoGrouping().toString(d, 'f', QLocale::FloatingPointShortest);
    }
    default: return v.toString();
  }
}

QString money(const QVariant &v) {
  if (!v.isValid() || v.isNull()) return {};
  return Money::formatEuro(Money::round2(toNumber(v)) + 0.0);  // + 0.0: no "-0,00"
}

// Zero, including null or unreadable input that toNumber turns into 0, prints a bare "0" instead
// of a euro amount.
QString moneyOrZero(const QVariant &v) {
  const double d = toNumber(v);
  if (d == 0.0) return QStringLiteral("0");
  return money(d);
}

QString number(const QVariant &v, int decimals, bool grouping) {
  if (!v.isValid() || v.isNull()) return {};
  return numberText(toNumber(v), decimals, decimals, grouping);
}

// 0.125 with 1 decimal gives "12,5%".
QString percent(const QVariant &v, int decimals) {
  if (!v.isValid() || v.isNull()) return {};
  return numberText(toNumber(v) * 100.0, decimals, decimals, true) + QLatin1Char('%');
}

// Dates and times use Qt's own pattern letters. Values that toNumber cannot read come back as
// plain text.
QString byPattern(const QVariant &v, const QString &pat) {
  if (!v.isValid() || v.isNull()) return {};
  if (isDateLike(v)) {
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(pat);
    if (v.typeId() == QMetaType::QTime) return v.toTime().toString(pat);
    return v.toDateTime().toString(pat);
  }
  bool ok = false;
  double d = toNumber(v, &ok);
  if (!ok) return v.toString();

  // Split the pattern into literal text and the one run of number characters.
  QString prefix, suffix, run;
  bool inQuote = false, runDone = false, asPercent = false;
  // Double quotes toggle literal text and are dropped. Only the first unbroken run of '#', '0',
  // '.', ',' is the number; everything after it, later number characters included, goes to the
  // suffix.
  for (const QChar c : pat) {
    if (c == QLatin1Char('"')) {
      inQuote = !inQuote;
      continue;
    }
    if (!inQuote && c == QLatin1Char('%')) asPercent = true;
    // A '%' anywhere outside quotes scales the value by 100; "0.0%" turns 0.125 into "12,5%".
    const bool numberChar = !inQuote && (c == QLatin1Char('#') || c == QLatin1Char('0') ||
                                         c == QLatin1Char('.') || c == QLatin1Char(','));
    if (numberChar && !runDone) {
      run += c;
      continue;
    }
    if (!run.isEmpty()) runDone = true;
    (run.isEmpty() ? prefix : suffix) += c;
  }
  if (run.isEmpty()) return pat;  // no digits asked for: the text itself

  if (asPercent) d *= 100.0;

  const int lastDot = run.lastIndexOf(QLatin1Char('.'));
  const int lastComma = run.lastIndexOf(QLatin1Char(','));
  int decimalAt = -1;
  bool grouping = false;
  // With both marks present, the later one is the decimal mark and grouping is on: "#.##0,00"
  // gives 2 fixed decimals and 1234.5 prints as "1.234,50". A comma alone only turns grouping on.
  if (lastDot >= 0 && lastComma >= 0) {
    decimalAt = std::max(lastDot, lastComma);
    grouping = true;
  } else if (lastDot >= 0) {
    decimalAt = lastDot;
  } else if (lastComma >= 0) {
    grouping = true;
  }
  int minDec = 0, maxDec = 0;
  if (decimalAt >= 0) {
    for (int i = decimalAt + 1; i < run.size(); ++i) {
      if (run[i] == QLatin1Char('0')) {
        ++minDec;
        ++maxDec;
      } else if (run[i] == QLatin1Char('#')) {
        ++maxDec;
      }
    }
  }
  return prefix + numberText(d, minDec, maxDec, grouping) + suffix;
}

// The formatter keeps its own copy of the pattern.
Formatter pattern(const QString &pat) {
  return [pat](const QVariant &v) { return byPattern(v, pat); };
}

}  // namespace Report::Format
