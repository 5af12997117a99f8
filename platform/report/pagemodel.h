#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include "section.h"

namespace Report {

// One thing printed on a page, with everything decided: position, final text, font.
struct PlacedItem {
  enum class Kind { Text, Line, Box, Frame };
  Kind kind = Kind::Text;
  QRect rect;         // twips from the top-left corner of the paper
  QString text;       // Text: the final text, lines separated by '\n'
  QStringList lines;  // Text: the lines painted (wrapped to the width, cut at the height)
  QString name;       // the item's name, when it has one
  QString section;    // the name of the section it belongs to
  SectionKind sectionKind = SectionKind::Detail;
  int row = -1;    // detail row it prints (ReportData::row index), -1 outside details
  int group = -1;  // master row of its group, -1 outside groups
  Align align = Align::Left;
  Font font;         // family resolved
  QColor color;      // text, line or frame colour; fill of a box
  int penWidth = 0;  // lines and frames, twips
};

}  // namespace Report

Q_DECLARE_TYPEINFO(Report::PlacedItem, Q_RELOCATABLE_TYPE);

namespace Report {

struct Page {
  QVector<PlacedItem> items;  // in painting order
  QStringList texts() const;  // the texts of the page, in painting order
  // First item of that name (letter case ignored), or nullptr.
  const PlacedItem *find(const QString &name) const;
  const PlacedItem *findText(const QString &text) const;  // first text item with that text
  QVector<int> rows() const;                              // the detail rows printed on the page, in order
};

struct PageModel {
  QString title;
  QSize paper;  // twips
  QVector<Page> pages;
  int pageCount() const { return pages.size(); }
};

}  // namespace Report
