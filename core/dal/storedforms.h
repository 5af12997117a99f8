#pragma once

// Readers of the text forms dates and times take on either engine ('yyyy-MM-dd',
// 'HH:mm:ss', 'yyyy-MM-dd HH:mm:ss'), on raw bytes: a large result is read without a QString per
// value. Each returns false for anything else.

#include <QDate>
#include <QTime>

namespace DAL::StoredForms {

inline bool digits(const unsigned char *p, int n, int &out) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + (p[i] - '0');
  }
  out = v;
  return true;
}
inline bool readDate(const unsigned char *p, int n, QDate &out) {
  int y, m, d;
  if (n != 10 || p[4] != '-' || p[7] != '-' || !digits(p, 4, y) || !digits(p + 5, 2, m) ||
      !digits(p + 8, 2, d))
    return false;
  out = QDate(y, m, d);
  return out.isValid();
}
inline bool readTime(const unsigned char *p, int n, QTime &out) {
  int h, mi, s;
  if (n != 8 || p[2] != ':' || p[5] != ':' || !digits(p, 2, h) || !digits(p + 3, 2, mi) ||
      !digits(p + 6, 2, s))
    return false;
  out = QTime(h, mi, s);
  return out.isValid();
}
inline bool readDateTime(const unsigned char *p, int n, QDate &d, QTime &t) {
  if (n != 19 || (p[10] != ' ' && p[10] != 'T')) return false;
  return readDate(p, 10, d) && readTime(p + 11, 8, t);
}

}  // namespace DAL::StoredForms
