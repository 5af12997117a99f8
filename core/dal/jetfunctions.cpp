// The functions, the collation and the operator helpers that statements translated from the
// program's dialect expect on every connection (see dialect.cpp for where they are called).
// Built twice: into the data library, and into the loadable extension of sqlext.cpp, where every
// engine call goes through the table the loading engine hands over.

#ifdef CALVASTO_SQLITE_EXTENSION
#include <sqlite3ext.h>
// In the extension build this declares the engine's routine table pointer without defining it, so
// every sqlite3_* call below goes through the table another unit of the extension fills in; the
// library build calls the engine directly.
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <QByteArray>
#include <QString>
#include <cmath>
#include <limits>
#include <memory>

#include "clock.h"
#include "dialect.h"
#include "jetvalues.h"

namespace DAL {
namespace {

using namespace Jet;

// ---- Reading and returning values -----------------------------------------------------------

QString textOf(sqlite3_value *v) {
  // The text pointer is taken before the byte count, so the count is that of the UTF-8 form the
  // engine just made; numbers come back in the engine's own text form. A NULL gives a null pointer
  // and 0 bytes, so an empty string.
  return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// The text a value reads as when a function wants text: numbers in plain SQL form.
QByteArray bytesOf(sqlite3_value *v) {
  // Unlike textOf, floats go through numberText rather than the engine's conversion, and NULL
  // gives an empty array. Texts and blobs come back as their raw bytes.
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QByteArray::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v)).toLatin1();
    case SQLITE_NULL: return QByteArray();
    default: {
      const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
      return QByteArray(p, sqlite3_value_bytes(v));
    }
  }
}
// Goes through bytesOf, so a float reads in numberText's form and not the engine's.
QString stringOf(sqlite3_value *v) { return QString::fromUtf8(bytesOf(v)); }

void resultText(sqlite3_context *ctx, const QString &s) {
  const QByteArray b = s.toUtf8();
  // SQLITE_TRANSIENT makes the engine copy the bytes, needed because `b` is destroyed when this
  // returns.
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}
void resultBytes(sqlite3_context *ctx, const QByteArray &b) {
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}
void resultError(sqlite3_context *ctx, const QString &message) {
  const QByteArray b = message.toUtf8();
  // The engine copies the message, so the local array may go at return.
  sqlite3_result_error(ctx, b.constData(), static_cast<int>(b.size()));
}

bool isNull(sqlite3_value *v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool isNumeric(sqlite3_value *v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

enum class Read { Null, Ok, Bad };

// NULL is kept apart from Bad so that each function can answer NULL for NULL and an error only for
// a value it cannot read. Texts and blobs both take the parseNumber path.
Read readNumber(sqlite3_value *v, double &out) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Read::Null;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: out = sqlite3_value_double(v); return Read::Ok;
    default: return parseNumber(textOf(v), out) ? Read::Ok : Read::Bad;
  }
}

// A whole number as Jet takes one: rounded with halves to even.
Read readWhole(sqlite3_value *v, qint64 &out) {
  // Past ±9.0e15 the value is Bad: this keeps the cast below in range, and below 2^53 every whole
  // double is exact. Per the rule above, 2.5 gives 2 and 3.5 gives 4.
  double d = 0;
  const Read r = readNumber(v, d);
  if (r != Read::Ok) return r;
  d = roundDecimal(d, 0);
  if (std::fabs(d) > 9.0e15) return Read::Bad;
  out = static_cast<qint64>(d);
  return Read::Ok;
}

// Jet's truth of a value: non-zero numbers are true; NULL and texts that are no truth are false.
bool truthOf(sqlite3_value *v) {
  // Texts are trimmed first: " 0 " is false, " 2 " and "TRUE" are true, "yes" is false. Blobs take
  // the text path too.
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT: return sqlite3_value_double(v) != 0;
    default: {
      const QString t = textOf(v).trimmed();
      double d = 0;
      if (parseNumber(t, d)) return d != 0;
      return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
  }
}

// A date plus seconds since midnight; hasDate and hasTime record which parts the input carried, so
// momentText can answer in the same form.
struct Moment {
  QDate date;
  int secs = 0;
  bool hasDate = false;
  bool hasTime = false;
};

// Any date/time value: storage texts (and the other forms parseDateTime reads), or a number
// as an OLE date.
Read readMoment(sqlite3_value *v, Moment &m) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Read::Null;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
      // A number with a zero whole part counts as a bare time and one with no fraction as a bare
      // date: 1.0 has a date and no time. hasTime rests on the seconds fromOleDate returns, not on
      // the fraction itself.
      const double d = sqlite3_value_double(v);
      if (!fromOleDate(d, m.date, m.secs)) return Read::Bad;
      m.hasDate = std::trunc(d) != 0;
      m.hasTime = m.secs != 0;
      return Read::Ok;
    }
    default: return parseDateTime(textOf(v), m.date, m.secs, &m.hasDate, &m.hasTime) ? Read::Ok : Read::Bad;
  }
}

QString notADate(sqlite3_value *v) {
  return QStringLiteral("Tipo non corrispondente: '%1' non è una data o un'ora").arg(stringOf(v));
}
QString notANumber(sqlite3_value *v) {
  return QStringLiteral("Tipo non corrispondente: '%1' non è un numero").arg(stringOf(v));
}

// Only years 100 to 9999 are accepted as results.
bool inRange(const QDate &d) { return d.isValid() && d.year() >= 100 && d.year() <= 9999; }

// Rounds toward minus infinity, unlike `/`: floorDiv(-1, 86400) is 0 - 1 = -1, because the
// remainder is non-zero and the signs differ. floorDiv(7, 2) stays 3.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The form of a computed date: a time when the input was a bare time and the result stays on
// day zero, a date when the input had no time and the result is at midnight, else both.
QString momentText(const Moment &in, const QDate &date, int secs) {
  // For a bare time "10:00" plus 3 hours the date stays day zero, so only the time comes back;
  // plus 20 hours it crosses into the next day, and the date and time both come back.
  if (!in.hasDate && date == dayZero()) return timeText(secs);
  if (!in.hasTime && secs == 0) return dateText(date);
  return dateTimeText(date, secs);
}

// ---- Dates --------------------------------------------------------------------------------

void fnDateSerial(sqlite3_context *ctx, int, sqlite3_value **argv) {
  qint64 part[3];
  // The arguments are read in order and the first NULL or unreadable one decides: DateSerial(NULL,
  // 'x', 1) is NULL, while DateSerial('x', NULL, 1) is an error.
  for (int i = 0; i < 3; ++i) {
    const Read r = readWhole(argv[i], part[i]);
    if (r == Read::Null) return sqlite3_result_null(ctx);
    if (r == Read::Bad) return resultError(ctx, notANumber(argv[i]));
  }
  qint64 year = part[0];
  // Two-digit years: 0 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999. Negative years
  // and years from 100 up are left alone.
  if (year >= 0 && year <= 99) year += year < 30 ? 2000 : 1900;
  // Months and days roll over: month 13 is January of the next year, day 0 the last day
  // of the month before.
  const qint64 months = year * 12 + (part[1] - 1);
  const qint64 y = floorDiv(months, 12);
  // Checked before the QDate is built, so the int casts hold and addDays stays bounded. inRange
  // then rejects what lands outside years 100 to 9999.
  if (y < 0 || y > 20000 || std::llabs(part[2]) > 4000000)
    return resultError(ctx, QStringLiteral("Data non valida"));
  const QDate d = QDate(static_cast<int>(y), static_cast<int>(months - y * 12) + 1, 1).addDays(part[2] - 1);
  if (!inRange(d)) return resultError(ctx, QStringLiteral("Data non valida"));
  resultText(ctx, dateText(d));
}

void fnTimeSerial(sqlite3_context *ctx, int, sqlite3_value **argv) {
  qint64 part[3];
  for (int i = 0; i < 3; ++i) {
    const Read r = readWhole(argv[i], part[i]);
    if (r == Read::Null) return sqlite3_result_null(ctx);
    if (r == Read::Bad) return resultError(ctx, notANumber(argv[i]));
  }
  const qint64 total = part[0] * 3600 + part[1] * 60 + part[2];
  // The total wraps around one day, and the double modulo turns negatives positive: TimeSerial(0,
  // 0, -1) gives -1 % 86400 = -1, then (-1 + 86400) % 86400 = 86399, which is 23:59:59.
  resultText(ctx, timeText(static_cast<int>(((total % 86400) + 86400) % 86400)));
}

// These three read the clock, so they are registered as not deterministic and each call is
// evaluated anew.
void fnDate(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, dateText(Clock::today())); }
void fnNow(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, dateTimeText(Clock::now())); }
void fnTime(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, timeText(Clock::now().time())); }

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second, Bad };

Interval intervalOf(sqlite3_value *v) {
  // Case and surrounding spaces are ignored: " YYYY " is Year. Any other code is Bad, and the
  // callers report that as an error.
  const QString s = textOf(v).trimmed().toLower();
  if (s == QLatin1String("yyyy")) return Interval::Year;
  if (s == QLatin1String("q")) return Interval::Quarter;
  if (s == QLatin1String("m")) return Interval::Month;
  if (s == QLatin1String("y")) return Interval::DayOfYear;
  if (s == QLatin1String("d")) return Interval::Day;
  if (s == QLatin1String("w")) return Interval::Weekday;
  if (s == QLatin1String("ww")) return Interval::Week;
  if (s == QLatin1String("h")) return Interval::Hour;
  if (s == QLatin1String("n")) return Interval::Minute;
  if (s == QLatin1String("s")) return Interval::Second;
  return Interval::Bad;
}

QString badInterval(sqlite3_value *v) {
  return QStringLiteral("Intervallo non valido: '%1'").arg(stringOf(v));
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv) {
  // NULL in any argument answers NULL before the others are checked, so a bad interval with a NULL
  // date is still NULL.
  if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
  const Interval iv = intervalOf(argv[0]);
  if (iv == Interval::Bad) return resultError(ctx, badInterval(argv[0]));
  qint64 n = 0;
  if (readWhole(argv[1], n) != Read::Ok) return resultError(ctx, notANumber(argv[1]));
  Moment m;
  if (readMoment(argv[2], m) != Read::Ok) return resultError(ctx, notADate(argv[2]));
  // The count is bounded before any multiplying: even 4e9 hours is 1.44e13 seconds, well within
  // qint64. Years, quarters and months have tighter bounds, so their int casts hold; past those
  // bounds the date becomes invalid and inRange rejects it.
  if (std::llabs(n) > 4000000000LL) return resultError(ctx, QStringLiteral("Data non valida"));
  QDate d = m.date;
  qint64 secs = m.secs;
  switch (iv) {
    case Interval::Year: d = std::llabs(n) < 10000 ? d.addYears(static_cast<int>(n)) : QDate(); break;
    case Interval::Quarter: d = std::llabs(n) < 40000 ? d.addMonths(static_cast<int>(n * 3)) : QDate(); break;
    case Interval::Month: d = std::llabs(n) < 120000 ? d.addMonths(static_cast<int>(n)) : QDate(); break;
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday: d = d.addDays(n); break;
    case Interval::Week: d = d.addDays(n * 7); break;
    case Interval::Hour: secs += n * 3600; break;
    case Interval::Minute: secs += n * 60; break;
    case Interval::Second: secs += n; break;
    case Interval::Bad: break;
  }
  // Seconds that spill out of the day move the date. Adding -1 hour to 2024-03-01 at midnight
  // gives secs = -3600 and days = floorDiv(-3600, 86400) = -1. The date becomes 2024-02-29 and
  // secs becomes 82800, which is 23:00.
  const qint64 days = floorDiv(secs, 86400);
  d = d.addDays(days);
  secs -= days * 86400;
  if (!inRange(d)) return resultError(ctx, QStringLiteral("Data non valida"));
  resultText(ctx, momentText(m, d, static_cast<int>(secs)));
}

// Qt numbers Monday 1 to Sunday 7; `% 7 + 1` turns that into Sunday 1, Monday 2, up to Saturday 7.
int sundayBased(const QDate &d) { return d.dayOfWeek() % 7 + 1; }

// First day of the week argument (1 = Sunday ... 7 = Saturday; 0 = the system's, Monday here).
bool firstDayOf(sqlite3_value *v, int &first) {
  qint64 f = 1;
  // NULL also fails here, since readWhole answers Null, so callers test for NULL first. 0 becomes
  // 2, which is Monday.
  if (readWhole(v, f) != Read::Ok || f < 0 || f > 7) return false;
  first = f == 0 ? 2 : static_cast<int>(f);
  return true;
}

void fnDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
  const Interval iv = intervalOf(argv[0]);
  if (iv == Interval::Bad) return resultError(ctx, badInterval(argv[0]));
  Moment a, b;
  if (readMoment(argv[1], a) != Read::Ok) return resultError(ctx, notADate(argv[1]));
  if (readMoment(argv[2], b) != Read::Ok) return resultError(ctx, notADate(argv[2]));
  int first = 1;
  if (argc > 3 && !isNull(argv[3]) && !firstDayOf(argv[3], first))
    return resultError(ctx, QStringLiteral("Primo giorno della settimana non valido"));
  // Jet counts the boundaries crossed between the two values, not whole elapsed periods.
  const qint64 days = a.date.daysTo(b.date);
  qint64 r = 0;
  switch (iv) {
    case Interval::Year: r = b.date.year() - a.date.year(); break;
    case Interval::Quarter:
      r = (b.date.year() * 4 + (b.date.month() - 1) / 3) - (a.date.year() * 4 + (a.date.month() - 1) / 3);
      break;
    case Interval::Month:
      r = (b.date.year() * 12 + b.date.month()) - (a.date.year() * 12 + a.date.month());
      break;
    case Interval::DayOfYear:
    case Interval::Day: r = days; break;
    // Truncates toward zero: -8 days gives -1 and 13 days gives 1.
    case Interval::Weekday: r = days / 7; break;
    case Interval::Week: {
      // Steps each date back to the latest first day of the week at or before it. With first = 1
      // (Sunday), a Wednesday has sundayBased 4, so it steps back (4 - 1 + 7) % 7 = 3 days to
      // Sunday. The difference between the two starts, divided by 7, counts the week boundaries
      // crossed.
      auto weekStart = [first](const QDate &d) { return d.addDays(-((sundayBased(d) - first + 7) % 7)); };
      r = weekStart(a.date).daysTo(weekStart(b.date)) / 7;
      break;
    }
    // Boundaries again: from 23:59 to 00:01 the next day gives 24 + 0 - 23 = 1 hour.
    case Interval::Hour: r = days * 24 + b.secs / 3600 - a.secs / 3600; break;
    case Interval::Minute: r = days * 1440 + b.secs / 60 - a.secs / 60; break;
    case Interval::Second: r = days * 86400 + b.secs - a.secs; break;
    case Interval::Bad: break;
  }
  sqlite3_result_int64(ctx, r);
}

template <int Part>
void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv) {
  Moment m;
  const Read r = readMoment(argv[0], m);
  if (r == Read::Null) return sqlite3_result_null(ctx);
  if (r == Read::Bad) return resultError(ctx, notADate(argv[0]));
  int v = 0;
  switch (Part) {
    case 0: v = m.date.year(); break;
    case 1: v = m.date.month(); break;
    case 2: v = m.date.day(); break;
    case 3: v = m.secs / 3600; break;
    case 4: v = m.secs / 60 % 60; break;
    case 5: v = m.secs % 60; break;
  }
  sqlite3_result_int(ctx, v);
}

void fnWeekday(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  Moment m;
  const Read r = readMoment(argv[0], m);
  if (r == Read::Null) return sqlite3_result_null(ctx);
  if (r == Read::Bad) return resultError(ctx, notADate(argv[0]));
  int first = 1;
  if (argc > 1 && !isNull(argv[1]) && !firstDayOf(argv[1], first))
    return resultError(ctx, QStringLiteral("Primo giorno della settimana non valido"));
  // Counts from the chosen first day: with first = 2 (Monday) a Monday has sundayBased 2, so (2 -
  // 2 + 7) % 7 + 1 = 1.
  sqlite3_result_int(ctx, (sundayBased(m.date) - first + 7) % 7 + 1);
}

// ---- Format and conversions ---------------------------------------------------------------

// CStr: as Jet writes a value in the Italian office: numbers with a decimal comma.
QString displayText(sqlite3_value *v) {
  // Only floats get the comma. Integers and texts go through unchanged, so the text "1.5" keeps
  // its point.
  if (sqlite3_value_type(v) == SQLITE_FLOAT)
    return numberText(sqlite3_value_double(v)).replace(QLatin1Char('.'), QLatin1Char(','));
  return stringOf(v);
}

// A pattern as Format reads it. A column's pattern is the same on every row: the engine keeps
// it with the statement, read once.
struct FormatPattern {
  // Number patterns get their NumberFormat built once here; for date patterns `format` is built
  // from an empty string and is never used.
  explicit FormatPattern(const QString &p) : text(p), number(isNumberPattern(p)), format(number ? p : QString()) {}
  QString text;
  bool number;
  NumberFormat format;
};

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  if (isNull(argv[0])) return sqlite3_result_null(ctx);
  if (argc < 2) return resultText(ctx, displayText(argv[0]));
  // Slot 1 is the pattern argument. When the engine has kept an earlier parse it is reused;
  // otherwise a fresh one is parsed, owned by `read` until it is handed over at the end.
  auto *kept = static_cast<FormatPattern *>(sqlite3_get_auxdata(ctx, 1));
  std::unique_ptr<FormatPattern> read;
  if (!kept) {
    read = std::make_unique<FormatPattern>(stringOf(argv[1]));
    kept = read.get();
  }
  const FormatPattern &pattern = *kept;
  // An empty pattern behaves like Format with one argument.
  if (pattern.text.isEmpty()) {
    resultText(ctx, displayText(argv[0]));
  } else if (pattern.number) {
    double d = 0;
    // A value that a number pattern cannot read is returned unchanged, not reported as an error.
    if (readNumber(argv[0], d) != Read::Ok)
      sqlite3_result_value(ctx, argv[0]);
    else
      resultText(ctx, pattern.format.apply(d));
  } else {
    Moment m;
    // A value that is no date is shown unchanged, as Jet does.
    if (readMoment(argv[0], m) != Read::Ok)
      sqlite3_result_value(ctx, argv[0]);
    else
      resultText(ctx, formatDateTime(m.date, m.secs, pattern.text));
  }
  // Last: the engine may drop what it is given at once.
  if (read) sqlite3_set_auxdata(ctx, 1, read.release(), [](void *p) { delete static_cast<FormatPattern *>(p); });
}

void fnCStr(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (isNull(argv[0])) return sqlite3_result_null(ctx);
  resultText(ctx, displayText(argv[0]));
}

template <qint64 Min, qint64 Max>
void fnCInteger(sqlite3_context *ctx, int, sqlite3_value **argv) {
  qint64 v = 0;
  const Read r = readWhole(argv[0], v);
  if (r == Read::Null) return sqlite3_result_null(ctx);
  if (r == Read::Bad) return resultError(ctx, notANumber(argv[0]));
  if (v < Min || v > Max) return resultError(ctx, QStringLiteral("Overflow"));
  sqlite3_result_int64(ctx, v);
}

void fnCDbl(sqlite3_context *ctx, int, sqlite3_value **argv) {
  double d = 0;
  const Read r = readNumber(argv[0], d);
  if (r == Read::Null) return sqlite3_result_null(ctx);
  if (r == Read::Bad) return resultError(ctx, notANumber(argv[0]));
  sqlite3_result_double(ctx, d);
}

void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  // Nz(NULL) gives empty text; with two arguments the second is returned as it is, even when it
  // too is NULL.
  if (!isNull(argv[0])) return sqlite3_result_value(ctx, argv[0]);
  if (argc > 1) return sqlite3_result_value(ctx, argv[1]);
  sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  qint64 digits = 0;
  // Digits outside -20 to 20 are reported with the not-a-number message; a NULL digit count gives
  // NULL.
  if (argc > 1) {
    const Read r = readWhole(argv[1], digits);
    if (r == Read::Null) return sqlite3_result_null(ctx);
    if (r == Read::Bad || digits < -20 || digits > 20) return resultError(ctx, notANumber(argv[1]));
  }
  // An integer rounded to zero or more digits is returned untouched and stays an integer; negative
  // digits send it through roundDecimal, which gives a double.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && digits >= 0) return sqlite3_result_value(ctx, argv[0]);
  double d = 0;
  const Read r = readNumber(argv[0], d);
  if (r == Read::Null) return sqlite3_result_null(ctx);
  if (r == Read::Bad) return resultError(ctx, notANumber(argv[0]));
  sqlite3_result_double(ctx, roundDecimal(d, static_cast<int>(digits)));
}

void fnIIf(sqlite3_context *ctx, int, sqlite3_value **argv) {
  // Both branches are computed by the engine before the call; only the choice is made here. A NULL
  // condition is false, so the third argument is returned.
  sqlite3_result_value(ctx, truthOf(argv[0]) ? argv[1] : argv[2]);
}

void fnIsNull(sqlite3_context *ctx, int, sqlite3_value **argv) {
  // Answers Jet's True, -1, rather than 1.
  sqlite3_result_int(ctx, isNull(argv[0]) ? -1 : 0);
}

// ---- Text ---------------------------------------------------------------------------------

bool readLength(sqlite3_context *ctx, sqlite3_value *v, qint64 &n) {
  const Read r = readWhole(v, n);
  // NULL, unreadable and negative values all give the error, so callers must answer NULL before
  // calling this.
  if (r == Read::Ok && n >= 0) return true;
  resultError(ctx, QStringLiteral("Argomento non valido: '%1'").arg(stringOf(v)));
  return false;
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
  qint64 n = 0;
  if (!readLength(ctx, argv[1], n)) return;
  // The count is capped at 2^30 before the cast; a longer count simply takes the whole text.
  resultText(ctx, stringOf(argv[0]).left(static_cast<qsizetype>(std::min<qint64>(n, 1 << 30))));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
  qint64 n = 0;
  if (!readLength(ctx, argv[1], n)) return;
  resultText(ctx, stringOf(argv[0]).right(static_cast<qsizetype>(std::min<qint64>(n, 1 << 30))));
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) return sqlite3_result_null(ctx);
  // `len` stays -1 when there is no third argument, which QString::mid reads as "to the end".
  qint64 start = 0, len = -1;
  if (!readLength(ctx, argv[1], start)) return;
  // readLength accepts 0, but positions start at 1, so 0 is rejected here.
  if (start < 1) return resultError(ctx, QStringLiteral("Argomento non valido: '%1'").arg(stringOf(argv[1])));
  if (argc > 2 && !readLength(ctx, argv[2], len)) return;
  const QString s = stringOf(argv[0]);
  // A start past the end gives empty text: Mid("abc", 5, 1) is "", while Mid("abc", 2) is "bc".
  if (start > s.size()) return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
  resultText(ctx, s.mid(static_cast<qsizetype>(start - 1),
                        len < 0 ? -1 : static_cast<qsizetype>(std::min<qint64>(len, 1 << 30))));
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (isNull(argv[0])) return sqlite3_result_null(ctx);
  // Counts QString units, that is UTF-16 code units: a character outside the basic plane counts 2.
  sqlite3_result_int64(ctx, stringOf(argv[0]).size());
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (isNull(argv[0])) return sqlite3_result_null(ctx);
  resultText(ctx, stringOf(argv[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv) {
  if (isNull(argv[0])) return sqlite3_result_null(ctx);
  resultText(ctx, stringOf(argv[0]).toLower());
}

int collateNoCaseIt(void *, int aBytes, const void *a, int bBytes, const void *b) {
  // Compares the raw UTF-8 bytes the engine passes, with their lengths, through compareText; the
  // first argument is unused.
  return compareText(static_cast<const char *>(a), aBytes, static_cast<const char *>(b), bBytes);
}

struct CachedPattern {
  // The escape is kept next to the compiled pattern, so a call with another escape compiles again
  // instead of reusing it.
  QChar escape;
  Jet::detail::LikePattern pattern;
};

// like(pattern, text[, escape]): what "text LIKE pattern" calls.
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  // NULL in the text, the pattern or the escape gives NULL.
  if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) return sqlite3_result_null(ctx);
  QChar escape;
  if (argc > 2) {
    const QString e = textOf(argv[2]);
    if (e.size() != 1)
      return resultError(ctx, QStringLiteral("ESCAPE expression must be a single character"));
    escape = e[0];
  }
  // The pattern is usually the same for every row: compile it once per statement.
  auto *cached = static_cast<CachedPattern *>(sqlite3_get_auxdata(ctx, 0));
  if (!cached || cached->escape != escape) {
    auto fresh = std::make_unique<CachedPattern>();
    fresh->escape = escape;
    // A pattern that does not compile matches nothing: the answer is 0, and `fresh` frees itself
    // on return.
    if (!Jet::detail::compileLike(stringOf(argv[0]), escape, fresh->pattern))
      return sqlite3_result_int(ctx, 0);
    cached = fresh.release();
    // From here the engine owns the pattern and deletes it through the lambda.
    sqlite3_set_auxdata(ctx, 0, cached, [](void *p) { delete static_cast<CachedPattern *>(p); });
    // set_auxdata may have freed it already (out of memory); look it up again.
    cached = static_cast<CachedPattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!cached) return sqlite3_result_error_nomem(ctx);
  }
  // One key buffer per thread, reused across calls so that no row allocates a new one.
  thread_local std::vector<char32_t> keys;
  // The text is read through bytesOf, so a float compares in numberText's form.
  const QByteArray text = bytesOf(argv[1]);
  Jet::detail::keysOfUtf8(text.constData(), static_cast<int>(text.size()), keys);
  sqlite3_result_int(ctx, Jet::detail::matchLike(cached->pattern, keys) ? 1 : 0);
}

// ---- Storage canonicalisers ------------------------------------------------------------------

enum class Column { Date, Time, DateTime };

template <Column Kind>
void fnCanon(sqlite3_context *ctx, int, sqlite3_value **argv) {
  Moment m;
  const Read r = readMoment(argv[0], m);
  if (r == Read::Null) return sqlite3_result_null(ctx);
  // What cannot be read stays as written: nothing is lost.
  if (r == Read::Bad || sqlite3_value_type(argv[0]) == SQLITE_BLOB) return sqlite3_result_value(ctx, argv[0]);
  switch (Kind) {
    // Date and date-time columns hold one kind of value, as in Jet: midnight is stored as the
    // bare day, so a row stored at midnight equals DateSerial of its day and sorts before
    // the other times of that day.
    case Column::Date:
    case Column::DateTime:
      // Example: "2024-01-02 00:00:00" is stored as "2024-01-02". A Date column given a time other
      // than midnight keeps it, exactly as a DateTime column does.
      return resultText(ctx, m.secs == 0 ? dateText(m.date) : dateTimeText(m.date, m.secs));
    // Only the seconds are kept; the date part of the value is dropped.
    case Column::Time: return resultText(ctx, timeText(m.secs));
  }
}

void fnCanonBool(sqlite3_context *ctx, int, sqlite3_value **argv) {
  switch (sqlite3_value_type(argv[0])) {
    // NULL is stored as 0, False, and never as NULL; true values are -1, as Jet stores them.
    case SQLITE_NULL: return sqlite3_result_int(ctx, 0);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) != 0 ? -1 : 0);
    case SQLITE_TEXT: {
      const QString t = textOf(argv[0]).trimmed();
      double d = 0;
      if (parseNumber(t, d)) return sqlite3_result_int(ctx, d != 0 ? -1 : 0);
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, -1);
      if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 0);
      // Texts that are neither a number nor true or false are kept as written, as are blobs below.
      return sqlite3_result_value(ctx, argv[0]);
    }
    default: return sqlite3_result_value(ctx, argv[0]);
  }
}

// ---- Operator helpers ---------------------------------------------------------------------

// Jet's NOT on a bare operand: 0 -> -1, any other number -> 0; texts holding a number or
// True/False likewise; other texts and NULL -> NULL (selects nothing).
void fnNot(sqlite3_context *ctx, int, sqlite3_value **argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    // Numbers are read as doubles, so 0.0 and 0 are both false.
    case SQLITE_FLOAT: return sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) == 0 ? -1 : 0);
    case SQLITE_TEXT: {
      const QString t = textOf(argv[0]).trimmed();
      double d = 0;
      if (parseNumber(t, d)) return sqlite3_result_int(ctx, d == 0 ? -1 : 0);
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 0);
      if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, -1);
      return sqlite3_result_null(ctx);
    }
    // NULL and blobs both give NULL.
    default: return sqlite3_result_null(ctx);
  }
}

// Jet's &: texts joined, NULL read as empty; NULL only when every operand is NULL.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
  // Example: ('a', NULL, 1) gives "a1"; numbers join in their bytesOf form.
  QByteArray out;
  bool any = false;
  for (int i = 0; i < argc; ++i) {
    if (isNull(argv[i])) continue;
    any = true;
    out += bytesOf(argv[i]);
  }
  if (!any) return sqlite3_result_null(ctx);
  resultBytes(ctx, out);
}

void addNumbers(sqlite3_context *ctx, bool aInt, qint64 ai, double ad, bool bInt, qint64 bi, double bd) {
  qint64 sum = 0;
  // Two integers stay an integer unless the sum overflows: INT64_MAX + 1 falls back to a double
  // sum of about 9.22e18.
  if (aInt && bInt && !__builtin_add_overflow(ai, bi, &sum)) return sqlite3_result_int64(ctx, sum);
  sqlite3_result_double(ctx, (aInt ? static_cast<double>(ai) : ad) + (bInt ? static_cast<double>(bi) : bd));
}

// Jet's +: numbers add, two texts join, NULL wins. A number and a text: the text's number
// when it holds one, a date moved by that many days when it holds a date, else the two
// joined (where Jet would fail with a type mismatch).
void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv) {
  sqlite3_value *a = argv[0], *b = argv[1];
  if (isNull(a) || isNull(b)) return sqlite3_result_null(ctx);
  // Two numbers add, and two non-numbers (texts or blobs) join. Otherwise exactly one side is a
  // number and the other is read as text below.
  const bool an = isNumeric(a), bn = isNumeric(b);
  if (an && bn)
    return addNumbers(ctx, sqlite3_value_type(a) == SQLITE_INTEGER, sqlite3_value_int64(a),
                      sqlite3_value_double(a), sqlite3_value_type(b) == SQLITE_INTEGER,
                      sqlite3_value_int64(b), sqlite3_value_double(b));
  if (!an && !bn) return resultBytes(ctx, bytesOf(a) + bytesOf(b));
  sqlite3_value *num = an ? a : b;
  sqlite3_value *txt = an ? b : a;
  const bool numInt = sqlite3_value_type(num) == SQLITE_INTEGER;
  const QString t = textOf(txt);
  qint64 ti = 0;
  double td = 0;
  // Integers are tried first, so "5" + 3 stays the integer 8, while "2.5" + 1 gives the double
  // 3.5.
  if (parseInteger(t, ti))
    return addNumbers(ctx, numInt, sqlite3_value_int64(num), sqlite3_value_double(num), true, ti, 0);
  if (parseNumber(t, td))
    return addNumbers(ctx, numInt, sqlite3_value_int64(num), sqlite3_value_double(num), false, 0, td);
  Moment m;
  if (parseDateTime(t, m.date, m.secs, &m.hasDate, &m.hasTime)) {
    const double days = sqlite3_value_double(num);
    // Days are bounded so that llround stays in range. Worked case "2024-01-31" + 1.5: secs =
    // 129600, whole = 1, date 2024-02-01, secs 43200. The fraction sets hasTime, so the answer is
    // the date at 12:00.
    if (std::fabs(days) < 4.0e6) {
      qint64 secs = m.secs + std::llround(days * 86400.0);
      const qint64 whole = floorDiv(secs, 86400);
      const QDate d = m.date.addDays(whole);
      secs -= whole * 86400;
      if (std::trunc(days) != days) m.hasTime = true;
      if (inRange(d)) return resultText(ctx, momentText(m, d, static_cast<int>(secs)));
    }
  }
  // Reached also by a date moved out of range, which is then joined as text.
  resultBytes(ctx, bytesOf(a) + bytesOf(b));
}

// ---- Registration -------------------------------------------------------------------------

using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Entry {
  // An `args` of -1 lets the engine pass any number of arguments; each other count is a separate
  // registration.
  const char *name;
  int args;
  Fn fn;
  bool deterministic = true;
};

// A name registered with a given argument count replaces the engine's own function of that name
// and count only, which is why date() with no arguments is Jet's and like with 2 or 3 arguments
// takes over the LIKE operator.
const Entry kFunctions[] = {
    {"date", 0, fnDate, false},  // Date() of Jet; date('now', ...) stays SQLite's
    {"now", 0, fnNow, false},
    {"time", 0, fnTime, false},
    {"dateserial", 3, fnDateSerial},
    {"timeserial", 3, fnTimeSerial},
    {"dateadd", 3, fnDateAdd},
    {"datediff", 3, fnDateDiff},
    {"datediff", 4, fnDateDiff},
    {"year", 1, fnDatePart<0>},
    {"month", 1, fnDatePart<1>},
    {"day", 1, fnDatePart<2>},
    {"hour", 1, fnDatePart<3>},
    {"minute", 1, fnDatePart<4>},
    {"second", 1, fnDatePart<5>},
    {"weekday", 1, fnWeekday},
    {"weekday", 2, fnWeekday},
    {"format", 1, fnFormat},
    {"format", 2, fnFormat},
    {"iif", 3, fnIIf},
    {"jet_isnull", 1, fnIsNull},  // IsNull: ISNULL is an SQLite keyword
    {"jet_left", 2, fnLeft},      // Left/Right: LEFT and RIGHT are join keywords
    {"jet_right", 2, fnRight},
    {"mid", 2, fnMid},
    {"mid", 3, fnMid},
    {"len", 1, fnLen},
    {"ucase", 1, fnUpper},
    {"lcase", 1, fnLower},
    {"upper", 1, fnUpper},
    {"lower", 1, fnLower},
    {"cstr", 1, fnCStr},
    {"cint", 1, fnCInteger<-32768, 32767>},
    {"clng", 1, fnCInteger<std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()>},
    {"cdbl", 1, fnCDbl},
    {"nz", 1, fnNz},
    {"nz", 2, fnNz},
    {"round", 1, fnRound},
    {"round", 2, fnRound},
    {"like", 2, fnLike},
    {"like", 3, fnLike},
    {"calv_canon_date", 1, fnCanon<Column::Date>},
    {"calv_canon_time", 1, fnCanon<Column::Time>},
    {"calv_canon_datetime", 1, fnCanon<Column::DateTime>},
    {"calv_canon_bool", 1, fnCanonBool},
    {"calv_not", 1, fnNot},
    {"calv_concat", -1, fnConcat},
    {"calv_add", 2, fnAdd},
};

}  // namespace

bool registerJetFunctions(sqlite3 *db) {
  // Stops at the first failure and answers false; functions registered before it stay registered
  // on `db`.
  if (!db) return false;
  for (const Entry &e : kFunctions) {
    // Every function is marked innocuous, so it stays usable from the schema and its views.
    // Deterministic ones can also be used in indexes and may be evaluated once for constant
    // arguments.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(db, e.name, e.args, flags, nullptr, e.fn, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
      return false;
  }
  // The collation goes last, so true means every function and the collation were registered.
  return sqlite3_create_collation_v2(db, "NOCASEIT", SQLITE_UTF8, nullptr, collateNoCaseIt, nullptr) ==
         SQLITE_OK;
}

}  // namespace DAL
