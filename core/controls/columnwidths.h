#pragma once

#include <QStringView>
#include <QVector>

class QAbstractItemView;

// How the columns of a list share its width. A column of dates, times, numbers or yes/no values
// is as wide as its content and its header, no more and no less; text columns share what is left
// in proportion to their longest texts, none narrower than its header. When the fixed columns and
// the headers do not fit, the list scrolls.
//
//   QVector<ColumnWidths::Column> c = {{.floor = 90}, {.floor = 40, .weight = 35}};
//   const QVector<int> widths = ColumnWidths::share(view->viewport()->width(), c);
//   ColumnWidths::keepFitted(tree);  // a list filled by hand: measured again on every change
namespace ColumnWidths {

struct Column {
  int floor = 0;   // pixels: the header's, and a fixed column's content
  int weight = 0;  // a text column's longest text, in characters; 0 for a fixed column
};

// Widths that fill `width` exactly where the floors leave room for it. Without any text column
// the fixed ones share the room left over in proportion to their floors.
QVector<int> share(int width, const QVector<Column> &columns);

// Whether a text reads as a date, a time, a number or a yes/no value (digits and their signs,
// "Si", "No"): such a column must show whole.
bool looksFixed(QStringView text);
bool looksFixed(const char *utf8, qsizetype size);

// For a list view filled by hand (a tree or table widget): sizes its columns by the rule above
// from the shown texts (a ticked cell's box included), again whenever its rows change or its
// viewport is resized, and at once when called again (after a column is hidden or shown). A
// hidden column keeps no room.
void keepFitted(QAbstractItemView *view);

}  // namespace ColumnWidths
