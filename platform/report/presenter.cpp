#include "presenter.h"

#include <QDialog>
#include <QDir>
#include <QStandardPaths>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

#include "paint.h"

namespace Report {
namespace {

PreviewService *&current() {
  static PreviewService *s = nullptr;
  return s;
}

}  // namespace

PreviewService &previewService() {
  static QtPreviewService qt;
  return current() ? *current() : qt;
}

PreviewService *setPreviewService(PreviewService *service) {
  PreviewService *old = current();
  current() = service;
  return old;
}

QString fileNameFor(const QString &caption) {
  QString name;
  for (const QChar c : caption.trimmed())
    name += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('-') : c;
  while (name.endsWith(QLatin1Char('.'))) name.chop(1);  // not a name some systems refuse
  return name.trimmed().isEmpty() ? QStringLiteral("Stampa") : name.trimmed();
}

QString proposedPdfPath(const QString &caption) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return QDir(folder).filePath(fileNameFor(caption) + QStringLiteral(".pdf"));
}

namespace {

// The file the print dialog proposes comes from the document's name, or the output file when
// printing to a file is all there is.
void nameDocument(QPrinter &printer, const QString &caption) {
  printer.setDocName(fileNameFor(caption));
  if (printer.outputFormat() == QPrinter::PdfFormat) printer.setOutputFileName(proposedPdfPath(caption));
}

}  // namespace

bool PrintWindowImage(QWidget *widget, const QString &title) {
  if (!widget) return false;
  return previewService().printWidget(widget, title.isNull() ? widget->windowTitle() : title);
}

// ---- production ----

QPointer<QWidget> QtPreviewService::preview(std::shared_ptr<const PageModel> pages,
                                            const PreviewRequest &request) {
  auto *printer = new QPrinter(QPrinter::HighResolution);
  printer->setPageLayout(pageLayout(*pages));
  printer->setFullPage(true);
  nameDocument(*printer, request.caption);
  auto *dialog = new QPrintPreviewDialog(printer, request.parent);
  dialog->setWindowTitle(request.caption);
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                   [pages](QPrinter *target) { printModel(*pages, *target); });
  QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
  if (request.modal) {
    dialog->exec();
    delete dialog;
    return nullptr;
  }
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::NonModal);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

bool QtPreviewService::printWidget(QWidget *widget, const QString &title) {
  QPrinter printer(QPrinter::HighResolution);
  nameDocument(printer, title);
  QPrintDialog dialog(&printer, widget->window());
  if (!title.isEmpty()) dialog.setWindowTitle(title);
  if (dialog.exec() != QDialog::Accepted) return false;
  QPainter p;
  if (!p.begin(&printer)) return false;
  const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  const QSize size = widget->size();
  if (size.isEmpty()) return p.end();
  const double scale = std::min(area.width() / double(size.width()), area.height() / double(size.height()));
  p.scale(scale, scale);
  widget->render(&p);
  return p.end();
}

// ---- test stand-in ----

RecordingPreviewService::RecordingPreviewService() : previous_(setPreviewService(this)) {}

RecordingPreviewService::~RecordingPreviewService() {
  setPreviewService(previous_);
  for (const Preview &p : previews)
    if (p.window) delete p.window.data();
}

QPointer<QWidget> RecordingPreviewService::preview(std::shared_ptr<const PageModel> pages,
                                                   const PreviewRequest &request) {
  Preview p{request.caption, request.modal, *pages, nullptr};
  if (!request.modal) {
    auto *w = new QWidget(request.parent, Qt::Window);
    w->setObjectName(QStringLiteral("ReportPreview"));
    w->setWindowTitle(request.caption);
    w->setAttribute(Qt::WA_DeleteOnClose);
    p.window = w;
  }
  previews.push_back(p);
  return p.window;
}

bool RecordingPreviewService::printWidget(QWidget *widget, const QString &title) {
  WidgetPrint w{title, widget->objectName(), acceptPrinterDialog, {}};
  if (w.printed) w.image = widget->grab().toImage();
  widgetPrints.push_back(w);
  return w.printed;
}

}  // namespace Report
