#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

// Turning values into pieces of SQL text, and database values into display text.
namespace DAL {

// A control's text cannot be written as the literal its tag asks for.
struct ValueError : std::runtime_error {
  explicit ValueError(const QString &message) : std::runtime_error(message.toStdString()), message(message) {}
  QString message;
};

// Variant kind codes accepted by NullToStr.
enum VarKind {
  vbInteger = 2,
  vbLong = 3,
  vbDouble = 5,
  vbDate = 7,
  vbString = 8,
  vbBoolean = 11,
  vbDecimal = 14
};

QString NormalizzaNome(const QString &s);
QString SqlEscape(const QString &s);
QString SqlString(const QString &s);
QString NullToStr(const QVariant &v, int kind);
QString SqlValue(const QVariant &v);
QString SqlDate(const QDate &d);
QString SqlDate(const QDateTime &d);
// The dates of a year (month 0) or of one of its months, as a range of the column: the same rows
// as Year(column)=y [AND Month(column)=m], found through the column's index instead of a function
// computed on every row.
QString SqlDateRange(const QString &column, int year, int month = 0);
QString SqlTime(const QString &s);  // throws ValueError when s is not a time of day
QString SqlTime(const QTime &t);    // '9:30': hour and minute, the seconds dropped
QString SqlDecimal(const QString &s);
QString SqlIdList(const QList<qint32> &ids);  // "3,7,12": for IN (...)
double OreDecimali(const QVariant &timeOfDay);
// OreDecimali over many rows with few distinct times of day (a month's or a year's reports):
// each time is converted once.
class OreDecimaliLette {
 public:
  double operator()(const QVariant &timeOfDay);

 private:
  QHash<int, double> perOra_;  // by milliseconds since midnight
};

// The rules typed text is read by; each refuses (false, out untouched) the empty text and any
// text not of its kind. The framework's typed input (binders/typedinput.h) reads boxes by them.

// A number the Italian way: the comma is the decimal separator, a point between groups of three
// digits groups thousands ("1.250" is 1250, "1.234,50", "1.250.000"); a point elsewhere is a
// decimal comma typed on the keypad ("85.5", "85.50"). Blanks around and a sign are allowed.
// Only for what a user types: values of the database and of statements have a decimal point and
// are read by the data layer's own rule.
bool parseNumber(const QString &text, double &out);
// A whole number from min to max: blanks around, an optional sign, digits only.
bool parseWhole(const QString &text, qint64 min, qint64 max, qint64 &out);
// A key: any number as parseNumber reads it, rounded to a 32-bit whole number (halves to even).
bool parseKey(const QString &text, qint32 &out);
// A date typed by a user or held as text: dd/MM/yyyy (also d/M/yy, with "." or "-") or yyyy-MM-dd,
// optional time.
bool parseDate(const QString &text, QDateTime &out);
// A time of day: H:MM, H:MM:SS, H.MM, or the time of a date-time text.
bool parseTime(const QString &text, QTime &out);
// A year as every "Anno" box reads it: one to four digits, blanks around, completed as DateSerial
// completes a year (0-29 -> 2000-2029, 30-99 -> 1930-1999, 100-9999 as typed); nullopt otherwise.
std::optional<int> parseAnno(const QString &text);

}  // namespace DAL
