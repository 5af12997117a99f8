#include "textdelegate.h"

#include <QApplication>
#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

namespace {

// The style whose item painting the short path repeats step by step. Any other, a proxy or a
// style sheet's included, keeps its own.
bool knownStyle(const QStyle *style) {
  return style && qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
}

// One line of printable text: a line break or a control sign makes the style lay out lines.
bool oneLine(const QString &text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
      return false;
  }
  return true;
}

// The text laid out on one line of `width`, at the line's own position.
void layOut(QTextLayout &layout, const QTextOption &option, int width) {
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
}

struct Key {
  QString text;
  QFont font;
  int width;
  int alignment;
  bool operator==(const Key &) const = default;
  friend size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.text, k.font, k.width, k.alignment); }
};

// A cell's text laid out, elided where it does not fit.
struct Shown {
  QTextLayout layout;  // what is drawn
  QSize size;          // the whole text's, which places it in the cell
};

// Enough for a few screens of each of the lists open at once.
constexpr int kKeptLayouts = 2048;

// Shared by the lists, emptied with the last of them: a layout keeps fonts that must not
// outlive the application.
struct Store {
  QCache<Key, Shown> shown{kKeptLayouts};
  int lists = 0;
};
Store &store() {
  static Store s;
  return s;
}

}  // namespace

TextDelegate::TextDelegate(QObject *parent) : QStyledItemDelegate(parent) { ++store().lists; }

TextDelegate::~TextDelegate() {
  if (--store().lists == 0) store().shown.clear();
}

bool TextDelegate::paintsPlainly(const QStyleOptionViewItem &o) {
  const QStyle *style = o.widget ? o.widget->style() : QApplication::style();
  return knownStyle(style) && o.showDecorationSelected && o.direction == Qt::LeftToRight &&
         o.decorationPosition == QStyleOptionViewItem::Left && o.textElideMode == Qt::ElideRight &&
         !(o.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                         QStyleOptionViewItem::WrapText)) &&
         !(o.state & QStyle::State_Editing) && oneLine(o.text);
}

void TextDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QStyleOptionViewItem o = option;
  initStyleOption(&o, index);
  if (!paintsPlainly(o)) {
    QStyledItemDelegate::paint(p, option, index);
    return;
  }
  const QWidget *widget = o.widget;
  const QStyle *style = widget ? widget->style() : QApplication::style();
  p->save();
  p->setClipRect(o.rect);
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, widget);

  if (!o.text.isEmpty()) {
    QPalette::ColorGroup cg = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (cg == QPalette::Normal && !(o.state & QStyle::State_Active)) cg = QPalette::Inactive;
    p->setPen(o.palette.color(cg, o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));

    // Without tick box and icon the text has the whole cell, less the focus frame's margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = o.rect.adjusted(margin, 0, -margin, 0);
    Key key{o.text, o.font, textRect.width(), int(o.displayAlignment)};
    Shown *cell = store().shown.object(key);
    if (!cell) {
      QTextOption textOption;
      textOption.setWrapMode(QTextOption::ManualWrap);
      textOption.setTextDirection(o.direction);
      textOption.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
      cell = new Shown;
      cell->layout.setText(o.text);
      cell->layout.setFont(o.font);
      layOut(cell->layout, textOption, textRect.width());
      cell->size = cell->layout.boundingRect().size().toSize();
      if (cell->layout.lineCount() > 0 && cell->layout.lineAt(0).naturalTextWidth() > textRect.width()) {
        cell->layout.setText(QFontMetrics(o.font).elidedText(o.text, o.textElideMode, textRect.width()));
        layOut(cell->layout, textOption, textRect.width());
      }
      cell->layout.setCacheEnabled(true);  // drawn again without shaping
      store().shown.insert(std::move(key), cell);
    }
    const QPointF at(textRect.x(),
                     QStyle::alignedRect(Qt::LayoutDirectionAuto, o.displayAlignment, cell->size, textRect).top());
    cell->layout.draw(p, at);
  }

  if (o.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect f;
    f.QStyleOption::operator=(o);
    f.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &o, widget);
    f.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    const QPalette::ColorGroup cg = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    f.backgroundColor =
        o.palette.color(cg, o.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &f, p, widget);
  }
  p->restore();
}
