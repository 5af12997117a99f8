#include "recordset.h"

#include <QHash>

#include "dberror.h"
#include "jetvalues.h"

namespace DAL {

FieldKind fieldKindFromDecl(const QString &declType) {
  const QString t = declType.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
  if (t.isEmpty()) return FieldKind::Unknown;
  if (t == QLatin1String("INTEGER") || t == QLatin1String("INT") || t == QLatin1String("LONG"))
    return FieldKind::Int32;
  if (t == QLatin1String("SMALLINT")) return FieldKind::Int16;
  if (t == QLatin1String("DOUBLE") || t == QLatin1String("REAL") || t == QLatin1String("FLOAT"))
    return FieldKind::Double;
  if (t == QLatin1String("BOOLEAN") || t == QLatin1String("YESNO")) return FieldKind::YesNo;
  if (t == QLatin1String("DATE")) return FieldKind::Date;
  if (t == QLatin1String("TIME")) return FieldKind::Time;
  if (t == QLatin1String("DATETIME")) return FieldKind::DateTime;
  if (t == QLatin1String("LONGTEXT") || t == QLatin1String("MEMO")) return FieldKind::LongText;
  if (t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CHAR"))) return FieldKind::Text;
  return FieldKind::Unknown;
}

struct Recordset::Data {
  QStringList names;
  QVector<FieldKind> kinds;
  QVector<QVector<QVariant>> rows;
  QHash<QString, int> index;  // upper-cased name -> first position
};

Recordset::Recordset() : Recordset(QStringList(), {}, {}) {}

Recordset::Recordset(QStringList names, QVector<FieldKind> kinds, QVector<QVector<QVariant>> rows) {
  auto data = std::make_shared<Data>();
  data->names = std::move(names);
  data->kinds = std::move(kinds);
  data->kinds.resize(data->names.size());
  data->rows = std::move(rows);
  for (int i = 0; i < data->names.size(); ++i) {
    const QString key = data->names[i].toUpper();
    if (!data->index.contains(key)) data->index.insert(key, i);
  }
  d = std::move(data);
  pos_ = 0;
}

int Recordset::RecordCount() const { return filtered_ ? visible_.size() : d->rows.size(); }
int Recordset::FieldCount() const { return d->names.size(); }
bool Recordset::Eof() const { return pos_ >= RecordCount(); }
bool Recordset::BOF() const { return pos_ < 0 || RecordCount() == 0; }
void Recordset::MoveFirst() { pos_ = 0; }
void Recordset::MoveLast() { pos_ = RecordCount() - 1; }
void Recordset::MoveNext() {
  if (pos_ < RecordCount()) ++pos_;
}
void Recordset::MovePrevious() {
  if (pos_ >= 0) --pos_;
}
int Recordset::AbsolutePosition() const { return (pos_ < 0 || pos_ >= RecordCount()) ? -1 : pos_; }
void Recordset::Move(int visibleIndex) { pos_ = std::clamp(visibleIndex, -1, RecordCount()); }

QString Recordset::FieldName(int i) const { return d->names.value(i); }
FieldKind Recordset::Kind(int i) const { return d->kinds.value(i, FieldKind::Unknown); }
int Recordset::FieldIndex(const QString &name) const { return d->index.value(name.trimmed().toUpper(), -1); }

int Recordset::rawIndex() const {
  if (pos_ < 0 || pos_ >= RecordCount()) return -1;
  return filtered_ ? visible_[pos_] : pos_;
}

QVariant Recordset::Fields(int i) const {
  const int r = rawIndex();
  if (r < 0) throw DbError(3021, QStringLiteral("Nessun record corrente."));
  if (i < 0 || i >= FieldCount())
    throw DbError(3265, QStringLiteral("Elemento non trovato nell'insieme (campo %1).").arg(i));
  return d->rows[r][i];
}

QVariant Recordset::Fields(const QString &name) const {
  const int i = FieldIndex(name);
  if (i < 0) throw DbError(3265, QStringLiteral("Elemento non trovato nell'insieme (campo %1).").arg(name));
  return Fields(i);
}

int Recordset::rawRowCount() const { return d->rows.size(); }
const QVector<QVariant> &Recordset::rawRow(int r) const { return d->rows[r]; }

void Recordset::applyPredicate(const std::function<bool(const Recordset &, int)> &p) {
  visible_.clear();
  for (int r = 0; r < d->rows.size(); ++r)
    if (p(*this, r)) visible_.push_back(r);
  filtered_ = true;
  pos_ = 0;
}

void Recordset::setFilter(std::function<bool(const Recordset &, int)> predicate) {
  if (!predicate) return clearFilter();
  applyPredicate(predicate);
}

void Recordset::clearFilter() {
  filtered_ = false;
  visible_.clear();
  pos_ = 0;
}

namespace {

struct Condition {
  int field = -1;
  bool notEqual = false;
  bool isNull = false;  // compare with Null
  QString text;
};

// Parses "NAME='x' AND OTHER<>5" into conditions; throws on anything else.
QVector<Condition> parseCriteria(const Recordset &rs, const QString &criteria) {
  QVector<Condition> out;
  int i = 0;
  const int n = criteria.size();
  auto skipBlanks = [&] {
    while (i < n && criteria[i].isSpace()) ++i;
  };
  auto bad = [&] { return DbError(3001, QStringLiteral("Criterio di filtro non valido: %1").arg(criteria)); };
  while (true) {
    skipBlanks();
    if (i >= n) break;
    int start = i;
    if (criteria[i] == QLatin1Char('[')) {
      const int close = criteria.indexOf(QLatin1Char(']'), i);
      if (close < 0) throw bad();
      start = i + 1;
      i = close + 1;
    } else {
      while (i < n && (criteria[i].isLetterOrNumber() || criteria[i] == QLatin1Char('_'))) ++i;
    }
    QString name = criteria.mid(start, (criteria[i - 1] == QLatin1Char(']') ? i - 1 : i) - start);
    Condition c;
    c.field = rs.FieldIndex(name);
    if (c.field < 0) throw bad();
    skipBlanks();
    if (criteria.mid(i, 2) == QLatin1String("<>")) {
      c.notEqual = true;
      i += 2;
    } else if (i < n && criteria[i] == QLatin1Char('=')) {
      ++i;
    } else {
      throw bad();
    }
    skipBlanks();
    if (i < n && criteria[i] == QLatin1Char('\'')) {
      ++i;
      QString v;
      while (true) {
        if (i >= n) throw bad();
        if (criteria[i] == QLatin1Char('\'')) {
          if (i + 1 < n && criteria[i + 1] == QLatin1Char('\'')) {
            v += QLatin1Char('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        v += criteria[i++];
      }
      c.text = v;
    } else {
      const int vs = i;
      while (i < n && !criteria[i].isSpace()) ++i;
      c.text = criteria.mid(vs, i - vs);
      if (c.text.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) c.isNull = true;
    }
    out.push_back(c);
    skipBlanks();
    if (i >= n) break;
    if (criteria.mid(i, 3).compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0) throw bad();
    i += 3;
  }
  return out;
}

QString valueText(const QVariant &v) {
  if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
  return v.toString();
}

}  // namespace

void Recordset::setFilter(const QString &criteria) {
  if (criteria.trimmed().isEmpty()) return clearFilter();
  const QVector<Condition> conds = parseCriteria(*this, criteria);
  applyPredicate([conds](const Recordset &rs, int r) {
    const auto &row = rs.rawRow(r);
    for (const Condition &c : conds) {
      const QVariant &v = row[c.field];
      bool eq;
      if (c.isNull)
        eq = v.isNull();
      else if (v.isNull())
        return false;  // Null compares with nothing
      else
        eq = Jet::compareText(valueText(v), c.text) == 0;  // as the database compares
      if (eq == c.notEqual) return false;
    }
    return true;
  });
}

}  // namespace DAL
