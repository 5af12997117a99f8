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

QString SqlEscape(const QString &s) {
  return QString(s).replace(QLatin1Char('\''), QLatin1String("''")).trimmed();
}

QString SqlString(const QString &s) { return QLatin1Char('\'') + SqlEscape(s) + QLatin1Char('\''); }

namespace {

QLocale italian() { return QLocale(QLocale::Italian, QLocale::Italy); }

QString numberText(double d) { return QString::number(d, 'g', 15); }

QString displayNumber(double d) {
  QLocale l = italian();
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l.toString(d, 'g', 15);
}

}  // namespace

QString NullToStr(const QVariant &v, int kind) {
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
      if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
      if (dt.date() == QDate(1899, 12, 30)) return dt.time().toString(QStringLiteral("HH:mm:ss"));
      return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default: return v.toString();
  }
}

QString SqlDate(const QDate &d) {
  return QStringLiteral("DateSerial(%1,%2,%3)").arg(d.year()).arg(d.month()).arg(d.day());
}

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
  static const QRegularExpression re(
      QStringLiteral("^\\s*(?:\\S+\\s+)?(\\d{1,2})[:.](\\d{1,2})(?:[:.](\\d{1,2}))?\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return false;
  const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
  const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  out = QTime(h, mi, s);
  return out.isValid();
}

bool parseDate(const QString &text, QDateTime &out) {
  static const QRegularExpression it(
      QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2,4})(?:\\s+(\\S+))?\\s*$"));
  static const QRegularExpression iso(
      QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\S+))?\\s*$"));
  QDate d;
  QString timePart;
  if (auto m = iso.match(text); m.hasMatch()) {
    d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    timePart = m.captured(4);
  } else if (auto m2 = it.match(text); m2.hasMatch()) {
    int y = m2.captured(3).toInt();
    if (m2.captured(3).size() <= 2) y += (y < 30 ? 2000 : 1900);
    d = QDate(y, m2.captured(2).toInt(), m2.captured(1).toInt());
    timePart = m2.captured(4);
  } else {
    return false;
  }
  if (!d.isValid()) return false;
  QTime t(0, 0);
  if (!timePart.isEmpty() && !parseTime(timePart, t)) return false;
  out = Jet::wallClock(d, t);
  return true;
}

bool parseNumber(const QString &text, double &out) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  static const QRegularExpression plain(QStringLiteral("^[+-]?\\d*(?:[.,]\\d*)?(?:[eE][+-]?\\d+)?$"));
  if (plain.match(t).hasMatch()) {
    // A single separator is a decimal one, whichever the user typed.
    QString c = t;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    out = c.toDouble(&ok);
    return ok && std::isfinite(out);
  }
  out = italian().toDouble(t, &ok);  // "1.234,5"
  return ok && std::isfinite(out);
}

QString SqlTime(const QString &s) {
  if (s.isEmpty()) return QStringLiteral("NULL");
  QTime t;
  if (!parseTime(s, t)) throw ValueError(QStringLiteral("\"%1\" non è un orario valido").arg(s));
  return QStringLiteral("'%1:%2'").arg(t.hour()).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString SqlDecimal(const QString &s) { return QString(s).replace(QLatin1Char(','), QLatin1Char('.')); }

QString keyLiteral(const QString &text) {
  double d;
  if (!parseNumber(text, d) || std::fabs(d) > 2147483647.0)
    throw ValueError(QStringLiteral("\"%1\" non è un numero valido").arg(text));
  return QString::number(static_cast<qint64>(std::nearbyint(d)));  // halves to even
}

QString integerLiteral(const QString &text) {
  static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
  if (!whole.match(text).hasMatch())
    throw ValueError(QStringLiteral("\"%1\" non è un numero intero").arg(text));
  return text.trimmed();
}

QString decimalLiteral(const QString &text) {
  const QString lit = SqlDecimal(text).trimmed();
  double d;
  static const QRegularExpression num(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
  if (num.match(lit).hasMatch() && parseNumber(lit, d)) return lit;
  // "1.234,50": Italian grouping, written back as the plain number.
  if (parseNumber(text, d)) return QString::number(d, 'g', 15);
  throw ValueError(QStringLiteral("\"%1\" non è un numero valido").arg(text));
}

QString dateLiteral(const QString &text) {
  QDateTime dt;
  if (!parseDate(text, dt)) throw ValueError(QStringLiteral("\"%1\" non è una data valida").arg(text));
  return SqlDate(dt);
}

QString SqlValueTextBox(const QString &text, const QString &tag) {
  if (text.isEmpty()) return QStringLiteral("NULL");
  if (tag.isEmpty()) return SqlString(text);
  const QString t = NormalizzaNome(tag);
  if (t == QLatin1String("DECIMAL")) return decimalLiteral(text);
  if (t == QLatin1String("KEY")) return keyLiteral(text);
  if (t == QLatin1String("DATETIME")) return dateLiteral(text);
  if (t == QLatin1String("INTEGER")) return integerLiteral(text);
  return QString();
}

double OreDecimali(const QVariant &v) {
  if (v.isNull() || !v.isValid()) return 0;
  QTime t;
  if (v.typeId() == QMetaType::QTime)
    t = v.toTime();
  else if (v.typeId() == QMetaType::QDateTime)
    t = v.toDateTime().time();
  else if (!parseTime(v.toString(), t))
    return 0;
  return t.hour() + std::round(t.minute() / 60.0 * 100.0) / 100.0;
}

}  // namespace DAL
