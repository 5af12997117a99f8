// Lays a report's rows out into pages.
//
// A run flows the sections down the pages: report header and page header at the top, then the
// groups and rows, the report footer after them, the page footer at a fixed place at the bottom.
// Sections are never split: one that does not fit below what the page already holds starts the
// next page. The page count and the page that holds the last detail row are known only after a
// run, yet hooks and "%P" want them while placing. So a first run only counts (it measures
// nothing but what can change a height), then full runs use the figures of the run before until
// they agree: one full run in practice.

#include <QHash>
#include <algorithm>
#include <cmath>

#include "report.h"
#include "textmetrics.h"

namespace Report {
namespace {

struct Ctx {
  int group = -1;  // master row
  int row = -1;    // detail row
  bool operator==(const Ctx &o) const { return group == o.group && row == o.row; }
};

struct Figures {
  int pageCount = 0;
  int lastDetailPage = -1;
  bool operator==(const Figures &o) const = default;
};

// One instance of a section, laid out; item positions relative to the section's corner.
struct Placement {
  bool cancelled = false;
  int height = 0;
  QVector<PlacedItem> items;
};

class Engine {
 public:
  explicit Engine(const BandedReport &r)
      : r_(r),
        data_(r.data()),
        rh_(visible(SectionKind::ReportHeader)),
        ph_(visible(SectionKind::PageHeader)),
        gh_(visible(SectionKind::GroupHeader)),
        det_(visible(SectionKind::Detail)),
        gf_(visible(SectionKind::GroupFooter)),
        pf_(visible(SectionKind::PageFooter)),
        rf_(visible(SectionKind::ReportFooter)),
        paper_(r.page().paper()) {
    // The last detail row printed, for "this page holds the last detail row".
    if (data_.isMasterDetail()) {
      for (int g = data_.groupCount() - 1; g >= 0 && lastDetail_.row < 0; --g)
        if (!data_.groupRows(g).isEmpty()) lastDetail_ = {g, data_.groupRows(g).back()};
    } else if (data_.rowCount() > 0) {
      lastDetail_ = {-1, data_.rowCount() - 1};
    }
    if (!det_) lastDetail_ = {};
  }

  // Counting runs place nothing on the pages: they only find where the pages break.
  PageModel run(const Figures &assumed, Figures &actual, bool counting) {
    counting_ = counting;
    assumed_ = assumed;
    actual_ = {};
    model_ = PageModel{r_.caption(), paper_, {}};
    pendingBreak_ = false;
    current_ = firstCtx();
    startPage();
    if (data_.isMasterDetail()) {
      for (int g = 0; g < data_.groupCount(); ++g) {
        const QVector<int> &rows = data_.groupRows(g);
        const Ctx gc{g, -1};
        if (gh_) {
          breakIfPending(gc);
          if (gh_->keepWithNext() && y_ > contentTop_) {
            const Placement head = make(*gh_, gc);
            int next = 0;
            if (det_ && !rows.isEmpty())
              next = make(*det_, {g, rows.front()}).height;
            else if (gf_)
              next = make(*gf_, gc).height;
            if (!head.cancelled && y_ + head.height + next > bodyBottom_) newPage(gc);
          }
          place(gh_, gc);
        }
        for (int row : rows) placeDetail({g, row});
        place(gf_, gc);
      }
    } else {
      for (int row = 0; row < data_.rowCount(); ++row) placeDetail({-1, row});
    }
    place(rf_, current_, false);
    closePage();
    actual_.pageCount = model_.pages.size();
    actual = actual_;
    return std::move(model_);
  }

 private:
  const Section *visible(SectionKind k) const {
    const Section *s = r_.sectionOf(k);
    return (s && s->isVisible()) ? s : nullptr;
  }

  Ctx firstCtx() const {
    if (data_.isMasterDetail()) {
      if (data_.groupCount() == 0) return {};
      const auto &rows = data_.groupRows(0);
      return {0, rows.isEmpty() ? -1 : rows.front()};
    }
    return {-1, data_.rowCount() > 0 ? 0 : -1};
  }

  // ---- pages ----

  void startPage() {
    model_.pages.push_back({});
    pageNo_ = model_.pages.size();
    y_ = r_.page().topMargin;
    bodyBottom_ = paper_.height() - r_.page().bottomMargin - (pf_ ? pf_->height() : 0);
    if (pageNo_ == 1 && rh_) {
      Placement p = make(*rh_, current_);
      if (!p.cancelled) put(p);
    }
    if (ph_) {
      Placement p = make(*ph_, current_);
      if (!p.cancelled) put(p);
    }
    contentTop_ = y_;
  }

  void closePage() {
    if (!pf_) return;
    Placement p = make(*pf_, current_);
    if (p.cancelled) return;
    y_ = paper_.height() - r_.page().bottomMargin - pf_->height();
    put(p);
  }

  void newPage(const Ctx &upcoming) {
    closePage();
    current_ = upcoming;  // the new page's header sees what comes next
    startPage();
  }

  void breakIfPending(const Ctx &upcoming) {
    if (!pendingBreak_) return;
    pendingBreak_ = false;
    if (y_ > contentTop_) newPage(upcoming);
  }

  // Places one instance of a section below what the page holds, on a new page when it does
  // not fit (unless the page holds nothing yet). Group and detail sections ("content") honour
  // a page break asked for by the section before them.
  bool place(const Section *s, const Ctx &ctx, bool content = true) {
    if (!s) return false;
    if (content) breakIfPending(ctx);
    Placement p = make(*s, ctx);
    if (p.cancelled) return false;
    if (y_ + p.height > bodyBottom_ && y_ > contentTop_) {
      newPage(ctx);
      p = make(*s, ctx);  // again: the page number changed
      if (p.cancelled) return false;
    }
    put(p);
    current_ = ctx;
    if (s->pageBreakAfter()) pendingBreak_ = true;
    return true;
  }

  void placeDetail(const Ctx &ctx) {
    if (place(det_, ctx) && ctx == lastDetail_) actual_.lastDetailPage = pageNo_;
  }

  // A section taller than a whole page body is not split: it overflows into the footer.
  void put(Placement &p) {
    Page &page = model_.pages.back();
    const int left = r_.page().leftMargin;
    for (PlacedItem &it : p.items) {
      it.rect.translate(left, y_);
      page.items.push_back(std::move(it));
    }
    y_ += p.height;
  }

  // ---- values ----

  int detailColumn(const Item &it) {
    auto f = detailCols_.constFind(&it);
    if (f != detailCols_.constEnd()) return *f;
    return detailCols_.insert(&it, data_.column(it.field())).value();
  }
  int masterColumn(const Item &it) {
    auto f = masterCols_.constFind(&it);
    if (f != masterCols_.constEnd()) return *f;
    return masterCols_.insert(&it, data_.masterColumn(it.field())).value();
  }

  [[noreturn]] void missing(const Section &s, const QString &field) const {
    throw ReportError(
        QStringLiteral("Campo \"%1\" della sezione \"%2\" non trovato nei dati.").arg(field, s.name()));
  }

  static bool groupSection(const Section &s) {
    return s.kind() == SectionKind::GroupHeader || s.kind() == SectionKind::GroupFooter;
  }

  // Where a field reads: the detail row, else the master row (always the master row in group
  // sections and for fields asked to). -2 = no such column anywhere.
  QVariant fieldValue(const Section &s, const Item &it, const Ctx &ctx) {
    const bool wantMaster = it.fromMaster() || groupSection(s);
    if (!wantMaster || !data_.isMasterDetail()) {
      const int c = detailColumn(it);
      if (c >= 0) return ctx.row >= 0 ? data_.row(ctx.row).value(c) : QVariant();
    }
    const int mc = masterColumn(it);
    if (mc >= 0) return ctx.group >= 0 ? data_.masterRow(ctx.group).value(mc) : QVariant();
    missing(s, it.field());
  }

  QVariant eventValue(const Section &s, const QString &field, const Ctx &ctx, bool master) const {
    if (!master && !(groupSection(s) && data_.isMasterDetail())) {
      const int c = data_.column(field);
      if (c >= 0) return ctx.row >= 0 ? data_.row(ctx.row).value(c) : QVariant();
    }
    const int mc = data_.masterColumn(field);
    if (mc >= 0 && ctx.group >= 0) return data_.masterRow(ctx.group).value(mc);
    return {};
  }

  static double number(const QVariant &v) {
    if (v.isNull()) return 0.0;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
  }

  double sumValue(const Section &s, const Item &it, const Ctx &ctx) {
    const bool overGroup = it.sumOver() == SumOver::Group && data_.isMasterDetail() && ctx.group >= 0;
    const QPair<const Item *, int> key(&it, overGroup ? ctx.group : -1);
    auto f = sums_.constFind(key);
    if (f != sums_.constEnd()) return *f;

    double total = 0.0;
    const int c = detailColumn(it);
    if (c >= 0) {
      auto addRows = [&](const QVector<int> &rows) {
        for (int r : rows) total += number(data_.row(r).value(c));
      };
      if (!data_.isMasterDetail()) {
        for (int r = 0; r < data_.rowCount(); ++r) total += number(data_.row(r).value(c));
      } else if (overGroup) {
        addRows(data_.groupRows(ctx.group));
      } else {
        for (int g = 0; g < data_.groupCount(); ++g) addRows(data_.groupRows(g));
      }
    } else {
      const int mc = masterColumn(it);
      if (mc < 0) missing(s, it.field());
      if (overGroup) {
        total = number(data_.masterRow(ctx.group).value(mc));
      } else {
        for (int g = 0; g < data_.groupCount(); ++g) total += number(data_.masterRow(g).value(mc));
      }
    }
    sums_.insert(key, total);
    return total;
  }

  QString withPageNumbers(QString text) const {
    if (!text.contains(QLatin1Char('%'))) return text;
    text.replace(QLatin1String("%p"), QString::number(pageNo_));
    text.replace(QLatin1String("%P"), QString::number(assumed_.pageCount));
    return text;
  }

  // ---- one section instance ----

  Placement make(const Section &s, const Ctx &ctx) {
    Placement out;
    SectionEvent ev(s, pageNo_, assumed_.pageCount, assumed_.lastDetailPage == pageNo_,
                    {[&](const QString &f) { return eventValue(s, f, ctx, false); },
                     [&](const QString &f) { return eventValue(s, f, ctx, true); }});
    if (s.beforePlace()) {
      s.beforePlace()(ev);
      if (ev.cancelled()) {
        out.cancelled = true;
        return out;
      }
    }
    Font inherited = s.font() ? *s.font() : r_.font();
    if (inherited.family.isEmpty()) inherited.family = r_.font().family;
    const bool inGroup = groupSection(s) || s.kind() == SectionKind::Detail;

    struct Work {
      int top, bottom, grow = 0, shift = 0;
      double lineSpacing = 0, lineHeight = 0;
      bool overflow = false;  // a line wider than the item
    };
    QVector<Work> work;
    const auto &items = s.items();
    if (!counting_) out.items.reserve(int(items.size()));
    int lowest = s.height();
    bool anyGrow = false;

    for (int i = 0; i < int(items.size()); ++i) {
      const Item &it = items[i];
      if (!ev.visibility.value(i, it.isVisible())) continue;
      QRect rect = it.rect();
      Work w;
      PlacedItem p;
      if (it.isText()) {
        const Font font = it.resolvedFont(inherited);
        const auto &m = measure_.metrics(font);
        w.lineSpacing = m.lineSpacing;
        w.lineHeight = m.height;
        if (rect.height() <= 0) rect.setHeight(int(std::ceil(m.lineSpacing)));
        // While counting pages only what changes heights matters.
        if (!counting_ || it.canGrow()) {
          QString text;
          auto over = ev.texts.constFind(i);
          if (it.kind() == Item::Kind::Label) {
            text = withPageNumbers(over != ev.texts.constEnd() ? *over : it.text());
          } else if (over != ev.texts.constEnd()) {
            text = *over;
          } else {
            const QVariant v =
                it.kind() == Item::Kind::Field ? fieldValue(s, it, ctx) : QVariant(sumValue(s, it, ctx));
            text = it.format() ? it.format()(v) : Format::defaultText(v);
          }
          QStringList lines = measure_.lines(font, text, rect.width(), it.canGrow(), &w.overflow);
          if (it.canGrow()) {
            const int need = int(std::ceil((lines.size() - 1) * m.lineSpacing + m.height));
            if (need > rect.height()) {
              w.grow = need - rect.height();
              anyGrow = true;
            }
          }
          if (!counting_) {
            if (text.contains(QLatin1Char('\r'))) {
              text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
              text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            }
            p.kind = PlacedItem::Kind::Text;
            p.font = font;
            p.text = std::move(text);
            p.lines = std::move(lines);
          }
        }
      } else {
        p.kind = it.kind() == Item::Kind::Line  ? PlacedItem::Kind::Line
                 : it.kind() == Item::Kind::Box ? PlacedItem::Kind::Box
                                                : PlacedItem::Kind::Frame;
      }
      w.top = rect.top();
      w.bottom = rect.top() + rect.height();
      lowest = std::max(lowest, w.bottom);
      work.push_back(w);
      if (counting_) continue;
      p.rect = rect;
      p.name = it.name();
      p.section = s.name();
      p.sectionKind = s.kind();
      p.row = s.kind() == SectionKind::Detail ? ctx.row : -1;
      p.group = inGroup ? ctx.group : -1;
      p.align = it.align();
      p.color = it.color();
      p.penWidth = it.penWidth();
      out.items.push_back(std::move(p));
    }

    // Growing items push down whatever lies wholly below them.
    int growth = 0;
    if (anyGrow) {
      QVector<int> order(work.size());
      for (int i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return work[a].top < work[b].top; });
      for (int j : order) {
        for (int i : order) {
          if (work[i].top > work[j].top) break;
          if (i != j && work[i].grow > 0 && work[i].bottom <= work[j].top)
            work[j].shift = std::max(work[j].shift, work[i].shift + work[i].grow);
        }
        if (work[j].grow > 0) growth = std::max(growth, work[j].shift + work[j].grow);
      }
    }
    out.height = lowest + growth;

    for (int i = 0; i < out.items.size(); ++i) {
      PlacedItem &p = out.items[i];
      const Work &w = work[i];
      p.rect.translate(0, w.shift);
      p.rect.setHeight(p.rect.height() + w.grow);
      if (p.kind == PlacedItem::Kind::Text && (p.lines.size() > 1 || w.overflow)) {
        // Only whole lines are painted; the first always is. A text cut there, or a line wider
        // than its field, ends in a visible "…": never a silent cut.
        int fit = 1;
        while (fit < p.lines.size() && fit * w.lineSpacing + w.lineHeight <= p.rect.height() + 1) ++fit;
        const bool cut = fit < p.lines.size();
        const int width = p.rect.width();
        if (cut) {
          // The last line shown carries on with the rest of the text, as far as it fits.
          const QString rest = p.lines.mid(fit - 1).join(QLatin1Char(' '));
          p.lines = p.lines.mid(0, fit);
          if (width > 0) p.lines.last() = measure_.elided(p.font, rest, width);
        }
        if (width > 0 && w.overflow)
          for (QString &line : p.lines)
            if (measure_.metrics(p.font).fm.horizontalAdvance(line) > width)
              line = measure_.elided(p.font, line, width);
      }
    }
    return out;
  }

  const BandedReport &r_;
  const ReportData &data_;
  const Section *rh_, *ph_, *gh_, *det_, *gf_, *pf_, *rf_;
  const QSize paper_;
  Ctx lastDetail_;

  detail::TextMeasurer measure_;
  QHash<const Item *, int> detailCols_, masterCols_;
  QHash<QPair<const Item *, int>, double> sums_;

  Figures assumed_, actual_;
  bool counting_ = false;
  PageModel model_;
  int pageNo_ = 0;
  int y_ = 0;
  int contentTop_ = 0;
  int bodyBottom_ = 0;
  Ctx current_;
  bool pendingBreak_ = false;
};

}  // namespace

PageModel BandedReport::layout() const {
  Engine engine(*this);
  Figures assumed, actual;
  engine.run(assumed, actual, true);
  for (int pass = 1;; ++pass) {
    assumed = actual;
    PageModel model = engine.run(assumed, actual, false);
    if (actual == assumed || pass == 3) return model;
  }
}

}  // namespace Report
