#include "formbuilder.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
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
    // A control that hands its focus to a part of its own (a date picker to its box) is one
    // stop, its parts moving with it.
    const QWidget *proxy = w->focusProxy();
    const bool whole = proxy && w->isAncestorOf(proxy) && (w->focusPolicy() & Qt::TabFocus);
    if ((w->focusPolicy() & Qt::TabFocus) && (!proxy || whole)) out << w;
    if (!whole && !isLeafControl(w)) collectInReadingOrder(w, out);
  }
}

// A control made of parts that hands its focus to one of them (a date or record picker) takes the
// focus as that part does, so that it moves in the tab order as one stop with its parts: Tab
// stops on such a control by its part's policy wherever the control itself sits in the chain.
void takesTabAsOneStop(QWidget *control) {
  QWidget *part = control->focusProxy();
  if (control->focusPolicy() != Qt::NoFocus || !part || !control->isAncestorOf(part)) return;
  while (part->focusProxy()) part = part->focusProxy();
  control->setFocusPolicy(part->focusPolicy());  // handed on to the part, which keeps it
}

// Keeps a window's tab order in its visual order: controls are made in whatever order suits the
// code, and frames shown later (a detail area) are placed only then; so the order is set again
// whenever the window or one of its form containers is shown.
class VisualTabOrder : public QObject {
 public:
  explicit VisualTabOrder(QWidget *root) : QObject(root), root_(root) {
    setObjectName(QStringLiteral("VisualTabOrder"));
    root->installEventFilter(this);
    containers_.insert(root);
  }
  void watch(QWidget *container) {
    if (containers_.contains(container)) return;
    containers_.insert(container);
    container->installEventFilter(this);
  }
  // A control a window shows only at times (a box for some records) is placed by its layout
  // only once shown: it takes its place in the order then.
  void watchControl(QWidget *control) { control->installEventFilter(this); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Show) return false;
    // A window or frame shown: its controls are shown with it, ordered once.
    if (containers_.contains(watched)) orderTabsByPosition(root_);
    // What is shown inside a shown window is placed by its layout only afterwards.
    if (!pending_) {
      pending_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            pending_ = false;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            orderTabsByPosition(root_);
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget *root_;
  QSet<QObject *> containers_;
  bool pending_ = false;
};

class DefaultButton : public QObject {
 public:
  DefaultButton(QWidget *window, QPushButton *button) : QObject(window), window_(window), button_(button) {
    button->setDefault(true);
    window->installEventFilter(this);
  }

 protected:
  // Sees the keys the window's controls left unused on their way up to the window.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    QPushButton *target = qobject_cast<QPushButton *>(QApplication::focusWidget());
    if (!target || !window_->isAncestorOf(target)) target = button_;
    if (!target || !target->isVisible() || !target->isEnabled()) return false;
    target->click();
    return true;
  }

 private:
  QWidget *window_;
  QPointer<QPushButton> button_;
};

VisualTabOrder *followVisualOrder(QWidget *container) {
  QWidget *root = container;
  while (root->parentWidget()) root = root->parentWidget();
  auto *order = root->findChild<VisualTabOrder *>(QStringLiteral("VisualTabOrder"), Qt::FindDirectChildrenOnly);
  if (!order) order = new VisualTabOrder(root);
  order->watch(container);
  return order;
}

}  // namespace

void orderTabsByPosition(QWidget *root) {
  QList<QWidget *> chain;
  collectInReadingOrder(root, chain);
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

bool focusRound(QWidget *root, bool next) {
  QWidget *focus = QApplication::focusWidget();
  if (!focus || !root->isAncestorOf(focus)) return false;
  QList<QWidget *> chain;
  collectInReadingOrder(root, chain);
  QList<QWidget *> stops;
  for (QWidget *w : chain)
    if (w->isVisibleTo(root) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) stops << w;
  if (stops.size() < 2) return false;
  QWidget *end = next ? stops.last() : stops.first();
  if (focus != end && !end->isAncestorOf(focus)) return false;
  // A control of several stops (a date picker's tick and box) is left from its last one, or its
  // first going back.
  const auto step = [next](QWidget *w) { return next ? w->nextInFocusChain() : w->previousInFocusChain(); };
  for (QWidget *w = step(focus); w && end->isAncestorOf(w); w = step(w))
    if (!w->focusProxy() && w->isVisibleTo(root) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      return false;
  (next ? stops.first() : stops.last())->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

Field::Made Field::create(QWidget *parent) const {
  if (kind_ != Kind::Control) return {};
  VisualTabOrder *order = followVisualOrder(parent);
  Made made;
  made.control = make_(parent, hasCaption_ ? caption_ : QString());
  order->watchControl(made.control);
  made.control->setObjectName(name_);
  takesTabAsOneStop(made.control);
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

void setDefaultButton(QWidget *window, QPushButton *button) { new DefaultButton(window, button); }

QLabel *labelOf(const QWidget *control) {
  if (!control || !control->parentWidget()) return nullptr;
  for (QLabel *label : control->parentWidget()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
    if (label->buddy() == control) return label;
  return nullptr;
}

}  // namespace Forms
