#pragma once

#include <QMap>
#include <QStringList>

#include "report/report.h"

// The detail lines of a laid-out report, each as its cells joined by "|", in printing order.
inline QStringList detailLines(const Report::PageModel &m) {
  QStringList out;
  for (const Report::Page &p : m.pages) {
    QMap<int, QStringList> rows;
    QList<int> order;
    for (const Report::PlacedItem &it : p.items) {
      if (it.sectionKind != Report::SectionKind::Detail || it.kind != Report::PlacedItem::Kind::Text)
        continue;
      if (!rows.contains(it.row)) order << it.row;
      rows[it.row] << it.text;
    }
    for (int r : order) out << rows[r].join('|');
  }
  return out;
}
