#include "formbuilder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <stdexcept>

namespace Forms {

Field::Made Field::create(QWidget *parent) const {
  if (kind_ != Kind::Control) return {};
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
