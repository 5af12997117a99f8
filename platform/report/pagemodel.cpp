/*
 * Queries over one laid-out page, each a linear scan of its items in painting order that leaves
 * the page unchanged.
 */
#include "pagemodel.h"

namespace Report {

QStringList Page::texts() const {
  QStringList out;
  for (const PlacedItem &it : items)
    if (it.kind == PlacedItem::Kind::Text) out << it.text;
  return out;
}

const PlacedItem *Page::find(const QString &name) const {
  for (const PlacedItem &it : items)
    if (it.name.compare(name, Qt::CaseInsensitive) == 0) return &it;
  return nullptr;
}

const PlacedItem *Page::findText(const QString &text) const {
  for (const PlacedItem &it : items)
    if (it.kind == PlacedItem::Kind::Text && it.text == text) return &it;
  return nullptr;
}

QVector<int> Page::rows() const {
  QVector<int> out;
  for (const PlacedItem &it : items)
    if (it.row >= 0 && it.sectionKind == SectionKind::Detail && (out.isEmpty() || out.back() != it.row))
      out << it.row;
  return out;
}

}  // namespace Report
