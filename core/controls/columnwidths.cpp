/*
 * Sizes the columns of item views so that together they fill the viewport. share divides a width
 * among columns by weight while keeping each column at least its floor; looksFixed tells short
 * fixed-format values (numbers, dates, times, "Si"/"No") from free text; fit turns a view's titles
 * and cells into floors and weights and resizes its header sections. keepFitted attaches a Fitter
 * that refits on viewport resizes and, batched to the next event-loop turn, after model changes.
 */
#include "columnwidths.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <cmath>

namespace ColumnWidths {

QVector<int> share(int width, const QVector<Column> &columns) {
  const int n = static_cast<int>(columns.size());
  QVector<int> weights(n);
  bool anyText = false;
  for (int c = 0; c < n; ++c) anyText = anyText || columns[c].weight > 0;
  // Weights are text lengths; when no column has text, the floors serve as weights, so the width
  // spreads in proportion to them.
  for (int c = 0; c < n; ++c) weights[c] = anyText ? columns[c].weight : columns[c].floor;
  // A column whose share would fall below its floor keeps its floor and gives up its share; the
  // others divide what remains.
  QVector<bool> atFloor(n, false);
  qint64 rest = width, restTotal = 0;
  for (int c = 0; c < n; ++c) restTotal += weights[c];
  // Repeats until stable, since each column sent to its floor lowers rest and can push others
  // below theirs. Example: width 100, floors 30/10, weights 1/9: column 0 would get 10 < 30, so it
  // takes 30; the remaining 70 then go to column 1.
  for (bool changed = true; changed;) {
    changed = false;
    for (int c = 0; c < n; ++c) {
      if (atFloor[c]) continue;
      if (weights[c] > 0 && restTotal > 0 && double(rest) * weights[c] / double(restTotal) >= columns[c].floor)
        continue;
      atFloor[c] = true;
      rest -= columns[c].floor;
      restTotal -= weights[c];
      changed = true;
    }
  }
  // Shares rounded on their running sum, so that together they make the width exactly.
  QVector<int> widths(n);
  // Example: rest 10, weights 1/1/1: running targets 3, 7, 10 give widths 3, 4, 3. When the floors
  // alone exceed the width, every column keeps its floor and the sum exceeds the width.
  qint64 done = 0;
  long placed = 0;
  for (int c = 0; c < n; ++c) {
    int w = columns[c].floor;
    if (!atFloor[c] && restTotal > 0) {
      done += weights[c];
      const long upTo = std::lround(double(rest) * double(done) / double(restTotal));
      w = std::max(w, static_cast<int>(upTo - placed));
      placed = upTo;
    }
    widths[c] = w;
  }
  return widths;
}

namespace {

template <typename Char>
bool fixedChars(const Char *b, const Char *e) {
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  // Blank text and text longer than 24 characters count as free text.
  if (b == e || e - b > 24) return false;
  // The two-letter "Si" and "No" count as fixed.
  if (e - b == 2 && ((b[0] == 'S' && b[1] == 'i') || (b[0] == 'N' && b[1] == 'o'))) return true;
  bool digit = false;
  for (; b < e; ++b) {
    const auto c = *b;
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '/' && c != ':' && c != ',' && c != '.' && c != '-' && c != '+' && c != '%' && c != ' ')
      return false;
  }
  // Only separators and no digit, such as "--", is text.
  return digit;
}

}  // namespace

bool looksFixed(QStringView text) {
  return fixedChars(reinterpret_cast<const char16_t *>(text.utf16()),
                    reinterpret_cast<const char16_t *>(text.utf16()) + text.size());
}

// Non-ASCII bytes match none of the accepted characters, so such text counts as free text.
bool looksFixed(const char *utf8, qsizetype size) { return fixedChars(utf8, utf8 + size); }

namespace {

QHeaderView *headerOf(QAbstractItemView *view) {
  if (auto *tree = qobject_cast<QTreeView *>(view)) return tree->header();
  if (auto *table = qobject_cast<QTableView *>(view)) return table->horizontalHeader();
  return nullptr;
}

void fit(QAbstractItemView *view) {
  QAbstractItemModel *model = view->model();
  QHeaderView *header = headerOf(view);
  if (!model || !header) return;
  const int columns = model->columnCount();
  const int rows = model->rowCount();
  const QFontMetrics fm(view->font());
  // A ticked cell shows its box before the text.
  const int tick = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) +
                   2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 2;
  QVector<Column> c(columns);
  for (int col = 0; col < columns; ++col) {
    if (header->isSectionHidden(col)) continue;  // no width of its own: it takes none
    const QString title = model->headerData(col, Qt::Horizontal).toString();
    int longest = static_cast<int>(title.size()), content = 0;
    bool fixed = false, text = false;
    for (int row = 0; row < rows; ++row) {
      const QModelIndex cell = model->index(row, col);
      const QString s = cell.data().toString();
      const int box = cell.data(Qt::CheckStateRole).isValid() ? tick : 0;
      content = std::max(content, box);
      // Blank cells still count their check box but set neither kind.
      if (s.trimmed().isEmpty()) continue;
      (looksFixed(s) ? fixed : text) = true;
      longest = std::max(longest, static_cast<int>(s.size()));
      content = std::max(content, box + fm.horizontalAdvance(s));
    }
    const int headerFloor = header->fontMetrics().horizontalAdvance(title) + 16;
    // A column of only fixed values is floored at its widest content and, with no weight, does not
    // grow; any text makes the column share by its longest string in characters.
    c[col].floor = fixed && !text ? std::max(headerFloor, content + 12) : headerFloor;
    c[col].weight = text ? longest : 0;  // an empty column keeps its header's width
  }
  const QVector<int> widths = share(view->viewport()->width(), c);
  for (int col = 0; col < columns; ++col)
    if (!header->isSectionHidden(col)) header->resizeSection(col, widths[col]);
}

// Refits once the events of a change are over: a tree filled row by row is measured once.
class Fitter : public QObject {
 public:
  explicit Fitter(QAbstractItemView *view) : QObject(view), view_(view) {
    view->viewport()->installEventFilter(this);
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    // Single-shot with zero interval: a burst of row inserts keeps restarting the timer, so fit
    // runs once after the burst.
    connect(&timer_, &QTimer::timeout, this, [this] {
      if (view_) fit(view_);
    });
    if (QAbstractItemModel *m = view->model()) {
      for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m, signal, this, [this] { timer_.start(); });
      connect(m, &QAbstractItemModel::modelReset, this, [this] { timer_.start(); });
      connect(m, &QAbstractItemModel::dataChanged, this, [this] { timer_.start(); });
    }
    fit(view);
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    // Refits at once on resize; returning false lets the view handle the event too.
    if (event->type() == QEvent::Resize && view_ && watched == view_->viewport()) fit(view_);
    return false;
  }

 private:
  QPointer<QAbstractItemView> view_;
  QTimer timer_;
};

}  // namespace

void keepFitted(QAbstractItemView *view) {
  if (!view) return;
  // The property marks a view that already has a Fitter, so a second call only refits instead of
  // attaching another.
  if (view->property("columnWidthsFitted").toBool()) {
    fit(view);
    return;
  }
  view->setProperty("columnWidthsFitted", true);
  new Fitter(view);
}

}  // namespace ColumnWidths
