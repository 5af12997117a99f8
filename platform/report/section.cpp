/*
 * Builds the items of a report section and looks them up by name. Each builder makes an Item of
 * one kind at a twip rectangle, fills the private fields that kind uses and appends it through
 * add. SectionEvent uses the same case-insensitive lookup to record one instance's text and
 * visibility changes by item index.
 */
#include "section.h"

#include <QFontDatabase>

namespace Report {

// Chosen once and cached in a static: the first preferred name found among the installed families,
// tried in order and ignoring case, returned with its installed spelling.
QString defaultFontFamily() {
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const QString &want : {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")})
      for (const QString &f : families)
        if (f.compare(want, Qt::CaseInsensitive) == 0) return f;
    return QStringLiteral("Verdana");  // let the font matcher find its nearest
  }();
  return family;
}

Font Item::resolvedFont(const Font &inherited) const {
  // An own font replaces the inherited one whole, and the bold and size overrides then apply on
  // top. Example: inherited size 10, no own font and setPointSize(12) give size 12.
  Font f = font_ ? *font_ : inherited;
  if (bold_) f.bold = *bold_;
  if (pointSize_) f.pointSize = *pointSize_;
  if (f.family.isEmpty()) f.family = inherited.family;
  if (f.family.isEmpty()) f.family = defaultFontFamily();
  // A size of zero or less falls back to the inherited size when that is positive, else to 8.
  if (f.pointSize <= 0) f.pointSize = inherited.pointSize > 0 ? inherited.pointSize : 8;
  return f;
}

QVariant SectionEvent::value(const QString &field) const {
  return access_.value ? access_.value(field) : QVariant();
}

QVariant SectionEvent::masterValue(const QString &field) const {
  return access_.masterValue ? access_.masterValue(field) : QVariant();
}

void SectionEvent::setText(const QString &item, const QString &text) {
  const int i = section_.indexOf(item);
  if (i < 0)
    throw ReportError(
        QStringLiteral("Elemento \"%1\" non trovato nella sezione \"%2\".").arg(item, section_.name()));
  // Keyed by item index, so a second call for the same item replaces the first text.
  texts.insert(i, text);
}

void SectionEvent::setVisible(const QString &item, bool visible) {
  const int i = section_.indexOf(item);
  if (i < 0)
    throw ReportError(
        QStringLiteral("Elemento \"%1\" non trovato nella sezione \"%2\".").arg(item, section_.name()));
  visibility.insert(i, visible);
}

Item &Section::add(Item item) {
  items_.push_back(std::move(item));
  // A deque keeps earlier elements in place on push_back, which is why the returned references
  // stay valid.
  return items_.back();
}

Item &Section::label(int left, int top, int width, const QString &text, int height) {
  Item it(Item::Kind::Label, QRect(left, top, width, height));
  it.text_ = text;
  return add(std::move(it));
}

void Section::columns(int top, Section &rows, std::initializer_list<Column> list) {
  for (const Column &c : list) {
    label(c.left, top, c.width, QString::fromUtf8(c.caption));
    rows.field(QString::fromUtf8(c.field), c.left, 0, c.width);
  }
}

Item &Section::field(const QString &field, int left, int top, int width, int height) {
  Item it(Item::Kind::Field, QRect(left, top, width, height));
  it.field_ = field;
  // Fields are named after their column so hooks can address them; the other kinds stay unnamed
  // until setName.
  it.name_ = field;
  return add(std::move(it));
}

Item &Section::sum(const QString &field, int left, int top, int width, SumOver over, int height) {
  Item it(Item::Kind::Sum, QRect(left, top, width, height));
  it.field_ = field;
  it.sumOver_ = over;
  return add(std::move(it));
}

Item &Section::line(int left, int top, int width, int height) {
  return add(Item(Item::Kind::Line, QRect(left, top, width, height)));
}

Item &Section::box(int left, int top, int width, int height, const QColor &fill) {
  Item it(Item::Kind::Box, QRect(left, top, width, height));
  it.color_ = fill;
  return add(std::move(it));
}

Item &Section::frame(int left, int top, int width, int height) {
  return add(Item(Item::Kind::Frame, QRect(left, top, width, height)));
}

int Section::indexOf(const QString &name) const {
  for (int i = 0; i < int(items_.size()); ++i)
    if (!items_[i].name().isEmpty() && items_[i].name().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

Item *Section::findItem(const QString &name) {
  const int i = indexOf(name);
  return i < 0 ? nullptr : &items_[i];
}

Item &Section::item(const QString &name) {
  if (Item *it = findItem(name)) return *it;
  throw ReportError(QStringLiteral("Elemento \"%1\" non trovato nella sezione \"%2\".").arg(name, name_));
}

}  // namespace Report
