#pragma once

#include <QImage>
#include <QPageLayout>
#include <QString>

#include "pagemodel.h"

class QPainter;
class QPagedPaintDevice;

// Painting a laid-out report. Everything is drawn in twips; the painters here scale to the
// device, so the same page model gives the PDF, the printer and the preview.
namespace Report {

// The paper of the model, without margins (the model places everything itself).
QPageLayout pageLayout(const PageModel &model);
// Paints one page; the painter's coordinates must be twips from the paper's corner.
void paintPage(QPainter &painter, const Page &page);
// Writes every page to a PDF file; false when the file cannot be written.
bool writePdf(const PageModel &model, const QString &path);
// Paints one page (0-based) on white at the given resolution.
QImage renderPageImage(const PageModel &model, int pageIndex, double dpi = 96);
// Prints the pages the printer asks for (its page range, else all) on a printer set to full
// paper.
void printModel(const PageModel &model, QPagedPaintDevice &printer);

}  // namespace Report
