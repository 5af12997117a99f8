/*
 * Paints a laid-out page model with QPainter into a PDF, an image or a printer. The model is in
 * twips, so each target sets its own scale: the PDF writer's resolution becomes twips per inch,
 * while the image and printer painters are scaled by their dpi over twips per inch. paintPages
 * walks a range of page indexes and asks the target for a new page between them. paintPage draws
 * each item in turn and tracks the current font and pen to skip state changes that are not needed.
 */
#include "paint.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "textmetrics.h"

namespace Report {

QPageLayout pageLayout(const PageModel &model) {
  const double w = model.paper.width() * 25.4 / kTwipsPerInch;
  const double h = model.paper.height() * 25.4 / kTwipsPerInch;
  // A page wider than it is tall is given as a portrait size turned to landscape.
  const bool landscape = w > h;
  const QPageSize size(landscape ? QSizeF(h, w) : QSizeF(w, h), QPageSize::Millimeter);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

namespace {

void paintPages(QPainter &p, const PageModel &model, int from, int to, const std::function<void()> &newPage) {
  // The loop stops at the model's last page even when to lies beyond it, and newPage runs only
  // between pages, never before the first.
  for (int i = from; i <= to && i < model.pages.size(); ++i) {
    if (i > from) newPage();
    paintPage(p, model.pages[i]);
  }
}

}  // namespace

void paintPage(QPainter &p, const Page &page) {
  detail::TextMeasurer fonts;
  p.save();
  // The PDF engine writes out every change of state: change font and colour only when needed.
  const detail::TextMeasurer::Metrics *font = nullptr;
  QColor pen;
  for (const PlacedItem &it : page.items) {
    const QRectF r(it.rect.x(), it.rect.y(), it.rect.width(), it.rect.height());
    switch (it.kind) {
      case PlacedItem::Kind::Box: p.fillRect(r, it.color); break;
      case PlacedItem::Kind::Frame:
        p.setPen(QPen(it.color, it.penWidth));
        // Forgetting the remembered colour makes the next text set its pen again, because this pen
        // replaced it.
        pen = QColor();
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
      case PlacedItem::Kind::Line:
        p.setPen(QPen(it.color, it.penWidth));
        pen = QColor();
        // The line runs from the rectangle's top-left corner to the opposite corner, so a
        // rectangle of zero height draws a horizontal line.
        p.drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
        break;
      case PlacedItem::Kind::Text: {
        if (it.lines.isEmpty()) break;
        const auto &m = fonts.metrics(it.font);
        // Comparing addresses detects a font change; this relies on the measurer returning the
        // same metrics object for the same font.
        if (font != &m) p.setFont(m.font);
        font = &m;
        if (pen != it.color) {  // an invalid colour after lines and frames
          p.setPen(it.color);
          pen = it.color;
        }
        for (int i = 0; i < it.lines.size(); ++i) {
          const QString &line = it.lines[i];
          if (line.isEmpty()) continue;
          double x = r.x();
          const double free = r.width() - m.fm.horizontalAdvance(line);
          // Each baseline is the top plus i line spacings plus the ascent: with spacing 240 and
          // ascent 180, the second line sits at y + 420.
          const QPointF at(x, r.y() + i * m.lineSpacing + m.ascent);
          if (free < 0) {
            // A word wider than a fixed field: its start shows, cut at the field's edge.
            p.save();
            // The clip is as tall as the field, or at least tall enough for this line, so a line
            // below the field's height still shows.
            p.setClipRect(QRectF(r.x(), r.y(), r.width(), std::max(r.height(), (i + 1) * m.lineSpacing)));
            p.drawText(at, line);
            p.restore();
            font = nullptr;  // restore() took the font and pen back
            pen = QColor();
            continue;
          }
          // Right alignment shifts by all of the free width and centring by half of it: a 600-wide
          // line in a 1000-wide field starts at x + 400 or at x + 200.
          if (it.align != Align::Left) x += it.align == Align::Right ? free : free / 2;
          p.drawText(QPointF(x, at.y()), line);
        }
        break;
      }
    }
  }
  p.restore();
}

bool writePdf(const PageModel &model, const QString &path) {
  QPdfWriter writer(path);
  // A resolution equal to twips per inch makes one device unit a twip, so the rectangles paint
  // without a scale.
  writer.setResolution(kTwipsPerInch);
  writer.setPageLayout(pageLayout(model));
  writer.setTitle(model.title);
  writer.setCreator(QStringLiteral("Calvasto"));
  QPainter p;
  if (!p.begin(&writer)) return false;
  // With no pages, to is -1, so nothing is painted.
  paintPages(p, model, 0, model.pages.size() - 1, [&] { writer.newPage(); });
  return p.end();
}

QImage renderPageImage(const PageModel &model, int pageIndex, double dpi) {
  const double scale = dpi / kTwipsPerInch;
  // Each side is the paper size times the scale, rounded, and at least one pixel.
  QImage img(qMax(1, qRound(model.paper.width() * scale)), qMax(1, qRound(model.paper.height() * scale)),
             QImage::Format_RGB32);
  img.setDotsPerMeterX(qRound(dpi / 0.0254));
  img.setDotsPerMeterY(qRound(dpi / 0.0254));
  img.fill(Qt::white);
  // An index outside the model gives a blank white page.
  if (pageIndex < 0 || pageIndex >= model.pages.size()) return img;
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(scale, scale);
  paintPage(p, model.pages[pageIndex]);
  return img;
}

void printModel(const PageModel &model, QPagedPaintDevice &printer) {
  QPainter p;
  if (!p.begin(&printer)) return;
  const double resolution = printer.logicalDpiX();
  p.scale(resolution / kTwipsPerInch, resolution / kTwipsPerInch);
  int from = 0, to = model.pages.size() - 1;
  if (const QPageRanges asked = printer.pageRanges(); !asked.isEmpty()) {
    // The chosen range is 1-based and becomes indexes; only its first and last pages bound what is
    // printed.
    from = asked.firstPage() - 1;
    to = qMin(to, asked.lastPage() - 1);
  }
  paintPages(p, model, from, to, [&] { printer.newPage(); });
  p.end();
}

}  // namespace Report
