#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// Values as the program's SQL dialect (Jet) sees them, read from and written to the forms
// the database stores:
//   date 'YYYY-MM-DD', date-time 'YYYY-MM-DD HH:MM:SS' ('YYYY-MM-DD' at midnight), time of day
//   'HH:MM:SS', yes/no -1/0.
// Jet's day zero is 30/12/1899: a bare time of day is that day at that time, and a number
// used as a date is an OLE date (whole days since day zero, the fraction being the time).
// Shared by the SQL functions registered on every connection and by the data layer.
namespace DAL::Jet {

QDate dayZero();  // 1899-12-30

// ---- Dates and times ----------------------------------------------------------------------

// Reads a date and/or a time of day written as text. Accepted, blanks around ignored:
//   YYYY-MM-DD                         YYYY-MM-DD HH:MM[:SS[.fff]]    YYYY-MM-DDTHH:MM[:SS[.fff]]
//   D/M/YYYY or D/M/YY (day first), optionally followed by a blank and a time as below
//   H:MM   H:MM:SS   H.MM.SS (the Italian short time with dots)
// Fractions of a second are dropped. Two-digit years: 00-29 are 2000-2029, 30-99 are 1930-1999.
// A bare time gets day zero as its date. hasDate / hasTime (optional) tell which parts the
// text held. Returns false, leaving the outputs untouched, when the text is none of these.
// The QDateTime is a wall-clock value (see wallClock).
bool parseDateTime(const QString &text, QDateTime &out, bool *hasDate = nullptr, bool *hasTime = nullptr);
// The same, without a QDateTime: date, and time of day in seconds after midnight.
bool parseDateTime(const QString &text, QDate &date, int &seconds, bool *hasDate = nullptr,
                   bool *hasTime = nullptr);

// A stored date and time of day as a local QDateTime whose date() and time() are exactly those
// given. In the hour skipped when the clocks go forward local time has no such reading
// (QDateTime(d, t) would be invalid): there it carries the offset of the day before instead.
QDateTime wallClock(const QDate &date, const QTime &time);

// OLE dates. fromOleDate: -1.25 is 29/12/1899 06:00 (the fraction is always the time of day);
// times are rounded to the second; false when out of the years 100-9999.
bool fromOleDate(double value, QDate &date, int &seconds);
double toOleDate(const QDate &date, int seconds);

// Storage texts.
QString dateText(const QDate &d);                   // 'YYYY-MM-DD'
QString timeText(int seconds);                      // 'HH:MM:SS' of the time of day
QString timeText(const QTime &t);                   // 'HH:MM:SS'
QString dateTimeText(const QDate &d, int seconds);  // 'YYYY-MM-DD HH:MM:SS'
QString dateTimeText(const QDateTime &dt);
// The storage text of a value whose parts are known: only a date -> date form, only a time
// -> time form, otherwise (both, or neither) the date-time form.
QString storageText(const QDate &d, int seconds, bool hasDate, bool hasTime);

// ---- Numbers ------------------------------------------------------------------------------

// Reads a plain number: optional sign, digits, a decimal point (or a single decimal comma
// when there is no point), optional exponent; blanks around ignored; no grouping.
bool parseNumber(const QString &text, double &out);
// Integer form only ("-12"), for values that must stay integers.
bool parseInteger(const QString &text, qint64 &out);
// Shortest text that reads back as v, with a decimal point ("2.5", "12", "0.1").
QString numberText(double v);
// Rounds to `digits` decimals with halves to even on the shortest decimal form of v, not on
// its binary approximation: 2.5 -> 2, 2.675 -> 2.68, 98.735 -> 98.74, 0.125 -> 0.12.
double roundDecimal(double v, int digits);

// ---- Text ---------------------------------------------------------------------------------

// The text order of the NOCASEIT collation: letter case and accents are both ignored
// ('Città' = 'CITTÀ' = 'citta'; combining marks are skipped), everything else compares by
// code point of the folded letter. Two texts are equal exactly when their folded forms are.
int compareText(const QString &a, const QString &b);
int compareText(const char *a, int aBytes, const char *b, int bBytes);  // UTF-8
// The folded form the comparison uses (lower case, accents removed): equal keys, equal texts.
QString foldText(const QString &s);
// LIKE with "%" (any run) and "_" (one character), ignoring case and accents as above.
// `escape` (when not null) makes the next pattern character literal.
bool likeMatch(const QString &pattern, const QString &text, QChar escape = QChar());

// ---- Format -------------------------------------------------------------------------------

// Jet's Format() for a date/time value: d dd ddd dddd, m mm mmm mmmm (minutes right after
// h/hh or before s/ss), yy yyyy, y (day of year), q, w, ww, h hh, n nn, s ss, AM/PM and A/P,
// "quoted" and \escaped literals; ':' and '/' are the time and date separators. Named
// formats: General Date (no time at midnight, no date on day zero), Long Date, Medium Date,
// Short Date, Long Time, Medium Time, Short Time. Italian day and month names.
// Example: "h:m" of 09:05 gives "9:5".
QString formatDateTime(const QDate &date, int seconds, const QString &pattern);
// Jet's Format() for a number: 0 and # digit places, '.' decimal place, ',' grouping,
// '%', literals, up to four ';' sections (positive;negative;zero;null); named formats
// General Number, Fixed, Standard, Percent. Italian separators in the result ("1.234,50").
QString formatNumber(double v, const QString &pattern);
// The same pattern read once, for a column of values: formats as formatNumber.
class NumberFormat {
 public:
  explicit NumberFormat(const QString &pattern);
  QString apply(double v) const;

 private:
  struct Section {
    bool present = false;  // an empty section stands for none
    QString prefix, suffix;
    int intZeros = 0, decZeros = 0, decPlaces = 0;
    bool seenPlace = false, grouping = false, percent = false;
    QString apply(double v) const;
  };
  static Section read(const QString &section);
  bool general_ = false;
  Section sections_[3];  // positive, negative, zero
};
// True when the pattern formats numbers (holds a 0 or # place, or is a named number format).
bool isNumberPattern(const QString &pattern);

// ---- For the SQL functions -----------------------------------------------------------------
//
// What DAL::registerJetFunctions puts on a connection (names case-insensitive; NULL in gives
// NULL out unless said otherwise; a date argument is any text parseDateTime reads or an OLE
// number; an unreadable date or number is an error "Tipo non corrispondente ..."):
//   Date() Now() Time()          the program clock (Clock), in storage form
//   DateSerial(y,m,d)            'YYYY-MM-DD', months and days rolling over
//   TimeSerial(h,m,s)            'HH:MM:SS', rolling over within the day
//   DateAdd(iv,n,d)              iv: yyyy q m y d w ww h n s; month ends clamp; the result in
//                                the input's form (date / time / date-time)
//   DateDiff(iv,d1,d2[,first])   boundaries crossed, Jet's way
//   Year Month Day Hour Minute Second Weekday(d[,first])   Weekday: Sunday = 1
//   Format(v[,pattern])          formatDateTime / formatNumber; text that is no date unchanged
//   IIf(c,a,b)                   c true when a non-zero number (or a text holding one, or True)
//   jet_isnull(x)                -1 / 0 (IsNull)
//   jet_left(s,n) jet_right(s,n) Mid(s,start[,len]) Len(s) UCase LCase (also upper, lower)
//   CStr(x)                      numbers with a decimal comma, texts unchanged
//   CInt CLng CDbl Nz(x[,alt])   halves to even; Nz of NULL without alt is ''
//   Round(x[,n])                 roundDecimal; an integer stays an integer
//   like(p,t[,esc])              likeMatch (LIKE and NOT LIKE)
//   collation NOCASEIT           compareText
//   calv_canon_date/time/datetime(x)   storage form for a column of that kind; NULL stays NULL,
//                                what cannot be read is returned unchanged; numbers are OLE dates;
//                                a date or date-time at midnight is stored as the bare day
//   calv_canon_bool(x)           NULL -> 0, non-zero numbers and numeric texts -> -1 or 0,
//                                'True'/'False' -> -1/0, other texts unchanged
//   calv_not(x)                  0 -> -1, other numbers -> 0, the same for texts holding a
//                                number or True/False, any other text -> NULL
//   calv_concat(a,b,...)         texts joined, NULL read as ''; NULL only when all are NULL
//   calv_add(a,b)                numbers add; two texts join; a number and a text: the text's
//                                number, or a date moved by that many days, else joined

namespace detail {
char32_t foldKey(char32_t cp);  // 0 for a combining mark (skipped)
// Next comparison key of a text, or -1 at its end; advances p.
long nextKeyUtf8(const unsigned char *&p, const unsigned char *end);
long nextKeyUtf16(const QChar *&p, const QChar *end);
void keysOf(const QString &s, std::vector<char32_t> &out);
void keysOfUtf8(const char *s, int bytes, std::vector<char32_t> &out);

// A LIKE pattern compiled to keys, with the two wildcards as negative items.
struct LikePattern {
  static constexpr qint64 kAnyRun = -1;  // %
  static constexpr qint64 kAnyOne = -2;  // _
  std::vector<qint64> items;
};
// False when the pattern ends with the escape character.
bool compileLike(const QString &pattern, QChar escape, LikePattern &out);
bool matchLike(const LikePattern &pattern, const std::vector<char32_t> &textKeys);
}  // namespace detail

}  // namespace DAL::Jet
