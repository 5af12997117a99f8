#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace DAL {

// Declared kind of a column, read from the schema's declared type.
enum class FieldKind { Unknown, Text, LongText, Int32, Int16, Double, YesNo, Date, Time, DateTime };

FieldKind fieldKindFromDecl(const QString &declType);

// A fully fetched, read-only result: record count exact, free movement both ways.
// Copies share the rows; the cursor and the filter belong to each copy.
class Recordset {
 public:
  Recordset();

  // Build directly (used by the data layer and by tests that need a canned result).
  Recordset(QStringList names, QVector<FieldKind> kinds, QVector<QVector<QVariant>> rows);

  int RecordCount() const;  // rows visible through the current filter
  int FieldCount() const;
  bool Eof() const;  // past the last visible row (also true when empty)
  bool BOF() const;  // before the first visible row (also true when empty)
  bool isEmpty() const { return RecordCount() == 0; }
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  int AbsolutePosition() const;  // 0-based index among visible rows, -1 at BOF/EOF
  void Move(int visibleIndex);

  QString FieldName(int i) const;
  FieldKind Kind(int i) const;
  int FieldIndex(const QString &name) const;  // -1 when absent; letter case ignored

  // Value of the current row; throws DbError when the field is unknown or no row is current.
  QVariant Fields(int i) const;
  QVariant Fields(const QString &name) const;
  QVariant operator[](const QString &name) const { return Fields(name); }
  QVariant operator[](int i) const { return Fields(i); }

  // Direct access to any row (ignores the filter): for views that show every row.
  int rawRowCount() const;
  const QVector<QVariant> &rawRow(int r) const;

  // In-memory filter in the ADO style: "NOME='x'", "Valore<>'y'", conditions joined by AND.
  // Text compares without regard to letter case. An empty text clears the filter.
  // The cursor moves to the first matching row.
  void setFilter(const QString &criteria);
  void setFilter(std::function<bool(const Recordset &, int rawRow)> predicate);
  void clearFilter();

 private:
  struct Data;
  std::shared_ptr<const Data> d;
  QVector<int> visible_;  // raw row indices passing the filter
  bool filtered_ = false;
  int pos_ = 0;  // index into the visible rows; -1 = BOF, count = EOF
  void applyPredicate(const std::function<bool(const Recordset &, int)> &p);
  int rawIndex() const;
};

}  // namespace DAL
