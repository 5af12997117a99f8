/*
 * Holds query results in memory and lets the program walk them as recordsets. RecordsetBuilder
 * appends typed cells row by row into a shared ResultData, whose cells, texts and bytes live in
 * blocks that BlockPool hands out and takes back across results. finish() or snapshot() turns that
 * data into a Recordset that reads it without copying. A Recordset keeps a cursor over either
 * every row or the rows a filter keeps, and the filter is given either as a predicate or as simple
 * criteria text parsed into field conditions.
 */
#include "recordset.h"

#include <QHash>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "dberror.h"
#include "jetvalues.h"

namespace DAL {

// Only the first word of the declaration counts, upper-cased, so "INTEGER PRIMARY KEY" gives Int32
// and "varchar(50)" gives Text through its CHAR; LONGTEXT is tested before the catch-all TEXT
// test, which would otherwise claim it.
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

namespace detail {

namespace {

// Results keep their values in blocks of one size, and a dropped result's blocks serve the next:
// memory handed back to the system has to be faulted in again, and on a large result that costs
// more than reading it from the engine. The pool keeps at most kKeep blocks.
constexpr size_t kBlockBytes = 256 * 1024;
constexpr size_t kKeep = 128;  // 32 MB

class BlockPool {
 public:
  static BlockPool &instance() {
    // A leaked heap object rather than a function static, so it is never destroyed at exit while a
    // result still holds blocks.
    static BlockPool *pool = new BlockPool;  // never destroyed: results may outlive other statics
    return *pool;
  }
  // Reuses the most recently returned block if there is one; the lock is dropped before any fresh
  // allocation so malloc is not done under it.
  char *take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        char *b = free_.back();
        free_.pop_back();
        return b;
      }
    }
    return allocate(kBlockBytes);
  }
  // Only kKeep blocks are held for reuse; a block returned beyond that goes straight back to the
  // system.
  void give(char *block) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (free_.size() < kKeep) {
        free_.push_back(block);
        return;
      }
    }
    std::free(block);
  }
  static char *allocate(size_t bytes) {
    auto *b = static_cast<char *>(std::malloc(bytes));
    if (!b) throw std::bad_alloc();
    return b;
  }

 private:
  std::mutex mutex_;
  std::vector<char *> free_;
};

// The address store() returns for empty but non-null bytes, so an empty text stays distinct from a
// null pointer without taking block space.
const char kEmptyText[] = "";

}  // namespace

// A result's values: rows of cells in blocks of rowsPerBlock rows each (a row never spans two
// blocks), texts and bytes in blocks of their own. Small results stay small: the first cell block
// and the text blocks start at a few rows or a kilobyte and grow until they take pool blocks.
struct ResultData {
  QStringList names;
  QVector<FieldKind> kinds;
  QHash<QString, int> index;  // upper-cased name -> first position
  int columns = 0;
  int rows = 0;
  int rowsPerBlock = 1;
  // Decided in the builder's constructor; when false, rowsPerBlock is 1 and every cell block is a
  // malloc of exactly one row.
  bool pooledCells = true;  // false when one row needs more than a pool block
  std::vector<Cell *> cellBlocks;
  int firstCapacity = 0;       // rows the first cell block holds while it grows
  bool firstPooled = false;    // the first cell block has become a pool block
  std::vector<char *> pooled;  // pool blocks other than cell blocks after the first
  std::vector<char *> owned;   // blocks of our own, freed on their own
  QVector<QVariant> others;    // values of other types (canned results)
  // Filling state, used by the builder only.
  Cell *fill = nullptr;
  Cell *fillEnd = nullptr;
  int inRow = 0;
  char *text = nullptr;
  char *textEnd = nullptr;
  size_t lastTextBlock = 0;

  ResultData() = default;
  ResultData(const ResultData &) = delete;
  ResultData &operator=(const ResultData &) = delete;
  // Each block goes back the way it was obtained: the first cell block to the pool only if it was
  // swapped for a pool block, later ones by pooledCells, text blocks by the list they were put on.
  ~ResultData() {
    BlockPool &pool = BlockPool::instance();
    for (size_t b = 0; b < cellBlocks.size(); ++b) {
      if (b == 0 ? firstPooled : pooledCells)
        pool.give(reinterpret_cast<char *>(cellBlocks[b]));
      else
        std::free(cellBlocks[b]);
    }
    for (char *b : pooled) pool.give(b);
    for (char *b : owned) std::free(b);
  }

  // Rows never span blocks, so with rowsPerBlock 100, row 250 column 3 is block 2, offset 50 *
  // columns + 3.
  const Cell &cell(int row, int column) const {
    return cellBlocks[row / rowsPerBlock][(row % rowsPerBlock) * columns + column];
  }

  QVariant value(const Cell &c) const {
    switch (c.type) {
      case CellType::Null: return QVariant();
      case CellType::Int: return QVariant(static_cast<int>(c.v.i));
      case CellType::Int64: return QVariant(static_cast<qint64>(c.v.i));
      case CellType::Double: return QVariant(c.v.d);
      case CellType::Bool: return QVariant(c.v.i != 0);
      case CellType::Text: return QVariant(QString::fromUtf8(c.v.p, c.len));
      case CellType::Bytes: return QVariant(QByteArray(c.v.p, c.len));
      case CellType::Date: return QVariant(QDate::fromJulianDay(c.v.dt.jd));
      case CellType::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(c.v.dt.ms));
      case CellType::DateTime:
        // A wall-clock value: an hour the spring change skips must read back as stored.
        return QVariant(
            Jet::wallClock(QDate::fromJulianDay(c.v.dt.jd), QTime::fromMSecsSinceStartOfDay(c.v.dt.ms)));
      // For Other cells len is not a length but the index of the value in `others`.
      case CellType::Other: return others[c.len];
    }
    return QVariant();
  }

  // The next cell of the row being filled.
  Cell &next() {
    // Room is checked only at the start of a row, and only for a whole row, which is what keeps a
    // row inside one block.
    if (inRow == 0 && fillEnd - fill < columns) makeRoomForRow();
    ++inRow;
    return *fill++;
  }

  void makeRoomForRow() {
    const size_t rowBytes = sizeof(Cell) * static_cast<size_t>(columns);
    if (cellBlocks.empty()) {
      // The first block starts at up to 8 rows, allocated by malloc, so a small result takes no
      // pool block.
      firstCapacity = std::min(8, rowsPerBlock);
      cellBlocks.reserve(1);
      cellBlocks.push_back(reinterpret_cast<Cell *>(BlockPool::allocate(rowBytes * firstCapacity)));
      fill = cellBlocks[0];
    } else if (cellBlocks.size() == 1 && firstCapacity < rowsPerBlock) {
      // The first block grows; once it would fill half a pool block it becomes a pool block.
      const qsizetype used = fill - cellBlocks[0];
      // Growth is by eight. With a 200-byte row, rowsPerBlock is 1310: the block goes 8, 64, 512
      // rows by realloc, then the step to 1310 rows (262000 bytes, over half a pool block) takes a
      // pool block and copies the rows filled so far.
      int capacity = std::min(firstCapacity * 8, rowsPerBlock);
      Cell *grown;
      if (pooledCells && rowBytes * capacity > kBlockBytes / 2) {
        capacity = rowsPerBlock;
        grown = reinterpret_cast<Cell *>(BlockPool::instance().take());
        std::memcpy(grown, cellBlocks[0], sizeof(Cell) * used);
        std::free(cellBlocks[0]);
        firstPooled = true;
      } else {
        grown = static_cast<Cell *>(std::realloc(cellBlocks[0], rowBytes * capacity));
        if (!grown) throw std::bad_alloc();
      }
      cellBlocks[0] = grown;
      firstCapacity = capacity;
      fill = grown + used;
    } else {
      // Reserving first means the push_back after the allocation cannot throw and lose the block
      // just obtained.
      cellBlocks.reserve(cellBlocks.size() + 1);
      fill = reinterpret_cast<Cell *>(pooledCells ? BlockPool::instance().take()
                                                  : BlockPool::allocate(rowBytes));
      cellBlocks.push_back(fill);
    }
    // Only while one block exists can it be the smaller growing first block; every later block
    // holds rowsPerBlock rows.
    const int capacity = cellBlocks.size() == 1 ? firstCapacity : rowsPerBlock;
    fillEnd = cellBlocks.back() + static_cast<qsizetype>(capacity) * columns;
  }

  const char *store(const char *bytes, int size) {
    // A null pointer with no bytes stays null; any other empty input gets kEmptyText, and nothing
    // is copied.
    if (size <= 0) return bytes ? kEmptyText : nullptr;
    const size_t n = static_cast<size_t>(size);
    char *out;
    // Anything over a quarter of a pool block gets an allocation of its own, so one large value
    // does not waste the rest of a text block.
    if (n > kBlockBytes / 4) {
      owned.reserve(owned.size() + 1);
      out = BlockPool::allocate(n);
      owned.push_back(out);
    } else {
      if (static_cast<size_t>(textEnd - text) < n) {
        // Text blocks go 1 KB, 8 KB, 64 KB and then pool-sized, and jump ahead until the value
        // fits; whatever is left in the previous block is abandoned.
        size_t block = lastTextBlock == 0 ? 1024 : std::min(lastTextBlock * 8, kBlockBytes);
        while (block < n) block *= 8;
        block = std::min(block, kBlockBytes);
        // Only full-size blocks come from the pool and return to it; smaller ones are freed by the
        // destructor.
        std::vector<char *> &list = block == kBlockBytes ? pooled : owned;
        list.reserve(list.size() + 1);
        text = block == kBlockBytes ? BlockPool::instance().take() : BlockPool::allocate(block);
        list.push_back(text);
        textEnd = text + block;
        lastTextBlock = block;
      }
      out = text;
      text += n;
    }
    std::memcpy(out, bytes, n);
    return out;
  }
};

}  // namespace detail

using detail::Cell;
using detail::CellType;
using detail::ResultData;

// No bounds check here, unlike value(), which gives a null QVariant for an index outside the row.
QVariant RowRef::operator[](int i) const { return data_->value(cells_[i]); }
QVariant RowRef::value(int i) const { return i >= 0 && i < size_ ? data_->value(cells_[i]) : QVariant(); }
// Meaningful only for a cell of type Other; for any other cell len is a byte count, not an index.
int RowRef::otherType(int i) const { return data_->others[cells_[i].len].typeId(); }

RecordsetBuilder::RecordsetBuilder(QStringList names, QVector<FieldKind> kinds)
    : d_(std::make_shared<ResultData>()) {
  d_->names = std::move(names);
  d_->kinds = std::move(kinds);
  // Kinds are padded or cut to one per name, so Kind() and the names always agree in count.
  d_->kinds.resize(d_->names.size());
  d_->columns = static_cast<int>(d_->names.size());
  for (int i = 0; i < d_->columns; ++i) {
    const QString key = d_->names[i].toUpper();
    // With names differing only in case, lookup by name finds the first.
    if (!d_->index.contains(key)) d_->index.insert(key, i);
  }
  // At least one column's worth, so a result with no columns still gets a non-zero row size and a
  // valid rowsPerBlock.
  const size_t rowBytes = sizeof(Cell) * static_cast<size_t>(std::max(d_->columns, 1));
  d_->pooledCells = rowBytes <= detail::kBlockBytes;
  d_->rowsPerBlock = d_->pooledCells ? static_cast<int>(detail::kBlockBytes / rowBytes) : 1;
}

RecordsetBuilder::~RecordsetBuilder() = default;

void RecordsetBuilder::addNull() { d_->next().type = CellType::Null; }
void RecordsetBuilder::addInteger(qint64 v) {
  Cell &c = d_->next();
  c.v.i = v;
  // Values that fit in 32 bits read back as int, larger ones as qint64.
  c.type = (v >= INT32_MIN && v <= INT32_MAX) ? CellType::Int : CellType::Int64;
}
void RecordsetBuilder::addDouble(double v) {
  Cell &c = d_->next();
  c.v.d = v;
  c.type = CellType::Double;
}
void RecordsetBuilder::addBool(bool v) {
  Cell &c = d_->next();
  c.v.i = v ? 1 : 0;
  c.type = CellType::Bool;
}
void RecordsetBuilder::addText(const char *utf8, int bytes) {
  Cell &c = d_->next();
  c.v.p = d_->store(utf8, bytes);
  // A negative size is stored as 0; store() has already made the pointer empty or null.
  c.len = static_cast<quint32>(std::max(bytes, 0));
  c.type = CellType::Text;
}
void RecordsetBuilder::addBytes(const void *bytes, int size) {
  Cell &c = d_->next();
  c.v.p = d_->store(static_cast<const char *>(bytes), size);
  c.len = static_cast<quint32>(std::max(size, 0));
  c.type = CellType::Bytes;
}
void RecordsetBuilder::addDate(const QDate &v) {
  Cell &c = d_->next();
  c.v.dt.jd = static_cast<qint32>(v.toJulianDay());
  c.v.dt.ms = 0;
  c.type = CellType::Date;
}
void RecordsetBuilder::addTime(const QTime &v) {
  Cell &c = d_->next();
  c.v.dt.jd = 0;
  c.v.dt.ms = v.msecsSinceStartOfDay();
  c.type = CellType::Time;
}
void RecordsetBuilder::addDateTime(const QDate &date, const QTime &time) {
  Cell &c = d_->next();
  c.v.dt.jd = static_cast<qint32>(date.toJulianDay());
  c.v.dt.ms = time.msecsSinceStartOfDay();
  c.type = CellType::DateTime;
}
void RecordsetBuilder::addValue(const QVariant &v) {
  // An invalid QVariant becomes a Null cell, so canned rows with missing values read back as Null.
  if (!v.isValid()) return addNull();
  Cell &c = d_->next();
  c.len = static_cast<quint32>(d_->others.size());
  c.type = CellType::Other;
  d_->others.push_back(v);
}
void RecordsetBuilder::endRow() {
  while (d_->inRow > 0 && d_->inRow < d_->columns) addNull();
  d_->inRow = 0;
  ++d_->rows;
}
Recordset RecordsetBuilder::finish() {
  if (d_->inRow > 0) endRow();
  const int rows = d_->rows;
  // Moves the data out: the builder must not be used after finish().
  return Recordset(std::shared_ptr<const ResultData>(std::move(d_)), rows);
}
// Shares the data with the builder and sees only the rows completed so far; rows added later stay
// out of its count.
Recordset RecordsetBuilder::snapshot() const { return Recordset(d_, d_->rows); }
int RecordsetBuilder::rows() const { return d_->rows; }

Recordset::Recordset() {
  // Every default Recordset shares one empty ResultData, so `d` is never null.
  static const auto empty = std::make_shared<const ResultData>();
  d = empty;
}

Recordset::Recordset(std::shared_ptr<const ResultData> data, int rows) : d(std::move(data)), rows_(rows) {}

Recordset::Recordset(QStringList names, QVector<FieldKind> kinds, QVector<QVector<QVariant>> rows) {
  const int n = static_cast<int>(names.size());
  RecordsetBuilder b(std::move(names), std::move(kinds));
  for (const QVector<QVariant> &row : rows) {
    // row.value(i) yields an invalid QVariant for a row shorter than the names, which addValue
    // turns into Null.
    for (int i = 0; i < n; ++i) b.addValue(row.value(i));
    b.endRow();
  }
  Recordset built = b.finish();
  d = std::move(built.d);
  rows_ = built.rows_;
}

int Recordset::RecordCount() const { return filtered_ ? visible_.size() : rows_; }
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
// -1 when the cursor is before the first row or past the last, as after MoveNext at the end.
int Recordset::AbsolutePosition() const { return (pos_ < 0 || pos_ >= RecordCount()) ? -1 : pos_; }
// Clamped so the cursor can rest one before the first row (BOF) or one past the last (EOF) but not
// further.
void Recordset::Move(int visibleIndex) { pos_ = std::clamp(visibleIndex, -1, RecordCount()); }

QString Recordset::FieldName(int i) const { return d->names.value(i); }
FieldKind Recordset::Kind(int i) const { return d->kinds.value(i, FieldKind::Unknown); }
// Trimmed and case-insensitive, matching how the constructor built the index.
int Recordset::FieldIndex(const QString &name) const { return d->index.value(name.trimmed().toUpper(), -1); }

int Recordset::rawIndex() const {
  if (pos_ < 0 || pos_ >= RecordCount()) return -1;
  // Under a filter the cursor counts kept rows, and visible_ maps it to the stored row.
  return filtered_ ? visible_[pos_] : pos_;
}

QVariant Recordset::Fields(int i) const {
  const int r = rawIndex();
  // The error numbers and Italian messages are those the program shows for a missing current
  // record or field.
  if (r < 0) throw DbError(3021, QStringLiteral("Nessun record corrente."));
  if (i < 0 || i >= FieldCount())
    throw DbError(3265, QStringLiteral("Elemento non trovato nell'insieme (campo %1).").arg(i));
  return d->value(d->cell(r, i));
}

QVariant Recordset::Fields(const QString &name) const {
  const int i = FieldIndex(name);
  if (i < 0) throw DbError(3265, QStringLiteral("Elemento non trovato nell'insieme (campo %1).").arg(name));
  return Fields(i);
}

int Recordset::rawRowCount() const { return rows_; }
// No range check on r; callers use indexes below rawRowCount().
RowRef Recordset::rawRow(int r) const {
  return RowRef(d.get(), d->columns > 0 ? &d->cell(r, 0) : nullptr, d->columns);
}

// Runs over every stored row, not only those a previous filter kept, and puts the cursor on the
// first kept row.
void Recordset::applyPredicate(const std::function<bool(const Recordset &, int)> &p) {
  visible_.clear();
  for (int r = 0; r < rows_; ++r)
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
    // For a bracketed name the closing bracket is cut off; a bare name stops at the first
    // character that is not a letter, digit or underscore.
    QString name = criteria.mid(start, (criteria[i - 1] == QLatin1Char(']') ? i - 1 : i) - start);
    Condition c;
    c.field = rs.FieldIndex(name);
    // An unknown or empty name fails the whole criteria rather than being ignored.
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
          // Two quotes in a row inside a quoted value stand for one quote.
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
      // Only an unquoted Null means Null; 'Null' in quotes is the four-letter text.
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
  // Doubles print with 15 significant digits and booleans as -1/0, the way the database writes
  // them, so that text comparison matches stored values.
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
      // eq equal to notEqual means the condition fails: an equal value under <> or an unequal one
      // under =.
      if (eq == c.notEqual) return false;
    }
    return true;
  });
}

}  // namespace DAL
