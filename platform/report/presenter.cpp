/*
 * Routes report previews and window-image prints to a replaceable PreviewService, and derives the
 * file names and PDF paths offered for print-to-file. setPreviewService swaps a pointer held in a
 * function-local static and returns the earlier one. RecordingPreviewService takes that earlier
 * pointer in its constructor and restores it in its destructor. When no service is set,
 * previewService() falls back to one shared QtPreviewService. The production service loads the
 * printing module on each call and returns null or false when that fails.
 */
#include "presenter.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QWidget>

#include "paint.h"
#include "printing.h"
#include "ui/msgbox.h"
#include "ui/programfiles.h"
#include "ui/seams.h"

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
  // A blank caption, or one made only of dots such as "...", ends up empty and falls back to
  // "Stampa".
  return name.trimmed().isEmpty() ? QStringLiteral("Stampa") : name.trimmed();
}

QString proposedPdfPath(const QString &name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  const QDir dir(folder);
  const QString base = fileNameFor(name);
  QString path = dir.filePath(base + QStringLiteral(".pdf"));
  // Counts up from 2 to the first free name: with "Fattura.pdf" and "Fattura (2).pdf" present, it
  // proposes "Fattura (3).pdf".
  for (int n = 2; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
  return path;
}

QString choosePdfFile(QWidget *parent, const QString &proposed) {
  QString offer = proposed;
  for (;;) {
    QString path = Ui::getSaveFileName(parent, QStringLiteral("Stampa su file (PDF)"), offer,
                                       QStringLiteral("Documenti PDF (*.pdf)"));
    if (path.isEmpty()) return {};
    // Only a name with no suffix at all gets ".pdf"; "conti.txt" is kept as typed. The existence
    // check below runs on the completed name.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    if (!QFileInfo::exists(path)) return path;
    if (Ui::MsgBox(QStringLiteral("Il file \"%1\" esiste già.\nSostituirlo con questo documento?")
                       .arg(QDir::toNativeSeparators(path)),
                   Ui::Buttons::YesNo, QStringLiteral("Stampa su file"), Ui::Icon::Exclamation) == Ui::Answer::Yes)
      return path;
    // After a No, the dialog reopens on the rejected path. The loop ends only on cancel, on a file
    // that does not exist, or on Yes.
    offer = path;
  }
}

namespace {

// The file the print dialog proposes comes from the document's name, or the output file when
// printing to a file is all there is.
PrintJob jobFor(const QString &caption, const QString &fileName) {
  const QString name = fileName.isEmpty() ? caption : fileName;
  PrintJob job;
  job.title = caption;
  job.docName = fileNameFor(name);
  job.pdfPath = proposedPdfPath(name);
  job.choosePdf = choosePdfFile;
  return job;
}

Printing *printing() {
  return Ui::loadModule<Printing>(QStringLiteral(CALVASTO_PRINTING_MODULE), "stampa");
}

}  // namespace

bool PrintWindowImage(QWidget *widget, const QString &title) {
  if (!widget) return false;
  // Only a null title takes the window's title; an empty but non-null one is passed on as it is.
  return previewService().printWidget(widget, title.isNull() ? widget->windowTitle() : title);
}

// ---- production ----

QPointer<QWidget> QtPreviewService::preview(std::shared_ptr<const PageModel> pages,
                                            const PreviewRequest &request) {
  Printing *module = printing();
  if (!module) return nullptr;
  PrintJob job = jobFor(request.caption, request.fileName);
  job.layout = pageLayout(*pages);
  job.fullPage = true;
  // The paint callback holds the shared_ptr, so the pages stay alive for every repaint the preview
  // asks for after this returns.
  QDialog *dialog = module->createPreview(job, request.parent,
                                          [pages](QPagedPaintDevice &printer) { printModel(*pages, printer); });
  // Modal: exec blocks until the preview closes, the dialog is deleted here, and null is returned
  // as the interface promises.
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
  Printing *module = printing();
  if (!module) return false;
  PrintJob job = jobFor(title, title);
  return module->print(job, widget->window(), [widget](QPagedPaintDevice &printer) {
    QPainter p;
    if (!p.begin(&printer)) return false;
    const QRect area = printer.pageLayout().paintRectPixels(printer.logicalDpiX());
    const QSize size = widget->size();
    // An empty widget ends the painter without drawing, which also keeps the scale below from
    // dividing by zero.
    if (size.isEmpty()) return p.end();
    // One factor for both axes keeps the proportions: an 800x600 widget on a 4000x6000 area scales
    // by min(5, 10) = 5.
    const double scale =
        std::min(area.width() / double(size.width()), area.height() / double(size.height()));
    p.scale(scale, scale);
    widget->render(&p);
    return p.end();
  });
}

// ---- test stand-in ----

RecordingPreviewService::RecordingPreviewService() : previous_(setPreviewService(this)) {}

RecordingPreviewService::~RecordingPreviewService() {
  setPreviewService(previous_);
  // Placeholders still open are deleted here; closed ones already deleted themselves, and their
  // QPointer is null.
  for (const Preview &p : previews)
    if (p.window) delete p.window.data();
}

QPointer<QWidget> RecordingPreviewService::preview(std::shared_ptr<const PageModel> pages,
                                                   const PreviewRequest &request) {
  Preview p{request.caption, request.modal, request.fileName.isEmpty() ? request.caption : request.fileName,
            *pages, nullptr};
  // A modal request is only recorded, leaving window null just as the production modal path
  // returns null.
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
