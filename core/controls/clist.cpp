#include "clist.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "binders/binders.h"
#include "controls/columnwidths.h"
#include "controls/textdelegate.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "ui/form.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

const QString kNessunRecord = QStringLiteral("Nessun Record Trovato");

// The room a row's tick box takes before the first column's text.
int tickBoxWidth(const QWidget *view) {
  const QStyle *s = view->style();
  return s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) +
         2 * s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 4;
}

// A load reads what a screen can show, the list stretched over the whole of it, and the rest on the
// next turn after the first paint; the view asks for more as it scrolls to the end meanwhile.
// Every row read at load costs the opening: its values converted and measured for the widths.
constexpr int kFirstRowsAtLeast = 64;
constexpr int kMoreRows = 256;
// A list that is not painted soon after its load (its window loaded hidden) reads the rest
// anyway: an unfinished statement would keep the office file's read snapshot.
constexpr int kRestDelayMs = 200;
// The rest is read in slices of about this long, the event loop served between them: a key or a
// click waits at most one slice, whatever the length of the list.
constexpr qint64 kSliceNs = 8'000'000;

QString trimBlanks(const QString &s) {
  int b = 0, e = static_cast<int>(s.size());
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

int digits(qint64 v) {
  int n = v < 0 ? 2 : 1;
  quint64 u = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
  while (u >= 10) {
    u /= 10;
    ++n;
  }
  return n;
}

// Length of a number written with 15 significant digits (as "%.15g"). Its shortest digits decide
// it whenever they are 15 or fewer and the form is not exponential, and finding them costs a
// fraction of writing the number at a fixed precision.
int doubleLength(double d) {
  // Numbers of at most two decimals (sums of money, hours), the usual case, by arithmetic: the
  // double nearest to such a decimal reads back as that decimal.
  if (std::fabs(d) < 1e13) {
    const auto cents = static_cast<qint64>(std::nearbyint(d * 100));
    if (cents != 0 && static_cast<double>(cents) / 100 == d) {
      const qint64 u = cents < 0 ? -cents : cents;
      int length = (cents < 0 ? 1 : 0) + digits(u / 100);
      if (u % 100 != 0) length += u % 10 != 0 ? 3 : 2;
      return length;
    }
  }
  char buf[40];
  const auto shortest = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  const char *end = shortest.ptr;
  const char *p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char *e = std::find(p, end, 'e');
  int exponent = 0;
  if (shortest.ec == std::errc() && e != end &&
      std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent).ec == std::errc()) {
    const int digits = static_cast<int>(e - p) - (e - p > 1 ? 1 : 0);  // without the point
    if (digits <= 15 && exponent >= -4 && exponent < 15) {
      const int whole = exponent + 1;
      const int body = exponent >= 0 ? std::max(whole, digits) + (digits > whole ? 1 : 0)
                                     : 2 - exponent - 1 + digits;  // "0." and the zeros first
      return (negative ? 1 : 0) + body;
    }
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  return static_cast<int>(r.ptr - buf);
}

// Length of the text a cell shows, without building it where the kind allows (the widths pass
// reads every cell of a large result once).
int shownLength(const QVariant &v, bool keepBlanks) {
  if (v.isNull() || !v.isValid()) return 0;
  switch (v.typeId()) {
    case QMetaType::QString: {
      const QString &s = *static_cast<const QString *>(v.constData());
      if (keepBlanks) return static_cast<int>(s.size());
      int b = 0, e = static_cast<int>(s.size());
      while (b < e && s[b] == QLatin1Char(' ')) ++b;
      while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
      return e - b;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short: return digits(v.toLongLong());
    case QMetaType::Double: return doubleLength(v.toDouble());
    case QMetaType::Bool: return 2;
    case QMetaType::QDate: return 10;
    case QMetaType::QTime: return 8;
    default: return static_cast<int>(DAL::NullToStr(v, DAL::vbString).size());
  }
}

// UTF-16 units of a text still in UTF-8 bytes, as the shown QString counts them.
int shownLength(QUtf8StringView text, bool keepBlanks) {
  const char *b = text.data();
  const char *e = b + text.size();
  if (!keepBlanks) {
    while (b < e && *b == ' ') ++b;
    while (e > b && e[-1] == ' ') --e;
  }
  int n = 0;
  for (; b < e; ++b) {
    const auto c = static_cast<unsigned char>(*b);
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;  // a lead byte; four bytes make a pair
  }
  return n;
}

// The same for field i of a result row, read in place: the widths pass reads every value of a
// large result, and a QVariant of each would cost more than the read itself.
int shownLength(const DAL::RowRef &row, int i, bool keepBlanks) {
  switch (row.typeAt(i)) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Int:
    case QMetaType::LongLong: return digits(row.integerAt(i));
    case QMetaType::Double: return doubleLength(row.numberAt(i));
    case QMetaType::Bool: return 2;
    case QMetaType::QDate: return 10;
    case QMetaType::QTime: return 8;
    case QMetaType::QString:
      if (const QUtf8StringView text = row.textAt(i); text.data()) return shownLength(text, keepBlanks);
      break;
    default: break;
  }
  return shownLength(row[i], keepBlanks);
}

// What a cell shows: values as the platform writes them, yes/no in Italian as every list of the
// program shows them.
QString cellText(const QVariant &v) {
  if (v.typeId() == QMetaType::Bool && !v.isNull()) return v.toBool() ? QStringLiteral("Si") : QStringLiteral("No");
  return DAL::NullToStr(v, DAL::vbString);
}

// Whether field i of a result row must show whole (a date, time, number or yes/no); null and blank
// values say nothing.
enum class Kind : char { None, Fixed, Text };
Kind kindOf(const DAL::RowRef &row, int i) {
  switch (row.typeAt(i)) {
    case QMetaType::UnknownType: return Kind::None;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: return Kind::Fixed;
    case QMetaType::QString:
      if (const QUtf8StringView text = row.textAt(i); text.data()) {
        const char *p = text.data(), *e = p + text.size();
        while (p < e && *p == ' ') ++p;
        if (p == e) return Kind::None;
        return ColumnWidths::looksFixed(p, e - p) ? Kind::Fixed : Kind::Text;
      }
      break;
    default: break;
  }
  const QString s = DAL::NullToStr(row[i], DAL::vbString);
  if (s.trimmed().isEmpty()) return Kind::None;
  return ColumnWidths::looksFixed(s) ? Kind::Fixed : Kind::Text;
}

qint32 tagToId(const QVariant &v, bool *isNumber = nullptr) {
  if (isNumber) *isNumber = false;
  if (v.isNull() || !v.isValid()) return 0;
  double d = 0;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt: d = static_cast<double>(v.toLongLong()); break;
    case QMetaType::Double: d = v.toDouble(); break;
    default:
      if (!DAL::parseNumber(v.toString(), d)) return 0;
  }
  if (std::fabs(d) > 2147483647.0) return 0;
  if (isNumber) *isNumber = true;
  return static_cast<qint32>(std::nearbyint(d));
}

// The table of a list. Its window activated or deactivated, an item view repaints all it shows for
// the colours of the other palette group; where both groups are the same, only the selected rows and
// the current cell can look otherwise (the style's own states), so only they are painted again: the
// lists of the windows behind the one opening are not painted anew.
class ListTable : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  bool event(QEvent *e) override {
    if (!activationLooksAlike(e)) return QTableView::event(e);
    if (selectionModel()) {
      QRegion changed;
      for (const QModelIndex &row : selectionModel()->selectedRows())
        changed += QRect(0, rowViewportPosition(row.row()), viewport()->width(), rowHeight(row.row()));
      if (currentIndex().isValid()) changed += visualRect(currentIndex());
      viewport()->update(changed);
    }
    return QAbstractScrollArea::event(e);  // past the item view's own repaint of everything
  }
  bool viewportEvent(QEvent *e) override {
    return activationLooksAlike(e) ? QAbstractScrollArea::viewportEvent(e) : QTableView::viewportEvent(e);
  }

 private:
  bool activationLooksAlike(const QEvent *e) const {
    return (e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) &&
           palette().isEqual(QPalette::Active, QPalette::Inactive) &&
           viewport()->palette().isEqual(QPalette::Active, QPalette::Inactive);
  }
};

}  // namespace

// The rows of one load: those read so far of its cursor, shown through a permutation when
// sorted. Cell texts are made when a cell is painted; the rows not yet read come in through
// fetchMore as the view scrolls to the end, and all of them as soon as the list has been painted.
class CListModel : public QAbstractTableModel {
 public:
  struct RowStyle {
    QColor fore, back;
    QIcon icon;
    bool bold = false;
  };

  CListModel(CList *list) : QAbstractTableModel(list), list_(list) {}

  void clear() {
    beginResetModel();
    cursor_.reset();
    filledColumn_ = -1;
    shown_ = 0;
    names_.clear();
    titles_.clear();
    order_.clear();
    position_.clear();
    checked_.clear();
    styles_.clear();
    foreById_.clear();
    placeholder_ = false;
    ++generation_;
    endResetModel();
  }

  void load(std::shared_ptr<DAL::Cursor> cursor, QStringList names, QStringList titles) {
    beginResetModel();
    cursor_ = std::move(cursor);
    shown_ = cursor_->fetched();
    names_ = std::move(names);
    titles_ = std::move(titles);
    placeholder_ = shown_ == 0;
    checked_.fill(0, rowCount());
    ++generation_;
    endResetModel();
  }

  int rowCount(const QModelIndex &parent = {}) const override {
    if (parent.isValid() || names_.isEmpty()) return 0;
    return placeholder_ ? 1 : shown_;
  }

  // The view asks for more rows when it scrolls to the last one read.
  bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && hasMore(); }
  void fetchMore(const QModelIndex &parent) override;

  bool hasMore() const { return cursor_ && !placeholder_ && (shown_ < cursor_->fetched() || !cursor_->atEnd()); }
  DAL::Cursor *cursor() const { return cursor_.get(); }
  DAL::RowRef row(int raw) const { return cursor_->row(raw); }
  // Shows the cursor's rows up to `rows`; the list is still in query order.
  void showUpTo(int rows) {
    if (rows <= shown_ || placeholder_) return;
    beginInsertRows({}, shown_, rows - 1);
    const int from = shown_;
    shown_ = rows;
    checked_.resize(rows, 0);
    tickFilled(from, rows);
    endInsertRows();
  }

  // Ticks the rows whose further column k (1-based) is not blank and unticks the others; rows read
  // later get the same, so that the rest need not be read for it.
  void checkWhereFilled(int k) {
    filledColumn_ = k;
    if (placeholder_ || shown_ == 0) return;
    tickFilled(0, shown_);
    emit dataChanged(index(0, 0), index(shown_ - 1, 0), {Qt::CheckStateRole});
  }
  // Colours the rows whose record id is among `ids`: those read later take it when shown.
  void setForeColorOf(const QSet<qint32> &ids, const QColor &c) {
    for (const qint32 id : ids)
      if (id != 0) foreById_.insert(id, c);
    if (!placeholder_ && shown_ > 0)
      emit dataChanged(index(0, 0), index(shown_ - 1, columnCount() - 1), {Qt::ForegroundRole});
  }
  int columnCount(const QModelIndex &parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
  }

  int rawOf(int row) const { return order_.isEmpty() ? row : order_[row]; }
  int rowOf(int raw) const { return position_.isEmpty() ? raw : position_[raw]; }
  bool isPlaceholder() const { return placeholder_; }
  quint64 generation() const { return generation_; }
  const QStringList &names() const { return names_; }

  QString text(int raw, int column) const {
    if (placeholder_) return column == 0 ? kNessunRecord : QString();
    const QString s = cellText(cursor_->row(raw)[column + 1]);
    return column == 0 ? s : trimBlanks(s);
  }
  QVariant tag(int raw) const { return placeholder_ ? QVariant() : cursor_->row(raw)[0]; }
  QString tagText(int raw) const {
    return placeholder_ ? QString() : DAL::NullToStr(tag(raw), DAL::vbString);
  }

  bool checkedAt(int raw) const { return raw >= 0 && raw < checked_.size() && checked_[raw]; }
  void setCheckedAt(int raw, bool on) {
    if (raw < 0 || raw >= checked_.size() || bool(checked_[raw]) == on) return;
    checked_[raw] = on;
    const QModelIndex i = index(rowOf(raw), 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
  }
  // The "no record" row is none to tick.
  bool checkableAt(const QModelIndex &index) const { return checkable_ && !placeholder_ && index.column() == 0; }
  void setCheckable(bool on) {
    if (checkable_ == on) return;
    checkable_ = on;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
  }

  RowStyle &style(int raw) { return styles_[raw]; }
  void styleChanged(int raw) {
    const int r = rowOf(raw);
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
  }

  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid()) return {};
    const int raw = rawOf(index.row());
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole: return text(raw, index.column());
      case Qt::CheckStateRole:
        if (checkableAt(index)) return checkedAt(raw) ? Qt::Checked : Qt::Unchecked;
        return {};
      default: break;
    }
    const auto it = styles_.constFind(raw);
    if (role == Qt::ForegroundRole) {
      if (it != styles_.constEnd() && it->fore.isValid()) return it->fore;
      if (foreById_.isEmpty() || placeholder_) return {};
      const auto byId = foreById_.constFind(tagToId(tag(raw)));
      return byId == foreById_.constEnd() ? QVariant() : QVariant(*byId);
    }
    if (it == styles_.constEnd()) return {};
    switch (role) {
      case Qt::BackgroundRole: return it->back.isValid() ? QVariant(it->back) : QVariant();
      case Qt::DecorationRole:
        return index.column() == 0 && !it->icon.isNull() ? QVariant(it->icon) : QVariant();
      case Qt::FontRole:
        if (it->bold) {
          QFont f;
          f.setBold(true);
          return f;
        }
        return {};
      default: return {};
    }
  }

  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (!index.isValid()) return false;
    const int raw = rawOf(index.row());
    switch (role) {
      case Qt::CheckStateRole:
        if (!checkableAt(index)) return false;
        setCheckedAt(raw, value.toInt() == Qt::Checked);
        return true;
      case Qt::ForegroundRole: style(raw).fore = value.value<QColor>(); break;
      case Qt::BackgroundRole: style(raw).back = value.value<QColor>(); break;
      case Qt::DecorationRole: style(raw).icon = value.value<QIcon>(); break;
      case Qt::FontRole: style(raw).bold = value.value<QFont>().bold(); break;
      default: return false;
    }
    styleChanged(raw);
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkableAt(index)) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return titles_.value(section);
    return {};
  }

  // Orders the rows by the texts of one column (letter case ignored); keeps the records' checks
  // and styles, which are held by record.
  void sortBy(int column, bool ascending) {
    if (placeholder_ || column < 0 || column >= columnCount()) return;
    const int n = shown_;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    for (int r = 0; r < n; ++r) keys.push_back(collator.sortKey(text(r, column)));
    QVector<int> order(n);
    for (int r = 0; r < n; ++r) order[r] = r;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const int c = keys[a].compare(keys[b]);
      return ascending ? c < 0 : c > 0;
    });
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QVector<int> rawsBefore;
    for (const QModelIndex &i : before) rawsBefore << rawOf(i.row());
    order_ = std::move(order);
    position_.resize(n);
    for (int i = 0; i < n; ++i) position_[order_[i]] = i;
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k) after << index(rowOf(rawsBefore[k]), before[k].column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
  }

 private:
  // Records [from, to), in query order.
  void tickFilled(int from, int to) {
    if (filledColumn_ < 0) return;
    for (int raw = from; raw < to; ++raw)
      checked_[raw] = filledColumn_ >= 1 && filledColumn_ < columnCount() &&
                      !cellText(cursor_->row(raw)[filledColumn_ + 1]).trimmed().isEmpty();
  }

  CList *list_;
  std::shared_ptr<DAL::Cursor> cursor_;
  int shown_ = 0;  // rows of the cursor in the list
  QStringList names_, titles_;
  QVector<int> order_;     // shown row -> record; empty while unsorted
  QVector<int> position_;  // record -> shown row
  QVector<char> checked_;  // by record
  QHash<int, RowStyle> styles_;
  QHash<qint32, QColor> foreById_;  // record id -> colour, for rows read now and later
  int filledColumn_ = -1;  // rows read are ticked where this further column is filled
  bool placeholder_ = false;
  bool checkable_ = false;
  quint64 generation_ = 0;
};

// ---------------------------------------------------------------------------------------------
// CListItem

CListModel *CListItem::model() const {
  if (!list_ || list_->model_->generation() != generation_) return nullptr;
  return list_->model_;
}
bool CListItem::isValid() const { return model() != nullptr; }
int CListItem::Index() const {
  CListModel *m = model();
  return m ? m->rowOf(raw_) + 1 : 0;
}
QString CListItem::Tag() const {
  CListModel *m = model();
  return m ? m->tagText(raw_) : QString();
}
qint32 CListItem::Id() const {
  CListModel *m = model();
  return m ? tagToId(m->tag(raw_)) : 0;
}
QString CListItem::Text() const {
  CListModel *m = model();
  return m ? m->text(raw_, 0) : QString();
}
QString CListItem::SubItems(int k) const {
  CListModel *m = model();
  return m && k >= 1 && k < m->columnCount() ? m->text(raw_, k) : QString();
}
bool CListItem::Checked() const {
  CListModel *m = model();
  return m && m->checkedAt(raw_);
}
void CListItem::setChecked(bool on) {
  if (CListModel *m = model()) m->setCheckedAt(raw_, on);
}
bool CListItem::Selected() const {
  CListModel *m = model();
  return m && list_->selectedRow() == m->rowOf(raw_);
}
void CListItem::setForeColor(const QColor &c) {
  if (CListModel *m = model()) {
    m->style(raw_).fore = c;
    m->styleChanged(raw_);
  }
}
void CListItem::setBackColor(const QColor &c) {
  if (CListModel *m = model()) {
    m->style(raw_).back = c;
    m->styleChanged(raw_);
  }
}
void CListItem::setBold(bool on) {
  if (CListModel *m = model()) {
    m->style(raw_).bold = on;
    m->styleChanged(raw_);
  }
}
void CListItem::setIcon(const QIcon &icon) {
  if (CListModel *m = model()) {
    m->style(raw_).icon = icon;
    m->styleChanged(raw_);
  }
}

// ---------------------------------------------------------------------------------------------
// CList

CList::CList(QWidget *parent) : QWidget(parent), where_(QStringLiteral(" WHERE (1=1)")) {
  QFont f(QStringLiteral("Verdana"));
  f.setPointSizeF(9.75);
  setFont(f);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new ListTable(this);
  view_->setObjectName(QStringLiteral("Lista"));
  model_ = new CListModel(this);
  view_->setModel(model_);
  view_->setItemDelegate(new TextDelegate(view_));
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setShowGrid(true);
  view_->setWordWrap(false);
  view_->setTabKeyNavigation(false);
  view_->setSortingEnabled(false);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
  QHeaderView *header = view_->horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setStretchLastSection(false);
  connect(header, &QHeaderView::sectionClicked, this, &CList::sortByColumn);
  connect(header, &QHeaderView::sectionResized, this, [this] {
    if (!applyingWidths_) userSized_ = true;
  });
  layout->addWidget(view_);
  setFocusProxy(view_);
  restTimer_.setSingleShot(true);
  restTimer_.setInterval(kRestDelayMs);
  connect(&restTimer_, &QTimer::timeout, this, [this] { readSlice(); });
  sliceTimer_.setSingleShot(true);
  sliceTimer_.setInterval(0);
  connect(&sliceTimer_, &QTimer::timeout, this, [this] { readSlice(); });
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
}

CList::~CList() = default;

void CList::setQuery(const QString &sql) {
  base_ = sql;
  Refresh();
}

QString CList::query() const {
  QString q = base_ + where_;
  if (!order_.isEmpty()) q += QStringLiteral(" ORDER BY ") + order_;
  return q;
}

void CList::setFilterText(const QString &conditions) {
  where_ = QStringLiteral(" WHERE (1=1) ") + conditions;
}

void CList::Filter(const QString &conditions) {
  setFilterText(conditions);
  Refresh();
}

void CList::ResetFilter() { where_.clear(); }

void CList::Refresh() {
  kept_ = 0;
  lastOrder_ = order_;
  restTimer_.stop();
  sliceTimer_.stop();
  restPending_ = false;
  reportedError_ = false;
  model_->clear();
  counters_.clear();
  columns_.clear();
  titleLengths_.clear();
  headerFloors_.clear();
  longest_.clear();
  kinds_.clear();
  // A failure leaves the list empty; so does one within the first rows.
  std::shared_ptr<DAL::Cursor> cursor = DAL::connection().openCursor(query());
  cursor->fetch(firstRows());
  if (cursor->error()) throw *cursor->error();
  if (Ui::Toolbar *t = Ui::Toolbar::current(); t && servesToolbar()) t->setOn(QStringLiteral("Modifica"), false);

  const int columns = std::max(0, cursor->FieldCount() - 1);
  QStringList names, titles;
  const QFontMetrics fm(font());
  for (int c = 0; c < columns; ++c) {
    const QString name = cursor->FieldName(c + 1);
    QString title = QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
    if (!title.isEmpty()) title[0] = title[0].toUpper();
    names << name;
    titles << title;
    titleLengths_ << static_cast<int>(title.size());
    headerFloors_ << fm.horizontalAdvance(name) + 16;
  }
  kinds_.fill(char(Kind::None), columns);
  longest_.fill(0, columns);
  counters_.resize(columns);
  columns_.resize(columns);
  model_->load(cursor, std::move(names), std::move(titles));
  model_->setCheckable(checkBox_);
  measure(0, model_->isPlaceholder() ? 0 : model_->rowCount());
  // Rows in query order; the direction stays for the next header click.
  view_->horizontalHeader()->setSortIndicatorShown(false);
  userSized_ = false;
  applyWidths();
  // A window that shows the highlighted row's record in its detail gets no row highlighted by a load:
  // its detail shows no row yet. Other lists (pickers) highlight their first row for Enter.
  if (model_->rowCount() > 0 && (model_->isPlaceholder() || !showsDetail())) {
    selectRow(0);
    view_->scrollToTop();
  } else if (model_->rowCount() > 0) {
    view_->scrollToTop();
  }
  if (model_->hasMore()) {
    // The rest is read once the first rows are on screen, or soon when the list is not shown.
    restPending_ = true;
    restTimer_.start();
    const quint64 load = model_->generation();
    QPointer<CList> self(this);
    cursor->setOnFinished([self, load] {
      if (self)
        QMetaObject::invokeMethod(
            self, [self, load] { if (self && self->model_->generation() == load) self->readSlice(); },
            Qt::QueuedConnection);
    });
  }
  emit AfterRefresh();
}

// Takes the values of rows [from, to) into the widths: the longest text of each column and
// whether it holds values that must show whole. The figures only grow, so rows read later
// make the same widths as one pass over every row.
void CList::measure(int from, int to) {
  const int columns = static_cast<int>(longest_.size());
  for (int r = from; r < to; ++r) {
    const DAL::RowRef row = model_->row(r);
    for (int c = 0; c < columns; ++c) {
      const int len = shownLength(row, c + 1, c == 0);
      if (len > longest_[c]) longest_[c] = len;
      if (Kind(kinds_[c]) != Kind::Text) {
        const Kind k = kindOf(row, c + 1);
        if (k != Kind::None) kinds_[c] = char(k);
      }
    }
  }
  const bool empty = model_->isPlaceholder();
  const QFontMetrics fm(font());
  for (int c = 0; c < columns; ++c) {
    counters_[c] = std::max(titleLengths_[c], longest_[c]);
    if (empty && c == 0) counters_[0] = static_cast<int>(kNessunRecord.size());
    columns_[c] = ColumnWidths::Column{.floor = headerFloors_[c]};
    if (Kind(kinds_[c]) == Kind::Fixed) {
      // Digits are the widest signs such a value holds.
      const int content = fm.horizontalAdvance(QString(longest_[c], QLatin1Char('0'))) + 12;
      columns_[c].floor = std::max(columns_[c].floor, content);
    } else if (Kind(kinds_[c]) == Kind::Text || empty) {
      columns_[c].weight = std::max(1, counters_[c]);
    }  // a column with nothing to show keeps its header's width
  }
  // The first column's tick box stands before its text.
  if (checkBox_ && !empty && columns > 0) columns_[0].floor += tickBoxWidth(view_);
}

void CList::RefreshKeepingRecord() {
  const qint32 id = RecordID();
  // The same rows as the last load, as they are now, in the order they came in then.
  const QString order = order_;
  order_ = lastOrder_;
  try {
    Refresh();
  } catch (...) {
    order_ = order;
    throw;
  }
  order_ = order;
  kept_ = id;
  settleKept();
}

void CList::settleKept() {
  if (kept_ == 0) return;
  const qint32 id = kept_;
  QObject *window = recordWindow();
  const bool editing = lockedByEditing();
  if (!model_->isPlaceholder()) {
    for (int row = 0; row < model_->rowCount(); ++row) {
      bool isNumber = false;
      if (tagToId(model_->tag(model_->rawOf(row)), &isNumber) != id || !isNumber) continue;
      kept_ = 0;
      selectRow(row);
      // The record is read again into the detail; one being edited keeps what is typed.
      if (!editing) Click();
      return;
    }
  }
  if (model_->hasMore()) return;  // still to come: the rest of the load settles it
  kept_ = 0;
  // Gone: the detail shows no record, unless it is being edited.
  if (!editing && showsDetail()) {
    Ui::CallByName(window, "Detail");
    SetToolbarButtons(false, true, true, true, true);  // as a click on no record: only "Nuovo"
  }
}

bool CList::showsDetail() const {
  const QObject *window = recordWindow();
  return window && window->metaObject()->indexOfMethod("Detail()") >= 0;
}

void CList::RefreshShownLists(QWidget *window) {
  if (!window) return;
  for (CList *list : window->findChildren<CList *>()) {
    // A checklist's ticks are the user's work in progress; a list not yet given a query has nothing.
    if (list->CheckBox() || list->base_.isEmpty() || !list->isVisibleTo(window)) continue;
    try {
      list->RefreshKeepingRecord();
    } catch (const DAL::DbError &e) {
      Ui::showQueryError(e);
    }
  }
}

int CList::firstRows() const {
  const QScreen *screen = this->screen();
  const int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
  const int screenRows = screen ? screen->geometry().height() / rowHeight + 1 : 0;
  return std::max(kFirstRowsAtLeast, screenRows);
}

void CList::showMore(int more) const {
  auto *self = const_cast<CList *>(this);  // reading on is no change the caller sees
  DAL::Cursor *cursor = model_->cursor();
  if (!cursor) return;
  if (model_->hasMore()) {
    const int from = model_->rowCount();
    const int want = more < 0 ? std::numeric_limits<int>::max() : from + more;
    if (more < 0)
      cursor->finish();
    else if (cursor->fetched() < want)
      cursor->fetch(want - cursor->fetched());
    const int to = std::min(want, cursor->fetched());
    if (to > from) {
      model_->showUpTo(to);
      self->measure(from, to);
      if (!userSized_) self->applyWidths();
    }
  }
  // The record to highlight again may be among the rows just read, or known to be gone: settled on
  // the next turn, not inside whatever asked for the rows.
  if (kept_ != 0 && !keptQueued_) {
    self->keptQueued_ = true;
    QMetaObject::invokeMethod(self, [self, load = model_->generation()] {
      self->keptQueued_ = false;
      if (self->model_->generation() == load) self->settleKept();
    }, Qt::QueuedConnection);
  }
  if (!model_->hasMore()) {
    self->restPending_ = false;
    self->restTimer_.stop();
    self->sliceTimer_.stop();
    // Whatever was read stays listed; the failure is told once.
    if (cursor->error() && !reportedError_) {
      self->reportedError_ = true;
      Ui::showQueryError(*cursor->error());
    }
  }
}

void CList::showRead(int from) {
  // Rows the connection has read already (it finished the cursor on its own, see
  // Cursor::setOnFinished) are shown a slice at a time too.
  const int to = std::min(model_->cursor()->fetched(), from + kMoreRows);
  if (to <= from) return;
  model_->showUpTo(to);
  measure(from, to);
}

void CList::readSlice() {
  restTimer_.stop();
  restPending_ = false;
  DAL::Cursor *cursor = model_->cursor();
  if (!cursor) return;
  QElapsedTimer clock;
  clock.start();
  while (model_->hasMore() && clock.nsecsElapsed() < kSliceNs) {
    const int from = model_->rowCount();
    if (cursor->fetched() == from) cursor->fetch(kMoreRows);
    showRead(from);
  }
  if (!userSized_) applyWidths();
  if (model_->hasMore())
    sliceTimer_.start();
  else
    showMore(0);  // what ends the reading: a failure is told
}

void CListModel::fetchMore(const QModelIndex &parent) {
  if (!parent.isValid()) list_->showMore(kMoreRows);
}

void CList::applyWidths() {
  const int columns = model_->columnCount();
  if (columns == 0) return;
  const int width = view_->viewport()->width() > 0 ? view_->viewport()->width() : this->width();
  const QVector<int> widths = ColumnWidths::share(width, columns_);
  applyingWidths_ = true;
  for (int c = 0; c < columns && c < widths.size(); ++c) view_->setColumnWidth(c, widths[c]);
  applyingWidths_ = false;
}

void CList::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The widths follow the list's size until the user sizes a column by hand.
  if (!userSized_) applyWidths();
}

void CList::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) order_.clear();
}

void CList::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) order_.clear();
}

bool CList::hasRow(int row) const {
  if (row < model_->rowCount()) return true;
  showMore(-1);
  return row < model_->rowCount();
}

int CList::count() const {
  showMore(-1);
  return model_->rowCount();
}

int CList::selectedRow() const {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void CList::selectRow(int row) {
  const QModelIndex i = model_->index(row, 0);
  view_->selectionModel()->setCurrentIndex(i,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view_->scrollTo(i);
}

qint32 CList::RecordID() const {
  const int row = selectedRow();
  if (row < 0) return 0;
  return tagToId(model_->tag(model_->rawOf(row)));
}

void CList::setRecordID(qint32 id) {
  if (model_->rowCount() == 0) return;
  int found = -1;
  const int current = selectedRow();
  if (model_->isPlaceholder()) {
    found = current;  // the placeholder keeps its selection
  } else {
    for (int row = 0; hasRow(row); ++row) {
      bool isNumber = false;
      const qint32 rowId = tagToId(model_->tag(model_->rawOf(row)), &isNumber);
      if (isNumber ? rowId == id : row == current) {
        found = row;
        break;
      }
    }
  }
  if (found < 0) {
    view_->selectionModel()->clearSelection();
    return;
  }
  selectRow(found);
  Click();
  view_->setFocus();
}

void CList::clearHighlight() { view_->selectionModel()->clearSelection(); }

int CList::SelIndex() const {
  const int row = selectedRow();
  return row < 0 ? -1 : row + 1;
}

void CList::setSelIndex(int position) {
  if (position > model_->rowCount()) showMore(-1);
  if (position < 1 || position > model_->rowCount()) return;
  selectRow(position - 1);
}

int CList::IndexOf(qint32 id) const {
  if (model_->isPlaceholder()) return 0;
  for (int row = 0; hasRow(row); ++row) {
    bool isNumber = false;
    if (tagToId(model_->tag(model_->rawOf(row)), &isNumber) == id && isNumber) return row + 1;
  }
  return 0;
}

void CList::setCheckBox(bool on) {
  checkBox_ = on;
  model_->setCheckable(on);
}

CListItem CList::ListItem(int position) const {
  if (position > model_->rowCount()) showMore(-1);
  if (position < 1 || position > model_->rowCount()) return {};
  return CListItem(const_cast<CList *>(this), model_->rawOf(position - 1), model_->generation());
}

QList<CListItem> CList::Items() const {
  showMore(-1);
  QList<CListItem> items;
  const int n = model_->rowCount();
  items.reserve(n);
  for (int row = 0; row < n; ++row)
    items.append(CListItem(const_cast<CList *>(this), model_->rawOf(row), model_->generation()));
  return items;
}

QList<qint32> CList::CheckedIds() const {
  showMore(-1);
  QList<qint32> ids;
  if (model_->isPlaceholder()) return ids;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const int raw = model_->rawOf(row);
    if (model_->checkedAt(raw)) ids << tagToId(model_->tag(raw));
  }
  return ids;
}

QList<qint32> CList::UncheckedIds() const {
  showMore(-1);
  QList<qint32> ids;
  if (model_->isPlaceholder()) return ids;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const int raw = model_->rawOf(row);
    const qint32 id = tagToId(model_->tag(raw));
    if (!model_->checkedAt(raw) && !ids.contains(id)) ids << id;
  }
  return ids;
}

void CList::setAllChecked(bool on) {
  for (CListItem item : Items()) item.setChecked(on);
}

void CList::CheckWhereFilled(int k) { model_->checkWhereFilled(k); }

void CList::setForeColorOf(const QSet<qint32> &ids, const QColor &c) { model_->setForeColorOf(ids, c); }

QObject *CList::recordWindow() const {
  for (QWidget *w = parentWidget(); w; w = w->parentWidget())
    if (qobject_cast<Ui::Form *>(w) || w->isWindow()) return w;
  return nullptr;
}

bool CList::servesToolbar() const {
  const auto *form = qobject_cast<const Ui::Form *>(recordWindow());
  return !form || form->isChildWindow();
}

bool CList::stillServesToolbar() const {
  const QWidget *active = WindowRegistry::instance().activeChild();
  return servesToolbar() && (!active || active->isAncestorOf(this));
}

void CList::Click() {
  bool cancel = false;
  emit OnClick(cancel);
  if (cancel) return;
  const bool toolbar = servesToolbar();
  if (RecordID() != 0) {
    if (toolbar) SetToolbarButtons(false, false, true, true, true);
    Ui::CallByName(recordWindow(), "Detail");  // a window without Detail is no failure
  } else if (toolbar) {
    SetToolbarButtons(false, true, true, true, true);
  }
}

void CList::DoubleClick() {
  const bool toolbar = servesToolbar();
  if (toolbar) SetToolbarButtons(true, true, false, false, true);
  const bool edited = Ui::CallByName(recordWindow(), "EditRow");
  const bool stillToolbar = toolbar && stillServesToolbar();
  if (edited) {
    if (stillToolbar) SetToolbarButtons(true, false, false, false, true);
    DAL::MarkUnchanged(qobject_cast<QWidget *>(recordWindow()));
  } else if (stillToolbar) {
    SetToolbarButtons(false, true, true, true, true);
  }
  emit AfterEditRow();
}

void CList::sortByColumn(int column) {
  showMore(-1);  // every row takes part in the order
  ascending_ = !ascending_;
  const int row = selectedRow();
  const int raw = row < 0 ? -1 : model_->rawOf(row);
  model_->sortBy(column, ascending_);
  QHeaderView *header = view_->horizontalHeader();
  header->setSortIndicatorShown(true);
  header->setSortIndicator(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  if (raw >= 0) view_->scrollTo(model_->index(model_->rowOf(raw), 0));
}

bool CList::lockedByEditing() const {
  auto *window = qobject_cast<QWidget *>(recordWindow());
  return window && DAL::IsEditing(window);
}

bool CList::eventFilter(QObject *watched, QEvent *event) {
  // While its window's record is being edited the list stays on that record: a click would
  // show another one over what is typed. "Salva" or "Annulla" free it.
  if ((watched == view_->viewport() &&
       (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick)) ||
      (watched == view_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))) {
    if (lockedByEditing()) {
      const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
      const bool navigation =
          !key || QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End,
                     Qt::Key_Return, Qt::Key_Enter}
              .contains(static_cast<QKeyEvent *>(event)->key());
      if (navigation) return true;
    }
  }
  if (watched == view_->viewport()) {
    switch (event->type()) {
      case QEvent::Paint:
        // The first rows are on screen: the rest is read from the next turn of the event loop.
        if (restPending_) {
          restPending_ = false;
          restTimer_.stop();
          sliceTimer_.start();
        }
        break;
      case QEvent::Resize:
        // The viewport gets its final width only after the control's own resize.
        if (!userSized_) applyWidths();
        break;
      case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A new click starts here: the release of the last double click may never have come
        // (a box opened by EditRow took it), so it must not swallow this click's release.
        skipNextRelease_ = false;
        // A press below the last row keeps the selection, as the click then acts on it.
        if (me->button() == Qt::LeftButton && !view_->indexAt(me->position().toPoint()).isValid())
          return true;
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton) break;
        if (redelivering_) break;
        if (skipNextRelease_) {
          skipNextRelease_ = false;
          break;
        }
        // Let the view finish the click (a tick box toggles on release) before the window acts.
        redelivering_ = true;
        QApplication::sendEvent(view_->viewport(), event);
        redelivering_ = false;
        Click();
        return true;
      }
      case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
          skipNextRelease_ = true;
          DoubleClick();
          return true;
        }
        break;
      default: break;
    }
  } else if (watched == view_ && event->type() == QEvent::KeyRelease) {
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->isAutoRepeat()) return false;
    switch (ke->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down: Click(); break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (QWidget *picker = WindowRegistry::instance().existing(QStringLiteral("HelpDialog"));
            picker && picker->isVisible())
          DoubleClick();
        break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
