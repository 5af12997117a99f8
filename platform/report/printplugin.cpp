// The Qt Print Support module: print preview and printer dialog behind Report::Printing.
#include <QObject>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "printing.h"

namespace {

void prepare(QPrinter &printer, const Report::PrintJob &job) {
  if (job.layout.isValid()) printer.setPageLayout(job.layout);
  printer.setFullPage(job.fullPage);
  printer.setDocName(job.docName);
  // Without a printer, "Stampa su file" is all there is: propose a file that can be written.
  if (printer.outputFormat() == QPrinter::PdfFormat) printer.setOutputFileName(job.pdfPath);
}

class PrintPlugin : public QObject, public Report::Printing {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID CALVASTO_REPORT_PRINTING_IID)
  Q_INTERFACES(Report::Printing)

 public:
  QDialog *createPreview(const Report::PrintJob &job, QWidget *parent,
                         std::function<void(QPagedPaintDevice &)> paint) override {
    auto *printer = new QPrinter(QPrinter::HighResolution);
    prepare(*printer, job);
    auto *dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setWindowTitle(job.title);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [paint = std::move(paint)](QPrinter *target) {
                       target->setFullPage(true);
                       paint(*target);
                     });
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    return dialog;
  }

  bool print(const Report::PrintJob &job, QWidget *parent,
             const std::function<bool(QPagedPaintDevice &)> &paint) override {
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, job);
    QPrintDialog dialog(&printer, parent);
    if (!job.title.isEmpty()) dialog.setWindowTitle(job.title);
    if (dialog.exec() != QDialog::Accepted) return false;
    return paint(printer);
  }
};

}  // namespace

#include "printplugin.moc"
