#include "formbuilder.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <algorithm>
#include <stdexcept>

namespace Forms {
namespace {

// A control that keeps its inner parts in an order of its own.
bool isLeafControl(const QWidget *w) {
  if (qobject_cast<const QScrollArea *>(w)) return false;  // a plain container that scrolls
  return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
         qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
         qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractScrollArea *>(w);
}

// Siblings in reading order: rows from the top, each row from the left. A widget belongs to a
// row while its middle lies within the height of the row's first widget.
QList<QWidget *> inReadingOrder(QList<QWidget *> widgets) {
  std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget *a, const QWidget *b) {
    return a->geometry().top() < b->geometry().top();
  });
  QList<QWidget *> ordered;
  for (qsizetype start = 0; start < widgets.size();) {
    const QRect first = widgets[start]->geometry();
    qsizetype end = start + 1;
    while (end < widgets.size() && widgets[end]->geometry().center().y() <= first.bottom()) ++end;
    QList<QWidget *> row = widgets.mid(start, end - start);
    std::stable_sort(row.begin(), row.end(), [](const QWidget *a, const QWidget *b) {
      return a->geometry().left() < b->geometry().left();
    });
    ordered += row;
    start = end;
  }
  return ordered;
}

void collectInReadingOrder(QWidget *container, QList<QWidget *> &out) {
  QList<QWidget *> children;
  for (QObject *o : container->children())
    if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow()) children << w;
  for (QWidget *w : inReadingOrder(children)) {
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) out << w;
    if (!isLeafControl(w)) collectInReadingOrder(w, out);
  }
}

// Keeps a window's tab order in its visual order: controls are made in whatever order suits the
// code, and frames shown later (a detail area) are placed only then; so the order is set again
// whenever the window or one of its form containers is shown.
class VisualTabOrder : public QObject {
 public:
  explicit VisualTabOrder(QWidget *root) : QObject(root), root_(root) {
    setObjectName(QStringLiteral("VisualTabOrder"));
    root->installEventFilter(this);
  }
  void watch(QWidget *container) {
    if (container != root_) container->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::Show) return false;
    orderTabsByPosition(root_);
    // A frame shown inside a shown window is placed by its layout only afterwards.
    if (!pending_) {
      pending_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            pending_ = false;
            orderTabsByPosition(root_);
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget *root_;
  bool pending_ = false;
};

void followVisualOrder(QWidget *container) {
  QWidget *root = container;
  while (root->parentWidget()) root = root->parentWidget();
  auto *order = root->findChild<VisualTabOrder *>(QStringLiteral("VisualTabOrder"), Qt::FindDirectChildrenOnly);
  if (!order) order = new VisualTabOrder(root);
  order->watch(container);
}

}  // namespace

void orderTabsByPosition(QWidget *root) {
  QList<QWidget *> chain;
  collectInReadingOrder(root, chain);
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

Field::Made Field::create(QWidget *parent) const {
  if (kind_ != Kind::Control) return {};
  followVisualOrder(parent);
  Made made;
  made.control = make_(parent, hasCaption_ ? caption_ : QString());
  made.control->setObjectName(name_);
  if (tag_.text) made.control->setProperty("tag", QString::fromLatin1(tag_.text));
  if (hasLabel_) {
    made.label = new QLabel(label_.text, parent);
    made.label->setObjectName(label_.name.isEmpty() ? QStringLiteral("lbl") + name_ : label_.name);
    made.label->setBuddy(made.control);
  }
  return made;
}

Grid::Grid(QWidget *container, int columns) : container_(container), columns_(qMax(columns, 1)) {
  if (!container->layout()) new QGridLayout(container);
  layout_ = qobject_cast<QGridLayout *>(container->layout());
  if (!layout_) throw std::logic_error("the form's container is laid out by another kind of layout");
  firstRow_ = layout_->count() == 0 ? 0 : layout_->rowCount();
}

Grid &Grid::add(std::initializer_list<Field> fields) {
  for (const Field &field : fields) add(field);
  return *this;
}

Grid &Grid::add(const Field &field, Qt::Alignment alignment) {
  if (field.isBreak()) {
    endRow();
    return *this;
  }
  const int row = firstRow_ + pair_ / columns_;
  const int column = (pair_ % columns_) * 2;
  ++pair_;
  const Field::Made made = field.create(container_);
  if (!made.control) return *this;  // an empty pair
  if (made.label) {
    layout_->addWidget(made.label, row, column);
    layout_->addWidget(made.control, row, column + 1, alignment);
  } else {
    layout_->addWidget(made.control, row, column, 1, 2, alignment);
  }
  return *this;
}

Grid &Grid::addRow(const Field &field) {
  endRow();
  const Field::Made made = field.create(container_);
  if (made.control) layout_->addWidget(made.control, firstRow_ + pair_ / columns_, 0, 1, columns_ * 2);
  pair_ += columns_;
  return *this;
}

Grid &Grid::addRow(QLayout *layout) {
  endRow();
  layout_->addLayout(layout, firstRow_ + pair_ / columns_, 0, 1, columns_ * 2);
  pair_ += columns_;
  return *this;
}

void Grid::endRow() {
  if (pair_ % columns_ != 0) pair_ += columns_ - pair_ % columns_;
}

QWidget *make(QWidget *parent, const Field &field) { return field.create(parent).control; }

QHBoxLayout *buttonRow(QWidget *parent, std::initializer_list<Field> buttons) {
  auto *row = new QHBoxLayout;
  row->addStretch();
  for (const Field &button : buttons)
    if (QWidget *control = make(parent, button)) row->addWidget(control);
  return row;
}

QLabel *labelOf(const QWidget *control) {
  if (!control || !control->parentWidget()) return nullptr;
  for (QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
    if (label->buddy() == control) return label;
  return nullptr;
}

}  // namespace Forms
