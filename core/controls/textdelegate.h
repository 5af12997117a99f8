#pragma once

#include <QCache>
#include <QFont>
#include <QStyledItemDelegate>

class QTextLayout;

// The item delegate of the lists: paints a cell that shows one line of text (no tick box, no
// icon, no line breaks) with a single text layout, where the style's own item painting lays
// the same text out five or six times, and keeps the last few hundred layouts: a list painted
// again (scrolled back, its window deactivated) only draws them. The pixels are the style's:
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

 private:
  struct Key {
    QString text;
    QFont font;
    int width;
    int alignment;
    bool operator==(const Key &) const = default;
    friend size_t qHash(const Key &k, size_t seed = 0) {
      return qHashMulti(seed, k.text, k.font, k.width, k.alignment);
    }
  };
  struct Shown;  // a cell's text laid out, elided where it does not fit
  mutable QCache<Key, Shown> shown_;
};
