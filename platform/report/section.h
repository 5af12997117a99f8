#pragma once

#include <QColor>
#include <QHash>
#include <QRect>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>

#include "format.h"

// The parts a banded report is made of: sections (bands) holding items placed in twips.
namespace Report {

// 1440 twips make an inch; 20 make a point; 567 make (almost) a centimetre.
inline constexpr int kTwipsPerInch = 1440;

// A report that cannot be laid out as defined: a missing section, item or field.
struct ReportError : std::runtime_error {
  explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

enum class Align { Left, Center, Right };

enum class SectionKind {
  ReportHeader,  // once, at the top of the first page (above the page header)
  PageHeader,    // at the top of every page
  GroupHeader,   // once per master row (master/detail data only)
  Detail,        // once per row (the child rows of master/detail data)
  GroupFooter,   // once per master row, after its children; may force a page break after it
  PageFooter,    // at the bottom of every page; its height is kept free on every page
  ReportFooter,  // once, after the last group or row
};

enum class SumOver { Group, Report };

struct Font {
  QString family;  // empty: the report's family (Verdana, or DejaVu Sans where it is missing)
  double pointSize = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const Font &o) const = default;
};

// The family reports name, falling back to a metric-compatible one where it is not installed.
QString defaultFontFamily();

class Item {
 public:
  enum class Kind {
    Label,  // fixed text (its caption); "%p" and "%P" become the page number and page count
    Field,  // a column of the current row, or of the group's master row
    Sum,    // the sum of a column over the group's rows or over the whole report
    Line,   // from (left, top) to (left + width, top + height)
    Box,    // a filled rectangle (colour = fill)
    Frame,  // an outlined rectangle
  };

  Item(Kind kind, QRect rect) : kind_(kind), rect_(rect) {}

  Kind kind() const { return kind_; }
  bool isText() const { return kind_ == Kind::Label || kind_ == Kind::Field || kind_ == Kind::Sum; }

  // Setters return the item, so a definition reads as one chain.
  Item &setName(const QString &name) {
    name_ = name;
    return *this;
  }
  Item &setText(const QString &text) {
    text_ = text;
    return *this;
  }
  Item &setAlign(Align a) {
    align_ = a;
    return *this;
  }
  Item &setFont(const Font &f) {
    font_ = f;
    return *this;
  }
  Item &setBold(bool on = true) {
    bold_ = on;
    return *this;
  }  // over the inherited font
  Item &setPointSize(double pt) {
    pointSize_ = pt;
    return *this;
  }  // over the inherited font
  Item &setColor(const QColor &c) {
    color_ = c;
    return *this;
  }
  Item &setPenWidth(int twips) {
    penWidth_ = twips;
    return *this;
  }
  Item &setHeight(int twips) {
    rect_.setHeight(twips);
    return *this;
  }
  // The text wraps and the item grows downwards to show all of it, pushing down the items
  // below it and making its section taller.
  Item &setCanGrow(bool on = true) {
    canGrow_ = on;
    return *this;
  }
  Item &setVisible(bool on) {
    visible_ = on;
    return *this;
  }
  Item &setFormat(Formatter f) {
    format_ = std::move(f);
    return *this;
  }
  Item &setFormat(const QString &pattern) {
    format_ = Format::pattern(pattern);
    return *this;
  }
  // Field only: read the group's master row even inside the detail section.
  Item &setFromMaster(bool on = true) {
    fromMaster_ = on;
    return *this;
  }

  const QString &name() const { return name_; }
  const QString &text() const { return text_; }  // a label's caption
  const QString &field() const { return field_; }
  SumOver sumOver() const { return sumOver_; }
  QRect rect() const { return rect_; }  // twips, relative to the section's top-left corner
  Align align() const { return align_; }
  // The font printed: its own, else the section's, else the report's; then bold and size.
  Font resolvedFont(const Font &inherited) const;
  QColor color() const { return color_; }
  int penWidth() const { return penWidth_; }
  bool canGrow() const { return canGrow_; }
  bool isVisible() const { return visible_; }
  bool fromMaster() const { return fromMaster_; }
  const Formatter &format() const { return format_; }

 private:
  friend class Section;
  Kind kind_;
  QRect rect_;
  QString name_;
  QString text_;
  QString field_;
  SumOver sumOver_ = SumOver::Group;
  Align align_ = Align::Left;
  std::optional<Font> font_;
  std::optional<bool> bold_;
  std::optional<double> pointSize_;
  QColor color_ = Qt::black;
  int penWidth_ = 15;
  bool canGrow_ = false;
  bool visible_ = true;
  bool fromMaster_ = false;
  Formatter format_;
};

class Section;

// What a section's hook sees and may change just before one instance of the section is placed.
// Changes apply to this instance only. The renderer lays a report out more than once (the first
// pass counts the pages), so a hook may run several times for the same instance: keep it free of
// side effects other than the calls below.
class SectionEvent {
 public:
  const Section &section() const { return section_; }
  int page() const { return page_; }            // 1-based
  int pageCount() const { return pageCount_; }  // 0 while the renderer is still counting
  // True when this page holds the report's last detail row.
  bool lastDetailOnPage() const { return lastDetailOnPage_; }
  // The current row: the detail row in a detail section, the master row in a group section,
  // elsewhere the row printed last (the first one before any). Null for an unknown column.
  QVariant value(const QString &field) const;
  QVariant masterValue(const QString &field) const;

  void setText(const QString &item, const QString &text);  // label or field text
  void setVisible(const QString &item, bool visible);
  void cancel() { cancelled_ = true; }  // do not print this instance

  // Used by the renderer.
  struct Access {
    std::function<QVariant(const QString &)> value;
    std::function<QVariant(const QString &)> masterValue;
  };
  SectionEvent(const Section &s, int page, int pageCount, bool lastDetailOnPage, Access access)
      : section_(s),
        page_(page),
        pageCount_(pageCount),
        lastDetailOnPage_(lastDetailOnPage),
        access_(std::move(access)) {}
  QHash<int, QString> texts;  // item index → text
  QHash<int, bool> visibility;
  bool cancelled() const { return cancelled_; }

 private:
  const Section &section_;
  int page_, pageCount_;
  bool lastDetailOnPage_;
  Access access_;
  bool cancelled_ = false;
};

using SectionHook = std::function<void(SectionEvent &)>;

class Section {
 public:
  Section(SectionKind kind, const QString &name, int height) : kind_(kind), name_(name), height_(height) {}
  Section(const Section &) = delete;
  Section &operator=(const Section &) = delete;

  SectionKind kind() const { return kind_; }
  const QString &name() const { return name_; }
  int height() const { return height_; }

  // Items. `height` 0 means one line of the item's font. Returned references stay valid.
  Item &label(int left, int top, int width, const QString &text, int height = 0);
  Item &field(const QString &field, int left, int top, int width, int height = 0);
  Item &sum(const QString &field, int left, int top, int width, SumOver over = SumOver::Group,
            int height = 0);
  Item &line(int left, int top, int width, int height = 0);
  Item &box(int left, int top, int width, int height, const QColor &fill);
  Item &frame(int left, int top, int width, int height);

  // A list's columns: each caption in this section at `top`, its field on the detail line `rows`
  // at top 0, both at the column's left and width.
  struct Column {
    const char *caption;
    const char *field;
    int left, width;
  };
  void columns(int top, Section &rows, std::initializer_list<Column> list);

  // Items by name, without regard to letter case; item() throws ReportError when missing.
  Item &item(const QString &name);
  Item *findItem(const QString &name);
  int indexOf(const QString &name) const;  // -1 when missing
  const std::deque<Item> &items() const { return items_; }

  Section &setHeight(int twips) {
    height_ = twips;
    return *this;
  }
  Section &setVisible(bool on) {
    visible_ = on;
    return *this;
  }
  // Starts a new page before whatever group or row comes next (group footers mostly).
  Section &setPageBreakAfter(bool on = true) {
    pageBreakAfter_ = on;
    return *this;
  }
  // Group headers: move to the next page rather than stand alone at the bottom of one.
  Section &setKeepWithNext(bool on = true) {
    keepWithNext_ = on;
    return *this;
  }
  Section &setFont(const Font &f) {
    font_ = f;
    return *this;
  }  // default of its items
  Section &setBeforePlace(SectionHook hook) {
    hook_ = std::move(hook);
    return *this;
  }

  bool isVisible() const { return visible_; }
  bool pageBreakAfter() const { return pageBreakAfter_; }
  bool keepWithNext() const { return keepWithNext_; }
  const std::optional<Font> &font() const { return font_; }
  const SectionHook &beforePlace() const { return hook_; }

 private:
  Item &add(Item item);
  SectionKind kind_;
  QString name_;
  int height_;
  bool visible_ = true;
  bool pageBreakAfter_ = false;
  bool keepWithNext_ = true;
  std::optional<Font> font_;
  SectionHook hook_;
  std::deque<Item> items_;
};

}  // namespace Report
