/*
 * Implements BandedReport's section bookkeeping and its outputs. Sections are owned through
 * unique_ptr in sections_, so references handed out stay valid as more are added. Name lookups
 * ignore letter case and take the first match. writePdf, renderPage and show each run layout()
 * anew and pass the page model to the painters or to the installed preview service.
 */
#include "report.h"

#include "busycursor.h"

#include <QWidget>

#include "paint.h"

namespace Report {

QSize PageSetup::paper() const {
  // Converts millimetres to twips at 25.4 mm per inch: with 1440 twips to the inch, A4's 210 x 297
  // mm gives 11906 x 16838. Landscape then swaps the two.
  const QSizeF mm = QPageSize(size).size(QPageSize::Millimeter);
  QSize twips(qRound(mm.width() / 25.4 * kTwipsPerInch), qRound(mm.height() / 25.4 * kTwipsPerInch));
  if (orientation == QPageLayout::Landscape) twips.transpose();
  return twips;
}

BandedReport::BandedReport(const QString &caption) : caption_(caption) {}

Section &BandedReport::addSection(SectionKind kind, const QString &name, int height) {
  // Each kind may appear once; a second one throws, naming the section already there. Duplicate
  // names are not refused here.
  if (sectionOf(kind))
    throw ReportError(
        QStringLiteral("Il report ha già una sezione di questo tipo (\"%1\").").arg(sectionOf(kind)->name()));
  sections_.push_back(std::make_unique<Section>(kind, name, height));
  return *sections_.back();
}

Section &BandedReport::reportHeader(const QString &name, int height) {
  return addSection(SectionKind::ReportHeader, name, height);
}
Section &BandedReport::pageHeader(const QString &name, int height) {
  return addSection(SectionKind::PageHeader, name, height);
}
Section &BandedReport::groupHeader(const QString &name, int height) {
  return addSection(SectionKind::GroupHeader, name, height);
}
Section &BandedReport::detail(const QString &name, int height) {
  return addSection(SectionKind::Detail, name, height);
}
Section &BandedReport::groupFooter(const QString &name, int height) {
  return addSection(SectionKind::GroupFooter, name, height);
}
Section &BandedReport::pageFooter(const QString &name, int height) {
  return addSection(SectionKind::PageFooter, name, height);
}
Section &BandedReport::reportFooter(const QString &name, int height) {
  return addSection(SectionKind::ReportFooter, name, height);
}

Section *BandedReport::findSection(const QString &name) {
  for (auto &s : sections_)
    if (s->name().compare(name, Qt::CaseInsensitive) == 0) return s.get();
  return nullptr;
}

Section &BandedReport::section(const QString &name) {
  if (Section *s = findSection(name)) return *s;
  throw ReportError(QStringLiteral("Sezione \"%1\" non trovata nel report.").arg(name));
}

const Section *BandedReport::sectionOf(SectionKind kind) const {
  for (const auto &s : sections_)
    if (s->kind() == kind) return s.get();
  return nullptr;
}

Item &BandedReport::item(const QString &sectionName, const QString &itemName) {
  return section(sectionName).item(itemName);
}

Item &BandedReport::label(const QString &name) {
  // Sections are searched in the order they were added, so an item name used in two sections
  // resolves to the earlier one.
  for (auto &s : sections_)
    if (Item *it = s->findItem(name)) return *it;
  throw ReportError(QStringLiteral("Elemento \"%1\" non trovato nel report.").arg(name));
}

bool BandedReport::writePdf(const QString &path) const {
  const BusyCursor busy;
  return Report::writePdf(layout(), path);
}

QImage BandedReport::renderPage(int pageIndex, double dpi) const {
  return renderPageImage(layout(), pageIndex, dpi);
}

QPointer<QWidget> BandedReport::showReplacing(QPointer<QWidget> &previous) const {
  // The old preview is closed before the new layout is shown; a preview that is already closed is
  // null and skipped.
  if (previous) previous->close();
  previous = show(ShowMode::Modeless);
  if (previous) previous->activateWindow();
  return previous;
}

QPointer<QWidget> BandedReport::show(ShowMode mode, QWidget *parent) const {
  std::shared_ptr<const PageModel> pages;
  {
    const BusyCursor busy;  // the data's pages are made first; the preview is the user's
    // Shared so the preview can keep repainting from these pages after show returns.
    pages = std::make_shared<const PageModel>(layout());
  }
  return previewService().preview(pages, {caption_, mode == ShowMode::Modal, parent, fileName()});
}

}  // namespace Report
