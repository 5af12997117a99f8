#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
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
QString SqlTime(const QString &s);  // throws ValueError when s is not a time of day
QString SqlDecimal(const QString &s);
// The literal of a typed text by its data tag (Decimal, Key, Integer, DateTime, String or none);
// throws ValueError for a text the tag cannot take, gives "" for an unknown tag.
QString SqlValueTextBox(const QString &text, const QString &tag);
// The literals of one kind of typed text; throw ValueError for a text that is not of that kind.
QString keyLiteral(const QString &text);
QString integerLiteral(const QString &text);
QString decimalLiteral(const QString &text);
QString dateLiteral(const QString &text);
double OreDecimali(const QVariant &timeOfDay);

// Reads a number typed the Italian way ("1.234,5", "12,50") or with a decimal point ("12.5").
bool parseNumber(const QString &text, double &out);
// Reads a date typed by a user or held as text: dd/MM/yyyy (also d/M/yy) or yyyy-MM-dd, optional time.
bool parseDate(const QString &text, QDateTime &out);
// Reads a time of day: H:MM, H:MM:SS, H.MM, or the time of a date-time text.
bool parseTime(const QString &text, QTime &out);

}  // namespace DAL
