#include "money.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace Money {

double roundTo(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  // The shortest text that reads back as the same double is the decimal value meant.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  const bool neg = !s.empty() && s[0] == '-';
  if (neg) s.erase(0, 1);
  const auto dot = s.find('.');
  std::string intPart = dot == std::string::npos ? s : s.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  if (static_cast<int>(frac.size()) <= decimals) return value;
  std::string kept = intPart + frac.substr(0, decimals);
  const std::string rest = frac.substr(decimals);
  bool up;
  if (rest[0] > '5') {
    up = true;
  } else if (rest[0] < '5') {
    up = false;
  } else {
    const bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
    up = beyond || ((kept.back() - '0') % 2 == 1);
  }
  if (up) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9') kept[i--] = '0';
    if (i < 0)
      kept.insert(kept.begin(), '1');
    else
      ++kept[i];
  }
  std::string out = kept.substr(0, kept.size() - decimals);
  if (decimals > 0) out += '.' + kept.substr(kept.size() - decimals);
  double r = 0;
  std::from_chars(out.data(), out.data() + out.size(), r);
  return neg ? -r : r;
}

QString format(double value) {
  return QLocale(QLocale::Italian, QLocale::Italy).toString(round2(value), 'f', 2);
}

QString formatEuro(double value) { return QStringLiteral("€ ") + format(value); }

}  // namespace Money
