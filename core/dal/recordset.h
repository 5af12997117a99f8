#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace DAL {

// Declared kind of a column, read from the schema's declared type.
enum class FieldKind { Unknown, Text, LongText, Int32, Int16, Double, YesNo, Date, Time, DateTime };

FieldKind fieldKindFromDecl(const QString &declType);

namespace detail {
struct ResultData;
enum class CellType : quint8 { Null, Int, Int64, Double, Bool, Text, Bytes, Date, Time, DateTime, Other };

// One value in 16 bytes; texts and bytes point into the result's own blocks.
struct Cell {
  union {
    qint64 i;
    double d;
    const char *p;
    struct {
      qint32 jd;  // Julian day
      qint32 ms;  // milliseconds since midnight
    } dt;
  } v;
  quint32 len;  // bytes of a text or of bytes; index into `others` for Other
  CellType type;
};
static_assert(sizeof(Cell) == 16);
}  // namespace detail

// One row of a result, read in place; valid while a result sharing its rows lives.
class RowRef {
 public:
  RowRef() = default;
  int size() const { return size_; }
  QVariant operator[](int i) const;  // i must be a field of the row
  QVariant value(int i) const;       // invalid QVariant when i is no field

  // Reading in place, for views that measure every value of a large result without making a
  // QVariant of each: the type row[i] would have (QMetaType::UnknownType for Null), the number of
  // an Int, LongLong or Bool, the number of a Double, the UTF-8 bytes of a text (a null view for
  // any other value).
  int typeAt(int i) const;
  qint64 integerAt(int i) const {
    return cells_[i].type == detail::CellType::Other ? value(i).toLongLong() : cells_[i].v.i;
  }
  double numberAt(int i) const {
    return cells_[i].type == detail::CellType::Other ? value(i).toDouble() : cells_[i].v.d;
  }
  // A key read as a whole number, in place where it is stored as one: nullopt for Null.
  std::optional<qint64> keyAt(int i) const {
    switch (cells_[i].type) {
      case detail::CellType::Null: return std::nullopt;
      case detail::CellType::Int:
      case detail::CellType::Int64:
      case detail::CellType::Bool: return cells_[i].v.i;
      default: return value(i).toLongLong();
    }
  }
  QUtf8StringView textAt(int i) const {
    if (i < 0 || i >= size_ || cells_[i].type != detail::CellType::Text) return {};
    return QUtf8StringView(cells_[i].v.p, cells_[i].len);
  }

 private:
  friend class Recordset;
  int otherType(int i) const;
  RowRef(const detail::ResultData *data, const detail::Cell *cells, int size)
      : data_(data), cells_(cells), size_(size) {}
  const detail::ResultData *data_ = nullptr;
  const detail::Cell *cells_ = nullptr;
  int size_ = 0;
};

inline int RowRef::typeAt(int i) const {
  switch (cells_[i].type) {
    case detail::CellType::Null: return QMetaType::UnknownType;
    case detail::CellType::Int: return QMetaType::Int;
    case detail::CellType::Int64: return QMetaType::LongLong;
    case detail::CellType::Double: return QMetaType::Double;
    case detail::CellType::Bool: return QMetaType::Bool;
    case detail::CellType::Text: return QMetaType::QString;
    case detail::CellType::Bytes: return QMetaType::QByteArray;
    case detail::CellType::Date: return QMetaType::QDate;
    case detail::CellType::Time: return QMetaType::QTime;
    case detail::CellType::DateTime: return QMetaType::QDateTime;
    case detail::CellType::Other: break;
  }
  return otherType(i);
}

// A fully fetched, read-only result: record count exact, free movement both ways.
// Copies share the rows; the cursor and the filter belong to each copy.
class Recordset {
 public:
  Recordset();

  // Build directly (used by tests that need a canned result, and for copies of rows).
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
  RowRef rawRow(int r) const;

  // In-memory filter in the ADO style: "NOME='x'", "Valore<>'y'", conditions joined by AND.
  // Text compares without regard to letter case. An empty text clears the filter.
  // The cursor moves to the first matching row.
  void setFilter(const QString &criteria);
  void setFilter(std::function<bool(const Recordset &, int rawRow)> predicate);
  void clearFilter();

 private:
  friend class RecordsetBuilder;
  Recordset(std::shared_ptr<const detail::ResultData> data, int rows);
  std::shared_ptr<const detail::ResultData> d;
  int rows_ = 0;  // the rows of d this result holds: a builder may still be adding to d
  QVector<int> visible_;  // raw row indices passing the filter
  bool filtered_ = false;
  int pos_ = 0;  // index into the visible rows; -1 = BOF, count = EOF
  void applyPredicate(const std::function<bool(const Recordset &, int)> &p);
  int rawIndex() const;
};

// Collects a fetched result value by value, row by row, into the compact form a result keeps
// (values are made into QVariants when read): what the connection fills from the engine.
class RecordsetBuilder {
 public:
  RecordsetBuilder(QStringList names, QVector<FieldKind> kinds);
  ~RecordsetBuilder();
  RecordsetBuilder(const RecordsetBuilder &) = delete;
  RecordsetBuilder &operator=(const RecordsetBuilder &) = delete;

  void addNull();
  void addInteger(qint64 v);  // read back as int when it fits 32 bits, else as qint64
  void addDouble(double v);
  void addBool(bool v);
  void addText(const char *utf8, int bytes);
  void addBytes(const void *bytes, int size);
  void addDate(const QDate &v);
  void addTime(const QTime &v);
  void addDateTime(const QDate &date, const QTime &time);  // local time
  void addValue(const QVariant &v);                        // any other value
  void endRow();
  Recordset finish();
  // The rows collected so far, as a result of their own: later rows do not show in it.
  Recordset snapshot() const;
  int rows() const;

 private:
  std::shared_ptr<detail::ResultData> d_;
};

}  // namespace DAL
