/*
 * Converts Jet values between text and native forms, compares and LIKE-matches text through folded
 * keys, and renders Jet date and number format patterns with Italian names and separators. Date
 * and time text is split into digit runs and separators, read as a date at the start with an
 * optional time, or as a time alone. Each text character becomes a comparison key: case-folded,
 * reduced to its base letter, with nonspacing marks skipped, through a table built once on first
 * use. A number pattern is split into up to three sections (positive, negative, zero), each read
 * once into a Section and then applied to each value.
 */
#include "jetvalues.h"

#include <QLocale>
#include <QVector>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace DAL::Jet {

// Day 0 of the OLE date scale, 30 December 1899: the origin for fromOleDate and toOleDate and the
// date given to time-only values.
QDate dayZero() { return QDate(1899, 12, 30); }

// ---- Dates and times ----------------------------------------------------------------------

namespace {

// A text split into runs of digits and single separators (blanks collapsed to one ' ').
struct Piece {
  // True for a run of digits, false for a separator piece.
  bool number;
  int value;   // digits' value (number pieces, at most 9 digits)
  int length;  // digits' count
  QChar sep;   // separator pieces
};

bool splitPieces(const QString &s, QVector<Piece> &out) {
  const int n = s.size();
  for (int i = 0; i < n;) {
    const QChar c = s[i];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      int v = 0, len = 0;
      while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
        // Digits past the ninth are counted but not added, so value cannot overflow int; isNum's
        // length limits reject such long runs wherever a field is expected.
        if (len < 9) v = v * 10 + (s[i].unicode() - '0');
        ++len;
        ++i;
      }
      out.push_back({true, v, len, QChar()});
    } else if (c.isSpace()) {
      while (i < n && s[i].isSpace()) ++i;
      // A whole run of whitespace becomes one ' ' piece, so a single blank and several blanks
      // split the same way.
      out.push_back({false, 0, 0, QLatin1Char(' ')});
    } else {
      out.push_back({false, 0, 0, c});
      ++i;
    }
  }
  // Empty text gives no pieces and so fails every parse.
  return !out.isEmpty();
}

// Bounds-checked test that piece i is a digit run whose length lies in [minLen, maxLen].
bool isNum(const QVector<Piece> &p, int i, int minLen, int maxLen) {
  return i < p.size() && p[i].number && p[i].length >= minLen && p[i].length <= maxLen;
}
bool isSep(const QVector<Piece> &p, int i, QChar c) { return i < p.size() && !p[i].number && p[i].sep == c; }

// One- and two-digit years pivot at 30: 5 -> 2005, 29 -> 2029, 30 -> 1930; three or more digits
// are taken as written.
int fullYear(const Piece &y) {
  if (y.length > 2) return y.value;
  return y.value < 30 ? 2000 + y.value : 1900 + y.value;
}

// Date at the start: YYYY-M-D, D/M/Y, D-M-YYYY, D.M.YYYY, YYYY/M/D. Sets `next` past it.
bool readDatePieces(const QVector<Piece> &p, QDate &date, int &next) {
  // The first five pieces must alternate number, separator, number, separator, number, and both
  // separators must match, so "2024-01/02" is refused.
  if (p.size() < 5 || !p[0].number || p[1].number || !p[2].number || p[3].number || !p[4].number)
    return false;
  const QChar sep = p[1].sep;
  if (p[3].sep != sep) return false;
  int y, m, d;
  // A four-digit first field with '-' or '/' is year-first; otherwise the text is day-first, where
  // '/' allows a two- or four-digit year and '-' or '.' need four digits: "3.4.2024" is 3 April
  // 2024, "3.4.24" fails.
  if (p[0].length == 4 && (sep == QLatin1Char('-') || sep == QLatin1Char('/')) && isNum(p, 2, 1, 2) &&
      isNum(p, 4, 1, 2)) {
    y = p[0].value, m = p[2].value, d = p[4].value;
  } else if (isNum(p, 0, 1, 2) && isNum(p, 2, 1, 2) &&
             ((sep == QLatin1Char('/') && (p[4].length == 2 || p[4].length == 4)) ||
              ((sep == QLatin1Char('-') || sep == QLatin1Char('.')) && p[4].length == 4))) {
    d = p[0].value, m = p[2].value, y = fullYear(p[4]);
  } else {
    return false;
  }
  const QDate r(y, m, d);
  // QDate rejects impossible days such as 31/02; years outside 100..9999 are refused as in
  // fromOleDate.
  if (!r.isValid() || y < 100 || y > 9999) return false;
  date = r;
  // A date always takes exactly five pieces, so any time starts at piece 5.
  next = 5;
  return true;
}

// Time from `i` to the end: H:MM, H:MM:SS, H:MM:SS.fff, H.MM.SS.
bool readTimePieces(const QVector<Piece> &p, int i, int &seconds) {
  // At least hour, separator and minute must be present, the hour and minute one or two digits
  // each.
  if (!isNum(p, i, 1, 2) || i + 2 >= p.size() || p[i + 1].number) return false;
  const QChar sep = p[i + 1].sep;
  if (sep != QLatin1Char(':') && sep != QLatin1Char('.')) return false;
  if (!isNum(p, i + 2, 1, 2)) return false;
  const int h = p[i].value, m = p[i + 2].value;
  int s = 0;
  int end = i + 3;
  // Seconds need the same separator as hour and minute; a fraction after ':' seconds is accepted
  // but not added to the result.
  if (isSep(p, end, sep) && isNum(p, end + 1, 1, 2)) {
    s = p[end + 1].value;
    end += 2;
    if (sep == QLatin1Char(':') && isSep(p, end, QLatin1Char('.')) && isNum(p, end + 1, 1, 9)) end += 2;
  } else if (sep == QLatin1Char('.')) {
    return false;  // "9.30" is a number, not a time
  }
  // The time must end the text, so trailing pieces fail; "10:30:15" gives 10*3600 + 30*60 + 15 =
  // 37815.
  if (end != p.size() || h > 23 || m > 59 || s > 59) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

// Zero-pads on the left to width; a value with more digits is kept whole.
QString pad(int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }

}  // namespace

// On any failure the outputs are left untouched; hasDate and hasTime may be null.
// "2024-03-05T08:00" gives 5 March 2024 and 28800 with both flags true; "8:00" gives dayZero() and
// 28800 with hasDate false.
bool parseDateTime(const QString &text, QDate &date, int &seconds, bool *hasDate, bool *hasTime) {
  QVector<Piece> p;
  if (!splitPieces(text.trimmed(), p)) return false;
  QDate d;
  int next = 0, secs = 0;
  bool withDate = false, withTime = false;
  if (readDatePieces(p, d, next)) {
    withDate = true;
    if (next < p.size()) {
      // Between date and time only one blank run or a bare 'T' is allowed; anything else after the
      // date fails the whole parse.
      if (!(isSep(p, next, QLatin1Char(' ')) || isSep(p, next, QLatin1Char('T')))) return false;
      if (!readTimePieces(p, next + 1, secs)) return false;
      withTime = true;
    }
  } else if (readTimePieces(p, 0, secs)) {
    d = dayZero();
    withTime = true;
  } else {
    return false;
  }
  date = d;
  seconds = secs;
  if (hasDate) *hasDate = withDate;
  if (hasTime) *hasTime = withTime;
  return true;
}

bool parseDateTime(const QString &text, QDateTime &out, bool *hasDate, bool *hasTime) {
  QDate d;
  int secs = 0;
  if (!parseDateTime(text, d, secs, hasDate, hasTime)) return false;
  // Goes through wallClock so a time skipped by a daylight-saving change still yields a valid
  // QDateTime.
  out = wallClock(d, QTime(0, 0).addSecs(secs));
  return true;
}

// Returns the plain local date-time when valid or when the inputs themselves are invalid; a local
// time that does not exist gets the UTC offset in force at the same time on the day before.
QDateTime wallClock(const QDate &date, const QTime &time) {
  QDateTime local(date, time);
  if (local.isValid() || !date.isValid() || !time.isValid()) return local;
  return QDateTime(date, time, Qt::OffsetFromUTC, QDateTime(date.addDays(-1), time).offsetFromUtc());
}

// The whole part counts days from dayZero() and the magnitude of the fraction is the time of day,
// so -1.25 is 29 December 1899 06:00; the 3e6-day bound keeps the day count within what addDays
// can take.
bool fromOleDate(double value, QDate &date, int &seconds) {
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return false;
  double whole = std::trunc(value);
  long long secs = std::llround(std::fabs(value - whole) * 86400.0);
  // Rounding to the nearest second can reach a full day (0.9999999 -> 86400 s); that is carried
  // into the whole part.
  if (secs >= 86400) {
    secs -= 86400;
    whole += 1;
  }
  const QDate d = dayZero().addDays(static_cast<qint64>(whole));
  if (!d.isValid() || d.year() < 100 || d.year() > 9999) return false;
  date = d;
  seconds = static_cast<int>(secs);
  return true;
}

// Before day zero the fraction is subtracted, the form fromOleDate reads back: 29 December 1899
// 06:00 -> -1 - 0.25 = -1.25.
double toOleDate(const QDate &date, int seconds) {
  const double days = static_cast<double>(dayZero().daysTo(date));
  const double frac = seconds / 86400.0;
  return days >= 0 ? days + frac : days - frac;
}

// Zero-padded YYYY-MM-DD.
QString dateText(const QDate &d) {
  return pad(d.year(), 4) + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2);
}

QString timeText(int seconds) {
  // Wraps any count into 0..86399 first, so -60 becomes 86340 and prints "23:59:00".
  seconds = ((seconds % 86400) + 86400) % 86400;
  return pad(seconds / 3600, 2) + QLatin1Char(':') + pad(seconds / 60 % 60, 2) + QLatin1Char(':') +
         pad(seconds % 60, 2);
}

// Milliseconds are dropped, not rounded.
QString timeText(const QTime &t) { return timeText(t.msecsSinceStartOfDay() / 1000); }

QString dateTimeText(const QDate &d, int seconds) {
  return dateText(d) + QLatin1Char(' ') + timeText(seconds);
}

QString dateTimeText(const QDateTime &dt) {
  return dateTimeText(dt.date(), dt.time().msecsSinceStartOfDay() / 1000);
}

// With both flags false, or both true, the full date and time text is written.
QString storageText(const QDate &d, int seconds, bool hasDate, bool hasTime) {
  if (hasDate && !hasTime) return dateText(d);
  if (hasTime && !hasDate) return timeText(seconds);
  return dateTimeText(d, seconds);
}

// ---- Numbers ------------------------------------------------------------------------------

bool parseNumber(const QString &text, double &out) {
  // Text over 64 characters is refused before any scan.
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 64) return false;
  QByteArray b = t.toLatin1();
  // A lone comma with no dot is read as the decimal point ("3,5" -> 3.5); other commas stay and
  // fail the shape check below.
  if (!b.contains('.') && b.count(',') == 1) b.replace(',', '.');
  const char *p = b.constData();
  const char *end = p + b.size();
  // from_chars does not take a leading '+', so it is skipped here.
  if (*p == '+') ++p;
  // Validate the shape: from_chars alone would take "inf", "nan" and hex forms.
  const char *q = p;
  if (q < end && *q == '-') ++q;
  int digits = 0;
  while (q < end && *q >= '0' && *q <= '9') ++q, ++digits;
  if (q < end && *q == '.') {
    ++q;
    while (q < end && *q >= '0' && *q <= '9') ++q, ++digits;
  }
  // At least one digit on either side of the point: ".5" and "5." pass, "." and "-" fail.
  if (digits == 0) return false;
  if (q < end && (*q == 'e' || *q == 'E')) {
    ++q;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    // An exponent marker needs at least one digit after its optional sign.
    if (q == end || *q < '0' || *q > '9') return false;
    while (q < end && *q >= '0' && *q <= '9') ++q;
  }
  if (q != end) return false;
  double v = 0;
  const auto r = std::from_chars(p, end, v);
  // An out-of-range value such as "1e999" sets an error code and fails.
  if (r.ec != std::errc() || r.ptr != end) return false;
  out = v;
  return true;
}

// Base-10 integer with an optional '+' or '-'; a point, a blank inside, or a value past the qint64
// range fails.
bool parseInteger(const QString &text, qint64 &out) {
  const QByteArray b = text.trimmed().toLatin1();
  const char *p = b.constData();
  const char *end = p + b.size();
  if (p < end && *p == '+') ++p;
  if (p == end || b.size() > 20) return false;
  long long v = 0;
  const auto r = std::from_chars(p, end, v);
  if (r.ec != std::errc() || r.ptr != end) return false;
  out = v;
  return true;
}

// Integral values below 1e15 print without point or exponent; others use the shortest text that
// reads back as the same double, e.g. 0.1 -> "0.1". Both zeros print as "0".
QString numberText(double v) {
  if (v == 0) return QStringLiteral("0");
  if (std::trunc(v) == v && std::fabs(v) < 1e15) return QString::number(static_cast<qint64>(v));
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

// Rounds to `digits` places after the point, ties to even, working on the shortest decimal text of
// v: 2.675 -> 2.68 at two places though its binary value lies below 2.675, and 0.125 -> 0.12.
double roundDecimal(double v, int digits) {
  if (!std::isfinite(v) || v == 0) return v;
  // The shortest decimal that reads back as v: d.ddd e X. Round that text, not the binary.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char *p = buf;
  const char *end = r.ptr;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string mantissa;
  while (p < end && *p != 'e') {
    if (*p != '.') mantissa += *p;
    ++p;
  }
  int exponent = 0;
  // to_chars writes the exponent with a sign; '+' is skipped because from_chars refuses it.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  // Digits kept: those down to the 10^-digits place.
  const long keep = static_cast<long>(exponent) + 1 + digits;
  // Already has no digits past the requested place, so v is returned as is.
  if (keep >= static_cast<long>(mantissa.size())) return v;
  // The value lies below the last digit of the next place, so it rounds to a signed zero: 0.0004
  // at two places -> 0.
  if (keep < 0) return negative ? -0.0 : 0.0;
  std::string kept = mantissa.substr(0, static_cast<size_t>(keep));
  const char first = mantissa[static_cast<size_t>(keep)];
  bool up;
  if (first != '5') {
    up = first > '5';
  } else {
    const bool more = mantissa.find_first_not_of('0', static_cast<size_t>(keep) + 1) != std::string::npos;
    // With no kept digit the preceding digit counts as 0, even, so an exact half rounds down:
    // 0.005 at two places -> 0.
    const int last = kept.empty() ? 0 : kept.back() - '0';
    up = more || (last % 2 == 1);
  }
  if (up) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[static_cast<size_t>(i)];
  }
  if (kept.empty()) return negative ? -0.0 : 0.0;
  // The kept digits form an integer scaled by 10^(exponent - keep + 1), e.g. "268" with exponent 0
  // and keep 3 gives 268e-2.
  std::string text = (negative ? "-" : "") + kept + "e" + std::to_string(exponent - keep + 1);
  double out = 0;
  std::from_chars(text.data(), text.data() + text.size(), out);
  return out;
}

// ---- Text ---------------------------------------------------------------------------------

namespace {

// Code points from here up use case folding alone, without the table.
constexpr char32_t kTableSize = 0x3000;

// Table of keys for code points below kTableSize: nonspacing marks map to 0, others are
// case-folded, reduced to the first character of their canonical decomposition, and folded again,
// so 'É' -> 'é' -> 'e'.
struct FoldTable {
  std::vector<char32_t> map;  // 0 = a combining mark, skipped
  FoldTable() : map(kTableSize) {
    for (char32_t cp = 0; cp < kTableSize; ++cp) {
      if (QChar::category(cp) == QChar::Mark_NonSpacing) {
        map[cp] = 0;
        continue;
      }
      char32_t c = QChar::toCaseFolded(cp);
      // Follows chained canonical decompositions at most four steps.
      for (int guard = 0; guard < 4; ++guard) {
        if (QChar::decompositionTag(c) != QChar::Canonical) break;
        const QString dec = QChar::decomposition(c);
        if (dec.isEmpty()) break;
        // Only the base character is kept; the marks that follow it in the decomposition are
        // dropped.
        c = dec.at(0).unicode();
      }
      map[cp] = QChar::toCaseFolded(c);
    }
    // Letters with a stroke have no decomposition; they read as their base letter.
    const char32_t extra[][2] = {{0xF8, 'o'},  {0xD8, 'o'},  {0x111, 'd'}, {0x110, 'd'}, {0x142, 'l'},
                                 {0x141, 'l'}, {0x127, 'h'}, {0x126, 'h'}, {0x131, 'i'}};
    for (const auto &e : extra) map[e[0]] = e[1];
  }
};

const FoldTable &foldTable() {
  // Built on first call; C++ runs the initialisation of a function-local static exactly once, even
  // across threads.
  static const FoldTable table;
  return table;
}

}  // namespace

namespace detail {

// A key of 0 marks a character that comparisons skip.
char32_t foldKey(char32_t cp) {
  if (cp < kTableSize) return foldTable().map[cp];
  return QChar::toCaseFolded(cp);
}

namespace {
// ASCII keys, precomputed so the common case costs one lookup.
constexpr std::array<char32_t, 128> kAscii = [] {
  std::array<char32_t, 128> keys{};
  // Lowercases only A-Z; other ASCII keeps its own code. Both key readers use this table for code
  // units below 0x80 instead of foldKey.
  for (int i = 0; i < 128; ++i) keys[i] = (i >= 'A' && i <= 'Z') ? char32_t(i + 32) : char32_t(i);
  return keys;
}();

// The lead byte fixes how many continuation bytes follow; decoding stops early at the end or at a
// non-continuation byte and returns the partial value, so malformed text still advances at least
// one byte.
inline char32_t decodeUtf8(const unsigned char *&p, const unsigned char *end) {
  const unsigned c = *p++;
  int extra;
  char32_t cp;
  if (c < 0xC0) return c;  // stray continuation byte: taken as is
  if (c < 0xE0)
    extra = 1, cp = c & 0x1F;
  else if (c < 0xF0)
    extra = 2, cp = c & 0x0F;
  else
    extra = 3, cp = c & 0x07;
  while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
  return cp;
}
}  // namespace

// Next comparison key of a UTF-8 text, or -1 at its end.
long nextKeyUtf8(const unsigned char *&p, const unsigned char *end) {
  // Skips characters whose key is 0, so the caller gets the next real key; -1 cannot collide with
  // a key because long holds every char32_t.
  while (p < end) {
    if (*p < 0x80) return static_cast<long>(kAscii[*p++]);
    const char32_t k = foldKey(decodeUtf8(p, end));
    if (k != 0) return static_cast<long>(k);
  }
  return -1;
}

// Same contract as nextKeyUtf8 for UTF-16; a surrogate pair becomes one code point, and a lone
// surrogate is keyed as its own unit.
long nextKeyUtf16(const QChar *&p, const QChar *end) {
  while (p < end) {
    char32_t cp = p->unicode();
    ++p;
    if (cp < 0x80) return static_cast<long>(kAscii[cp]);
    if (QChar::isHighSurrogate(cp) && p < end && p->isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(static_cast<char16_t>(cp), p->unicode());
      ++p;
    }
    const char32_t k = foldKey(cp);
    if (k != 0) return static_cast<long>(k);
  }
  return -1;
}

// Replaces out with the keys of the whole string; "Café", "cafe" and "cafe" with a combining
// accent all give the same four keys.
void keysOf(const QString &s, std::vector<char32_t> &out) {
  out.clear();
  const QChar *p = s.constData();
  const QChar *end = p + s.size();
  for (long k; (k = nextKeyUtf16(p, end)) >= 0;) out.push_back(static_cast<char32_t>(k));
}

// UTF-8 form of keysOf, reading exactly `bytes` bytes.
void keysOfUtf8(const char *s, int bytes, std::vector<char32_t> &out) {
  out.clear();
  const auto *p = reinterpret_cast<const unsigned char *>(s);
  const auto *end = p + bytes;
  for (long k; (k = nextKeyUtf8(p, end)) >= 0;) out.push_back(static_cast<char32_t>(k));
}

// Compiles to a list of folded keys for literal characters, kAnyRun for '%' and kAnyOne for '_'; a
// null escape turns escaping off, and an escape ending the pattern makes compilation fail.
bool compileLike(const QString &pattern, QChar escape, LikePattern &out) {
  out.items.clear();
  const QChar *p = pattern.constData();
  const QChar *end = p + pattern.size();
  while (p < end) {
    const QChar c = *p;
    if (!escape.isNull() && c == escape) {
      ++p;
      if (p == end) return false;
      const QChar *q = p;
      // The escaped character is literal: its key, even when it is % or _.
      const long k = nextKeyUtf16(q, q + (q->isHighSurrogate() && q + 1 < end ? 2 : 1));
      if (k >= 0) out.items.push_back(static_cast<qint64>(k));
      p = q;
      continue;
    }
    if (c == QLatin1Char('%')) {
      // Consecutive '%' collapse into one item, so "a%%b" matches like "a%b".
      if (out.items.empty() || out.items.back() != LikePattern::kAnyRun)
        out.items.push_back(LikePattern::kAnyRun);
      ++p;
    } else if (c == QLatin1Char('_')) {
      out.items.push_back(LikePattern::kAnyOne);
      ++p;
    } else {
      const QChar *q = p;
      const long k = nextKeyUtf16(q, q + (q->isHighSurrogate() && q + 1 < end ? 2 : 1));
      if (k >= 0) out.items.push_back(static_cast<qint64>(k));
      p = q;
    }
  }
  return true;
}

// Greedy scan that remembers the last '%'; on a mismatch it backtracks so that '%' covers one more
// text key. "a%c" on "abc": 'a' matches, '%' is recorded, 'c' fails on 'b', '%' takes 'b', then
// 'c' matches.
bool matchLike(const LikePattern &pat, const std::vector<char32_t> &text) {
  const auto &pi = pat.items;
  size_t t = 0, i = 0;
  size_t starI = SIZE_MAX, starT = 0;
  while (t < text.size()) {
    // '_' takes exactly one key, i.e. one character once marks have been skipped.
    if (i < pi.size() && (pi[i] == LikePattern::kAnyOne || pi[i] == static_cast<qint64>(text[t]))) {
      ++i, ++t;
    } else if (i < pi.size() && pi[i] == LikePattern::kAnyRun) {
      starI = i++;
      starT = t;
    } else if (starI != SIZE_MAX) {
      i = starI + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (i < pi.size() && pi[i] == LikePattern::kAnyRun) ++i;
  return i == pi.size();
}

}  // namespace detail

// Orders two UTF-8 texts key by key; a text that ends first sorts lower because -1 is below every
// key. Returns -1, 0 or 1.
int compareText(const char *a, int aBytes, const char *b, int bBytes) {
  const auto *pa = reinterpret_cast<const unsigned char *>(a);
  const auto *pb = reinterpret_cast<const unsigned char *>(b);
  const auto *ea = pa + aBytes;
  const auto *eb = pb + bBytes;
  while (true) {
    const long ka = detail::nextKeyUtf8(pa, ea);
    const long kb = detail::nextKeyUtf8(pb, eb);
    if (ka != kb) return ka < kb ? -1 : 1;
    // Both keys are -1: the texts ended together with every key equal.
    if (ka < 0) return 0;
  }
}

// UTF-16 counterpart, built on the same keys, so it orders text the same way as the UTF-8 version.
int compareText(const QString &a, const QString &b) {
  const QChar *pa = a.constData();
  const QChar *pb = b.constData();
  const QChar *ea = pa + a.size();
  const QChar *eb = pb + b.size();
  while (true) {
    const long ka = detail::nextKeyUtf16(pa, ea);
    const long kb = detail::nextKeyUtf16(pb, eb);
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka < 0) return 0;
  }
}

// Text made of the keys themselves: two strings fold to equal text exactly when compareText
// returns 0 for them.
QString foldText(const QString &s) {
  std::vector<char32_t> keys;
  detail::keysOf(s, keys);
  return QString::fromUcs4(keys.data(), static_cast<qsizetype>(keys.size()));
}

// A pattern that fails to compile matches nothing.
bool likeMatch(const QString &pattern, const QString &text, QChar escape) {
  detail::LikePattern pat;
  if (!detail::compileLike(pattern, escape, pat)) return false;
  std::vector<char32_t> keys;
  detail::keysOf(text, keys);
  return detail::matchLike(pat, keys);
}

// ---- Format -------------------------------------------------------------------------------

namespace {

// Source of the day and month names used by formatDateTime.
const QLocale &italian() {
  static const QLocale l(QLocale::Italian, QLocale::Italy);
  return l;
}

// Named formats are matched trimmed and case-insensitively; any other pattern is returned
// unchanged.
QString namedDatePattern(const QString &pattern, const QDate &date, int seconds) {
  const QString n = pattern.trimmed().toLower();
  if (n == QLatin1String("general date")) {
    // As Jet shows a date: no time at midnight, no date on day zero.
    const bool showDate = date != dayZero();
    const bool showTime = seconds != 0;
    if (showDate && showTime) return QStringLiteral("dd/mm/yyyy hh:nn:ss");
    if (showDate) return QStringLiteral("dd/mm/yyyy");
    // Also chosen at day zero midnight, which therefore prints "00:00:00".
    return QStringLiteral("hh:nn:ss");
  }
  if (n == QLatin1String("long date")) return QStringLiteral("dddd d mmmm yyyy");
  if (n == QLatin1String("medium date")) return QStringLiteral("dd-mmm-yy");
  if (n == QLatin1String("short date")) return QStringLiteral("dd/mm/yyyy");
  if (n == QLatin1String("long time")) return QStringLiteral("hh:nn:ss");
  if (n == QLatin1String("medium time")) return QStringLiteral("hh:nn AM/PM");
  if (n == QLatin1String("short time")) return QStringLiteral("hh:nn");
  return pattern;
}

// A date-pattern token: a letter with the length of its run, or a literal text.
struct DateTok {
  QChar letter;  // d m y h n s w q; 'a' for AM/PM, 'p' for A/P; null for a literal
  int count = 0;
  QString literal;
  bool upper = true;  // AM/PM letter case
};

}  // namespace

// Tokenises the pattern: quoted text and backslash-escaped characters become literals, AM/PM and
// A/P set a 12-hour clock, runs of d m y h n s w q become counted tokens, anything else is
// literal. Then m tokens next to hours or seconds are turned into minutes, and each token is
// rendered.
QString formatDateTime(const QDate &date, int seconds, const QString &pattern) {
  const QString pat = namedDatePattern(pattern, date, seconds);
  QVector<DateTok> toks;
  // Appends to the previous token when it is a literal, so literal text between fields forms a
  // single token.
  auto literal = [&toks](const QString &s) {
    if (!toks.isEmpty() && toks.back().letter.isNull())
      toks.back().literal += s;
    else
      toks.push_back({QChar(), 0, s, true});
  };
  bool twelveHour = false;
  for (int i = 0; i < pat.size();) {
    const QChar c = pat[i];
    const QChar lc = c.toLower();
    if (c == QLatin1Char('"')) {
      // An unclosed quote runs to the end of the pattern.
      const int close = pat.indexOf(QLatin1Char('"'), i + 1);
      const int stop = close < 0 ? pat.size() : close;
      literal(pat.mid(i + 1, stop - i - 1));
      i = stop + 1;
    } else if (c == QLatin1Char('\\')) {
      if (i + 1 < pat.size()) literal(QString(pat[i + 1]));
      i += 2;
    } else if (pat.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
      // The case of the first letter sets the output case: "am/pm" prints "am" or "pm".
      toks.push_back({QLatin1Char('a'), 1, QString(), c.isUpper()});
      twelveHour = true;
      i += 5;
    } else if (pat.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
      toks.push_back({QLatin1Char('p'), 1, QString(), c.isUpper()});
      twelveHour = true;
      i += 3;
    } else if (QStringLiteral("dmyhnswq").contains(lc)) {
      int n = 0;
      while (i < pat.size() && pat[i].toLower() == lc) ++n, ++i;
      toks.push_back({lc, n, QString(), true});
    } else {
      literal(QString(c));
      ++i;
    }
  }
  // m after h/hh, or before s/ss, stands for minutes.
  for (int i = 0; i < toks.size(); ++i) {
    // mmm and longer always mean month names.
    if (toks[i].letter != QLatin1Char('m') || toks[i].count > 2) continue;
    int prev = i - 1, next = i + 1;
    while (prev >= 0 && toks[prev].letter.isNull()) --prev;
    while (next < toks.size() && toks[next].letter.isNull()) ++next;
    // Looks only at the nearest non-literal token on each side: in "hh:mm" m is minutes, in
    // "mm/dd" it stays the month.
    if ((prev >= 0 && toks[prev].letter == QLatin1Char('h')) ||
        (next < toks.size() && toks[next].letter == QLatin1Char('s')))
      toks[i].letter = QLatin1Char('n');
  }
  const QLocale &it = italian();
  const int h = seconds / 3600, mi = seconds / 60 % 60, s = seconds % 60;
  // Qt numbers Monday 1 to Sunday 7; this gives Sunday 1, Monday 2, ... Saturday 7.
  const int sundayBased = date.dayOfWeek() % 7 + 1;  // Sunday = 1
  QString out;
  for (const DateTok &t : toks) {
    const int n = t.count;
    switch (t.letter.unicode()) {
      case 0: out += t.literal; break;
      case 'd':
        if (n == 1)
          out += QString::number(date.day());
        else if (n == 2)
          out += pad(date.day(), 2);
        else if (n == 3)
          out += it.dayName(date.dayOfWeek(), QLocale::ShortFormat);
        else if (n == 4)
          out += it.dayName(date.dayOfWeek(), QLocale::LongFormat);
        else
          out += pad(date.day(), 2) + QLatin1Char('/') + pad(date.month(), 2) + QLatin1Char('/') +
                 pad(date.year(), 4);
        break;
      case 'm':
        if (n == 1)
          out += QString::number(date.month());
        else if (n == 2)
          out += pad(date.month(), 2);
        else if (n == 3)
          out += it.monthName(date.month(), QLocale::ShortFormat);
        else
          out += it.monthName(date.month(), QLocale::LongFormat);
        break;
      case 'y':
        // A single y prints the day of the year; yyy and longer print the four-digit year.
        if (n == 1)
          out += QString::number(date.dayOfYear());
        else if (n == 2)
          out += pad(date.year() % 100, 2);
        else
          out += pad(date.year(), 4);
        break;
      case 'q': out += QString::number((date.month() - 1) / 3 + 1); break;
      case 'w':
        if (n == 1) {
          out += QString::number(sundayBased);
        } else {
          // Weeks start on Sunday and week 1 holds 1 January: with 1 January a Wednesday (offset
          // 3), Sunday 5 January gives (4 + 3) / 7 + 1 = 2.
          const QDate jan1(date.year(), 1, 1);
          const int jan1Sunday = jan1.dayOfWeek() % 7;  // 0 = Sunday
          out += QString::number((date.dayOfYear() - 1 + jan1Sunday) / 7 + 1);
        }
        break;
      case 'h': {
        int hh = h;
        // In 12-hour mode 0 and 12 both show as 12, and 13 shows as 1.
        if (twelveHour) hh = h % 12 == 0 ? 12 : h % 12;
        out += n >= 2 ? pad(hh, 2) : QString::number(hh);
        break;
      }
      case 'n': out += n >= 2 ? pad(mi, 2) : QString::number(mi); break;
      case 's': out += n >= 2 ? pad(s, 2) : QString::number(s); break;
      case 'a': {
        // Hours 0-11 are AM.
        const QString ampm = h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        out += t.upper ? ampm : ampm.toLower();
        break;
      }
      case 'p': {
        const QString ap = h < 12 ? QStringLiteral("A") : QStringLiteral("P");
        out += t.upper ? ap : ap.toLower();
        break;
      }
      default: break;
    }
  }
  return out;
}

namespace {

// Named number formats are mapped trimmed and case-insensitively; others come back unchanged.
QString namedNumberPattern(const QString &pattern) {
  const QString n = pattern.trimmed().toLower();
  if (n == QLatin1String("fixed")) return QStringLiteral("0.00");
  if (n == QLatin1String("standard")) return QStringLiteral("#,##0.00");
  if (n == QLatin1String("percent")) return QStringLiteral("0.00%");
  return pattern;
}

// Splits on ';' outside quotes; quotes and escapes stay in the section text for
// NumberFormat::read. The result always has at least one section.
QStringList numberSections(const QString &pattern) {
  QStringList out;
  QString cur;
  bool quoted = false;
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('"')) quoted = !quoted;
    // The escape and its character are copied together, so "\;" does not split.
    if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
      cur += c;
      cur += pattern[++i];
      continue;
    }
    if (c == QLatin1Char(';') && !quoted) {
      out << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  out << cur;
  return out;
}

}  // namespace

// True for the named number formats or for any '0' or '#' outside quotes and not escaped.
bool isNumberPattern(const QString &pattern) {
  const QString n = pattern.trimmed().toLower();
  if (n == QLatin1String("general number") || n == QLatin1String("fixed") || n == QLatin1String("standard") ||
      n == QLatin1String("percent"))
    return true;
  bool quoted = false;
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == QLatin1Char('"'))
      quoted = !quoted;
    else if (c == QLatin1Char('\\'))
      ++i;
    else if (!quoted && (c == QLatin1Char('0') || c == QLatin1Char('#')))
      return true;
  }
  return false;
}

// Reads one section: '0' before the point counts intZeros, each place after it counts decPlaces
// with decZeros set to the last '0', so "0.0#" has decPlaces 2, decZeros 1. A comma after a place
// and before the point turns on grouping; literal text before the first place goes to prefix,
// after it to suffix.
NumberFormat::Section NumberFormat::read(const QString &sec) {
  Section out;
  // An empty section is not present, so apply falls back to the positive section.
  out.present = !sec.isEmpty();
  bool afterPoint = false;
  for (int i = 0; i < sec.size(); ++i) {
    const QChar c = sec[i];
    QString lit;
    if (c == QLatin1Char('"')) {
      const int close = sec.indexOf(QLatin1Char('"'), i + 1);
      const int stop = close < 0 ? sec.size() : close;
      lit = sec.mid(i + 1, stop - i - 1);
      i = stop;
    } else if (c == QLatin1Char('\\')) {
      if (i + 1 < sec.size()) lit = QString(sec[++i]);
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      out.seenPlace = true;
      if (afterPoint) {
        ++out.decPlaces;
        if (c == QLatin1Char('0')) out.decZeros = out.decPlaces;
      } else if (c == QLatin1Char('0')) {
        ++out.intZeros;
      }
      continue;
    } else if (c == QLatin1Char('.') && !afterPoint) {
      afterPoint = true;
      out.seenPlace = true;
      continue;
    } else if (c == QLatin1Char(',') && out.seenPlace && !afterPoint) {
      out.grouping = true;
      continue;
    } else {
      // '%' scales the value by 100 in apply and is also printed where it stands.
      if (c == QLatin1Char('%')) out.percent = true;
      lit = QString(c);
    }
    (out.seenPlace ? out.suffix : out.prefix) += lit;
  }
  return out;
}

QString NumberFormat::Section::apply(double v) const {
  // With no digit place the section prints only its literal text.
  if (!seenPlace) return prefix + suffix;
  // The sign is dropped here; NumberFormat::apply decides whether a '-' is shown.
  const double x = roundDecimal(std::fabs(v) * (percent ? 100.0 : 1.0), decPlaces);
  // The digits of x, decPlaces of them after the point. Below 10^15 the scaled value is the
  // whole number of those digits exactly: a column of amounts is written without the general
  // conversion.
  std::string whole, frac;
  double scale = 1;
  for (int i = 0; i < decPlaces; ++i) scale *= 10;
  // Writes the integer x * 10^decPlaces digit by digit, at least decPlaces + 1 digits so the whole
  // part has at least "0": 0.05 at two places gives 5 -> "005" -> whole "0", frac "05".
  if (decPlaces <= 15 && x * scale < 1e15) {
    long long n = std::llround(x * scale);
    char buf[40];
    int len = 0;
    do {
      buf[len++] = char('0' + n % 10);
      n /= 10;
    } while (n > 0 || len <= decPlaces);
    std::reverse(buf, buf + len);
    whole.assign(buf, size_t(len - decPlaces));
    frac.assign(buf + len - decPlaces, size_t(decPlaces));
  } else {
    const std::string digits = QString::number(x, 'f', decPlaces).toStdString();
    const size_t dot = digits.find('.');
    whole = digits.substr(0, dot);
    if (dot != std::string::npos) frac = digits.substr(dot + 1);
  }
  while (int(frac.size()) > decZeros && frac.back() == '0') frac.pop_back();
  // With no '0' before the point a lone zero is dropped: "#.00" on 0.5 gives ",50".
  if (whole == "0" && intZeros == 0) whole.clear();
  if (int(whole.size()) < intZeros) whole.insert(0, size_t(intZeros) - whole.size(), '0');
  QString out;
  out.reserve(prefix.size() + qsizetype(whole.size() + whole.size() / 3 + frac.size() + 1) + suffix.size());
  out += prefix;
  for (size_t i = 0; i < whole.size(); ++i) {
    // Italian separators: '.' between groups of three from the right and ',' before the fraction,
    // so "#,##0.00" on 1234567.5 gives "1.234.567,50".
    if (grouping && i > 0 && (whole.size() - i) % 3 == 0) out += QLatin1Char('.');
    out += QLatin1Char(whole[i]);
  }
  if (!frac.empty()) {
    out += QLatin1Char(',');
    out += QLatin1String(frac.data(), qsizetype(frac.size()));
  }
  out += suffix;
  return out;
}

NumberFormat::NumberFormat(const QString &pattern) {
  // An empty pattern or "General Number" (trimmed, any case) prints numbers in general form.
  general_ = pattern.isEmpty() ||
             pattern.trimmed().compare(QLatin1String("general number"), Qt::CaseInsensitive) == 0;
  if (general_) return;
  const QStringList secs = numberSections(namedNumberPattern(pattern));
  // At most three sections are read; further ones are ignored.
  for (int i = 0; i < 3 && i < secs.size(); ++i) sections_[i] = read(secs[i]);
}

QString NumberFormat::apply(double v) const {
  // General form is numberText with ',' as the decimal mark: 3.5 -> "3,5".
  if (general_) return numberText(v).replace(QLatin1Char('.'), QLatin1Char(','));
  // A present zero or negative section replaces the positive one; the negative section gets no '-'
  // added, only its own literals.
  if (v == 0 && sections_[2].present) return sections_[2].apply(0);
  if (v < 0 && sections_[1].present) return sections_[1].apply(v);
  const QString text = sections_[0].apply(v);
  // A negative value shown with the positive section keeps its sign, unless it rounds to 0.
  const bool nonZero = std::any_of(text.begin(), text.end(),
                                   [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
  // -0.004 with "0.00" prints "0,00" with no sign.
  if (v < 0 && nonZero) return QLatin1Char('-') + text;
  return text;
}

// Parses the pattern on each call; a NumberFormat built once can apply the same pattern to many
// values.
QString formatNumber(double v, const QString &pattern) { return NumberFormat(pattern).apply(v); }

}  // namespace DAL::Jet
