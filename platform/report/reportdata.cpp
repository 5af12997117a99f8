/*
 * Turns recordsets into the rows a report lays out: either a single detail table, or a master and
 * a child table whose rows are grouped under each master row by a related key. The data is kept in
 * an Impl behind a shared_ptr, so copies of a ReportData share one. Table copies out the rows a
 * filter lets through but resolves column names against the original result. The accessors return
 * default RowRefs, empty groups or -1 instead of failing on out-of-range or non-master-detail use.
 * The second half writes and parses SHAPE command text naming a master query, a child query and
 * the keys relating them.
 */
#include "reportdata.h"

#include <QHash>

#include "section.h"

namespace Report {
namespace {

// One side of the data: the result it came from (kept for its names and shared rows) and the
// rows visible through the result's filter when it has one.
struct Table {
  DAL::Recordset rs;
  DAL::Recordset rows;  // rs itself, or a copy of the rows its filter lets through
  int count = 0;

  // When the filter hides nothing, rows shares the source. Otherwise each of the count rows is
  // read through Move and copied, with the source's names and kinds, into a new recordset, so rows
  // holds exactly count rows in order.
  explicit Table(const DAL::Recordset &source = DAL::Recordset()) : rs(source), rows(source) {
    count = rs.RecordCount();
    if (count == rs.rawRowCount()) return;
    DAL::Recordset walk = rs;
    QVector<QVector<QVariant>> owned;
    for (int i = 0; i < count; ++i) {
      walk.Move(i);
      QVector<QVariant> r;
      r.reserve(walk.FieldCount());
      for (int c = 0; c < walk.FieldCount(); ++c) r.push_back(walk.Fields(c));
      owned.push_back(std::move(r));
    }
    QStringList names;
    QVector<DAL::FieldKind> kinds;
    for (int c = 0; c < rs.FieldCount(); ++c) {
      names << rs.FieldName(c);
      kinds << rs.Kind(c);
    }
    rows = DAL::Recordset(names, kinds, std::move(owned));
  }
  // Raw index into rows, valid for 0..count-1 because rows holds only those rows.
  DAL::RowRef row(int i) const { return rows.rawRow(i); }
  int column(const QString &name) const {
    int c = rs.FieldIndex(name);
    if (c < 0) {
      // "CONSEGNE.TITOLO": results name their columns without the table.
      const int dot = name.lastIndexOf(QLatin1Char('.'));
      // lastIndexOf keeps only the part after the final dot; if that also fails, -1 is returned.
      if (dot >= 0) c = rs.FieldIndex(name.mid(dot + 1));
    }
    return c;
  }
  QStringList columns() const {
    QStringList out;
    for (int i = 0; i < rs.FieldCount(); ++i) out << rs.FieldName(i);
    return out;
  }
};

// The text a key value relates by; null for Null.
QString keyText(const QVariant &v) {
  // Null keys give a null string, which the grouping below skips, so Null never relates to Null.
  if (!v.isValid() || v.isNull()) return QString();
  switch (v.typeId()) {
    case QMetaType::Double: {
      const double d = v.toDouble();
      // Fifteen significant digits make a double 12.0 read "12", the same text an integer 12
      // gives.
      return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    // Other values compare case-folded, so the key "ab12" relates to "AB12".
    default: return v.toString().toCaseFolded();
  }
}

// A static empty vector lets groupRows return a reference for any out-of-range group.
const QVector<int> &noRows() {
  static const QVector<int> r;
  return r;
}

}  // namespace

struct ReportData::Impl {
  Table detail;
  Table master;
  bool masterDetail = false;
  // groups[m] lists the detail row indices related to master row m, in detail order.
  QVector<QVector<int>> groups;
};

ReportData::ReportData() : d(std::make_shared<Impl>()) {}

ReportData::ReportData(const DAL::Recordset &rows) {
  auto impl = std::make_shared<Impl>();
  impl->detail = Table(rows);
  d = std::move(impl);
}

ReportData::ReportData(const DAL::Recordset &master, const DAL::Recordset &child, const QString &masterKey,
                       const QString &childKey) {
  auto impl = std::make_shared<Impl>();
  impl->masterDetail = true;
  impl->master = Table(master);
  impl->detail = Table(child);
  const int mk = impl->master.column(masterKey);
  const int ck = impl->detail.column(childKey);
  if (mk < 0)
    throw ReportError(
        QStringLiteral("Campo di relazione \"%1\" non trovato nei dati principali.").arg(masterKey));
  if (ck < 0)
    throw ReportError(
        QStringLiteral("Campo di relazione \"%1\" non trovato nei dati di dettaglio.").arg(childKey));

  // Maps key text to child row indices, built in one pass over the child rows.
  QHash<QString, QVector<int>> byKey;
  for (int r = 0; r < impl->detail.count; ++r) {
    const QString k = keyText(impl->detail.row(r).value(ck));
    if (!k.isNull()) byKey[k].push_back(r);
  }
  impl->groups.reserve(impl->master.count);
  for (int m = 0; m < impl->master.count; ++m) {
    const QString k = keyText(impl->master.row(m).value(mk));
    // A master with a null or unmatched key gets an empty group; masters sharing a key each get
    // the same children.
    impl->groups.push_back(k.isNull() ? QVector<int>() : byKey.value(k));
  }
  d = std::move(impl);
}

bool ReportData::isMasterDetail() const { return d->masterDetail; }
int ReportData::rowCount() const { return d->detail.count; }
DAL::RowRef ReportData::row(int i) const {
  // An out-of-range index gives a default RowRef rather than failing.
  return (i >= 0 && i < d->detail.count) ? d->detail.row(i) : DAL::RowRef();
}
int ReportData::column(const QString &name) const { return d->detail.column(name); }
QStringList ReportData::columns() const { return d->detail.columns(); }
int ReportData::groupCount() const { return d->masterDetail ? d->master.count : 0; }
DAL::RowRef ReportData::masterRow(int g) const {
  return (d->masterDetail && g >= 0 && g < d->master.count) ? d->master.row(g) : DAL::RowRef();
}
const QVector<int> &ReportData::groupRows(int g) const {
  return (g >= 0 && g < d->groups.size()) ? d->groups[g] : noRows();
}
int ReportData::masterColumn(const QString &name) const {
  return d->masterDetail ? d->master.column(name) : -1;
}
QStringList ReportData::masterColumns() const {
  return d->masterDetail ? d->master.columns() : QStringList();
}

// ---- SHAPE text ----

QString ShapeCommand::text() const {
  // Without a chapter name, the child's alias names the relation.
  return QStringLiteral(" SHAPE {%1}  AS %2 APPEND ({%3}  AS %4 RELATE '%5' TO '%6') AS %7")
      .arg(masterSql, masterName, childSql, childName, masterKey, childKey,
           chapterName.isEmpty() ? childName : chapterName);
}

namespace {

class ShapeReader {
 public:
  explicit ShapeReader(const QString &s) : s_(s) {}

  void blanks() {
    while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
  }
  // Matches ignoring case and only as a whole word, so "ASX" is not "AS". On failure only the
  // blanks are consumed.
  bool keyword(const char *word) {
    blanks();
    const QString w = QString::fromLatin1(word);
    if (s_.mid(i_, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
    const int end = i_ + w.size();
    if (end < s_.size() && isIdent(s_[end])) return false;
    i_ = end;
    return true;
  }
  bool symbol(QChar c) {
    blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // The statement between the braces; the opening brace is already read.
  std::optional<QString> braced() {
    // Counts nested braces and skips anything inside ' or " quotes, so "{SELECT '}' FROM T;}"
    // yields "SELECT '}' FROM T" with the trailing semicolons dropped. Unbalanced braces give
    // nullopt.
    int depth = 1;
    const int start = i_;
    QChar quote;
    for (; i_ < s_.size(); ++i_) {
      const QChar c = s_[i_];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
        continue;
      }
      if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        quote = c;
      } else if (c == QLatin1Char('{')) {
        ++depth;
      } else if (c == QLatin1Char('}') && --depth == 0) {
        QString inner = s_.mid(start, i_ - start).trimmed();
        while (inner.endsWith(QLatin1Char(';'))) inner = inner.chopped(1).trimmed();
        ++i_;
        return inner;
      }
    }
    return std::nullopt;
  }
  QString name() {
    blanks();
    // A [bracketed] or quoted name runs to its closing character; otherwise letters, digits and
    // underscores are taken, possibly none.
    if (symbol(QLatin1Char('['))) return until(QLatin1Char(']'));
    if (i_ < s_.size() && (s_[i_] == QLatin1Char('\'') || s_[i_] == QLatin1Char('"'))) {
      const QChar q = s_[i_++];
      return until(q);
    }
    const int start = i_;
    while (i_ < s_.size() && isIdent(s_[i_])) ++i_;
    return s_.mid(start, i_ - start);
  }
  // An optional "AS" followed by a name.
  QString alias() {
    // The keyword's result is ignored, so both "AS M" and a bare "M" give the alias.
    keyword("AS");
    return name();
  }
  bool atEnd() {
    // Trailing semicolons and blanks count as the end.
    blanks();
    while (symbol(QLatin1Char(';'))) blanks();
    return i_ >= s_.size();
  }

 private:
  static bool isIdent(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
  QString until(QChar close) {
    const int start = i_;
    while (i_ < s_.size() && s_[i_] != close) ++i_;
    const QString out = s_.mid(start, i_ - start);
    // An unclosed name runs to the end of the text.
    if (i_ < s_.size()) ++i_;
    return out;
  }
  const QString &s_;
  int i_ = 0;
};

}  // namespace

std::optional<ShapeCommand> ShapeCommand::parse(const QString &text) {
  ShapeReader r(text);
  ShapeCommand c;
  // Expected form: SHAPE {sql} [AS] name APPEND ({sql} [AS] name RELATE key TO key) [[AS]
  // chapter]. Any mismatch gives nullopt.
  if (!r.keyword("SHAPE") || !r.symbol(QLatin1Char('{'))) return std::nullopt;
  auto master = r.braced();
  if (!master) return std::nullopt;
  c.masterSql = *master;
  c.masterName = r.alias();
  if (!r.keyword("APPEND") || !r.symbol(QLatin1Char('(')) || !r.symbol(QLatin1Char('{'))) return std::nullopt;
  auto child = r.braced();
  if (!child) return std::nullopt;
  c.childSql = *child;
  c.childName = r.alias();
  if (!r.keyword("RELATE")) return std::nullopt;
  c.masterKey = r.name();
  if (!r.keyword("TO")) return std::nullopt;
  c.childKey = r.name();
  if (!r.symbol(QLatin1Char(')'))) return std::nullopt;
  if (!r.atEnd()) c.chapterName = r.alias();
  // Text left after the chapter alias, or an empty key, rejects the command.
  if (!r.atEnd() || c.masterKey.isEmpty() || c.childKey.isEmpty()) return std::nullopt;
  return c;
}

}  // namespace Report
