/*
 * Turns values into pieces of SQL text and database values into display text, and reads what a
 * user types as numbers, whole numbers, keys, dates, times and years. SqlValue picks a literal by
 * the variant's type and hands it to SqlDate, SqlString or numberText, while NullToStr gives
 * display text with an Italian decimal comma. Each parse function leaves its output untouched when
 * it refuses a text. parseDate reads its time part through parseTime, parseKey goes through
 * parseNumber, and OreDecimali reads text through parseTime, which OreDecimaliLette caches per
 * time of day.
 */
#include "literals.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "jetvalues.h"
#include "money.h"

namespace DAL {

QString NormalizzaNome(const QString &s) {
  return QString(s).replace(QLatin1Char(' '), QLatin1Char('_')).toUpper();
}

// Quotes are doubled before the trim, so "  it's " becomes "it''s".
QString SqlEscape(const QString &s) {
  // Only blanks are dropped: the line breaks that open or close a text of several lines are
  // part of it.
  QString out = QString(s).replace(QLatin1Char('\''), QLatin1String("''"));
  qsizetype begin = 0, end = out.size();
  while (begin < end && out.at(begin) == QLatin1Char(' ')) ++begin;
  while (end > begin && out.at(end - 1) == QLatin1Char(' ')) --end;
  return out.mid(begin, end - begin);
}

// An empty text gives the literal ''.
QString SqlString(const QString &s) { return QLatin1Char('\'') + SqlEscape(s) + QLatin1Char('\''); }

namespace {

QLocale italian() { return QLocale(QLocale::Italian, QLocale::Italy); }

// The C locale's decimal point is used, with up to 15 significant digits: 0.1 gives "0.1", not a
// binary tail.
QString numberText(double d) { return QString::number(d, 'g', 15); }

// Gives an Italian decimal comma with no grouping, so 1234.5 gives "1234,5".
QString displayNumber(double d) {
  QLocale l = italian();
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l.toString(d, 'g', 15);
}

}  // namespace

QString NullToStr(const QVariant &v, int kind) {
  // A null of a numeric kind shows "0"; every other kind, vbDate and vbString included, shows
  // empty text.
  if (v.isNull() || !v.isValid()) {
    switch (kind) {
      case vbInteger:
      case vbLong:
      case vbDouble:
      case vbDecimal: return QStringLiteral("0");
      default: return QString();
    }
  }
  switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: return displayNumber(v.toDouble());
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      // Midnight is checked first, so day zero at midnight shows as the date "30/12/1899", not as
      // a time.
      if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
      if (dt.date() == QDate(1899, 12, 30)) return dt.time().toString(QStringLiteral("HH:mm:ss"));
      return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default: return v.toString();
  }
}

// Month and day are not padded: year y, March 5 gives DateSerial(y,3,5).
QString SqlDate(const QDate &d) {
  return QStringLiteral("DateSerial(%1,%2,%3)").arg(d.year()).arg(d.month()).arg(d.day());
}

QString SqlDateRange(const QString &column, int year, int month) {
  // Month 0 stands for the whole year, so the range starts on its first of January.
  const QDate first(year, month == 0 ? 1 : month, 1);
  // A year QDate cannot hold, or a month outside 0-12, falls back to the function form and keeps
  // the same rows.
  if (!first.isValid() || month < 0 || month > 12) {  // no range to give: the functions say it
    QString sql = QStringLiteral("Year(%1)=%2").arg(column).arg(year);
    if (month != 0) sql += QStringLiteral(" AND Month(%1)=%2").arg(column).arg(month);
    return sql;
  }
  // The upper bound is exclusive: month 12 ends before DateSerial(y+1,1,1), and a whole year ends
  // before the next year's first of January.
  const QDate next = month == 0 ? first.addYears(1) : first.addMonths(1);
  return QStringLiteral("(%1>=%2 AND %1<%3)").arg(column, SqlDate(first), SqlDate(next));
}

// An invalid date-time becomes day zero, and any time of day is dropped.
QString SqlDate(const QDateTime &d) { return SqlDate(d.isValid() ? d.date() : QDate(1899, 12, 30)); }

QString SqlValue(const QVariant &v) {
  if (v.isNull() || !v.isValid()) return QStringLiteral("Null");
  switch (v.typeId()) {
    case QMetaType::QDate: return SqlDate(v.toDate());
    case QMetaType::QDateTime: return SqlDate(v.toDateTime());
    case QMetaType::QTime: return SqlDate(QDate(1899, 12, 30));  // a bare time is day zero
    case QMetaType::QString: return SqlString(v.toString());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: return numberText(v.toDouble());  // always a decimal point in SQL
    default: return v.toString();
  }
}

bool parseTime(const QString &text, QTime &out) {
  // An optional leading word (a date) is skipped, ':' and '.' both separate, and seconds are
  // optional: "01/02/2020 9.30" reads as 9:30:00.
  static const QRegularExpression re(
      QStringLiteral("^\\s*(?:\\S+\\s+)?(\\d{1,2})[:.](\\d{1,2})(?:[:.](\\d{1,2}))?\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
  const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  const QTime t(h, mi, s);
  // QTime refuses hours past 23 and minutes or seconds past 59, so "24:00" and "9:75" fail with
  // out untouched.
  if (!t.isValid()) return false;
  out = t;
  return true;
}

std::optional<int> parseAnno(const QString &text) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int y = m.captured(1).toInt();
  // With the pivot at 30, "29" gives 2029, "30" gives 1930 and "0" gives 2000.
  if (y <= 99) return y + (y < 30 ? 2000 : 1900);
  return y;
}

bool parseDate(const QString &text, QDateTime &out) {
  static const QRegularExpression it(
      QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2,4})(?:\\s+(\\S+))?\\s*$"));
  static const QRegularExpression iso(
      QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\S+))?\\s*$"));
  QDate d;
  QString timePart;
  // The ISO form is tried first because its year of four digits would not match the day-first
  // pattern anyway.
  if (auto m = iso.match(text); m.hasMatch()) {
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    timePart = m.captured(4);
  } else if (auto m2 = it.match(text); m2.hasMatch()) {
    int y = m2.captured(3).toInt();
    // Only a year written with one or two digits is completed: "05" gives 2005, while "205" stays
    // the year 205.
    if (m2.captured(3).size() <= 2) y += (y < 30 ? 2000 : 1900);
    d = QDate(y, m2.captured(2).toInt(), m2.captured(1).toInt());
    timePart = m2.captured(4);
  } else {
    return false;
  }
  // A day that does not exist, such as 31/02, refuses the whole text.
  if (!d.isValid()) return false;
  QTime t(0, 0);
  // A time part that is present but unreadable refuses the date as well, rather than dropping the
  // time.
  if (!timePart.isEmpty() && !parseTime(timePart, t)) return false;
  out = Jet::wallClock(d, t);
  return true;
}

bool parseNumber(const QString &text, double &out) {
  // The thousands point stands only between groups of three digits, the first group of one to
  // three ("1.250", "1.250.000", "2.500,5"); a lone point elsewhere is a decimal comma typed on
  // the keypad ("85.5"). Texts mixing the two ways ("1,250.5", "1.2,5") are no number.
  static const QRegularExpression grouped(
      QStringLiteral("^([+-]?)([1-9]\\d{0,2}(?:\\.\\d{3})+)(?:,(\\d*))?$"));
  static const QRegularExpression plain(
      QStringLiteral("^[+-]?(?:\\d+[.,]?\\d*|[.,]\\d+)$"));
  const QString t = text.trimmed();
  QString c;
  if (const auto m = grouped.match(t); m.hasMatch()) {
    c = m.captured(1) + m.captured(2).remove(QLatin1Char('.'));
    if (!m.captured(3).isEmpty()) c += QLatin1Char('.') + m.captured(3);
  } else if (plain.match(t).hasMatch()) {
    c = t;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
  } else {
    return false;
  }
  bool ok = false;
  const double value = c.toDouble(&ok);
  // A digit string too large for a double is refused rather than stored as infinity.
  if (!ok || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool parseWhole(const QString &text, qint64 min, qint64 max, qint64 &out) {
  static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
  const QString t = text.trimmed();
  if (!whole.match(t).hasMatch()) return false;
  bool ok = false;
  const qint64 value = t.toLongLong(&ok);  // past 64 bits: past any range
  if (!ok || value < min || value > max) return false;
  out = value;
  return true;
}

bool parseKey(const QString &text, qint32 &out) {
  double d;
  // A magnitude above 2147483647 is refused before rounding, so the cast stays in range.
  if (!parseNumber(text, d) || std::fabs(d) > 2147483647.0) return false;
  // "2,5" gives 2 and "3,5" gives 4.
  out = static_cast<qint32>(std::nearbyint(d));  // halves to even
  return true;
}

QString SqlTime(const QString &s) {
  // The empty text gives the unquoted NULL, not a quoted empty time.
  if (s.isEmpty()) return QStringLiteral("NULL");
  QTime t;
  if (!parseTime(s, t)) throw ValueError(QStringLiteral("\"%1\" non è un orario valido").arg(s));
  return SqlTime(t);
}

QString SqlTime(const QTime &t) {
  // 9:05:40 gives '9:05'.
  return QStringLiteral("'%1:%2'").arg(t.hour()).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// An empty list gives an empty string.
QString SqlIdList(const QList<qint32> &ids) {
  QStringList out;
  out.reserve(ids.size());
  for (qint32 id : ids) out << QString::number(id);
  return out.join(QLatin1Char(','));
}

// Only commas are changed; a thousands point is left as it is.
QString SqlDecimal(const QString &s) { return QString(s).replace(QLatin1Char(','), QLatin1Char('.')); }

double OreDecimali(const QVariant &v) {
  // A null, or a text that is not a time of day, counts as zero hours.
  if (v.isNull() || !v.isValid()) return 0;
  QTime t;
  if (v.typeId() == QMetaType::QTime)
    t = v.toTime();
  else if (v.typeId() == QMetaType::QDateTime)
    t = v.toDateTime().time();
  else if (!parseTime(v.toString(), t))
    return 0;
  // Minutes become hundredths of an hour and seconds are ignored: 8:20 gives 8 + round(33.33)/100
  // = 8.33.
  return t.hour() + std::round(t.minute() / 60.0 * 100.0) / 100.0;
}

double OreDecimaliLette::operator()(const QVariant &timeOfDay) {
  // Only QTime values are cached; dates and texts are converted on every call.
  if (timeOfDay.typeId() != QMetaType::QTime) return OreDecimali(timeOfDay);
  const int ms = timeOfDay.toTime().msecsSinceStartOfDay();
  // The key includes seconds, so 9:30:00 and 9:30:15 are two entries with the same value.
  auto it = perOra_.constFind(ms);
  if (it == perOra_.cend()) it = perOra_.insert(ms, OreDecimali(timeOfDay));
  return *it;
}

}  // namespace DAL
