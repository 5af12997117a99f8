#pragma once

#include <QStyledItemDelegate>

// The item delegate of the lists: paints a cell that shows one line of text (no tick box, no
// icon, no line breaks) with a single text layout, where the style's own item painting lays
// the same text out five or six times, and keeps the last few thousand layouts, one store for
// every list: a list painted again (scrolled back, its window deactivated, opened again) only
// draws them. The store is emptied when the last list goes. The pixels are the style's:
// same elision, fonts, colours, selection and focus frame. Any other cell, or a style whose
// item painting may differ, goes through QStyledItemDelegate unchanged.
//
//   view->setItemDelegate(new TextDelegate(view));
class TextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TextDelegate(QObject *parent = nullptr);
  ~TextDelegate() override;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  // Whether the short path can paint this cell (its option already filled from the index).
  static bool paintsPlainly(const QStyleOptionViewItem &option);
};
