// The Qt Print Support module: print preview and printer dialog behind Report::Printing.
#include <QAction>
#include <QCoreApplication>
#include <QObject>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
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

// The preview's own print button, when printing to a file is all there is, writes the proposed
// file even when its file dialog is cancelled, and replaces a file without a word of ours: the
// button asks through the program's chooser instead, and prints only to the file chosen.
void askBeforeWriting(QPrintPreviewDialog *dialog, QPrinter *printer, const Report::PrintJob &job) {
  auto *preview = dialog->findChild<QPrintPreviewWidget *>();
  const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
  QAction *button = nullptr;
  for (QAction *a : dialog->findChildren<QAction *>())
    if (a->text() == print) button = a;
  if (!preview || !button || !job.choosePdf) return;
  QObject::disconnect(button, nullptr, dialog, nullptr);
  QObject::connect(button, &QAction::triggered, dialog, [dialog, printer, preview, choose = job.choosePdf] {
    if (printer->outputFormat() != QPrinter::NativeFormat) {
      const QString path = choose(dialog, printer->outputFileName());
      if (path.isEmpty()) return;  // cancelled: nothing written, the preview stays
      printer->setOutputFileName(path);
    } else {
      QPrintDialog chooser(printer, dialog);  // asks itself before replacing a file
      if (chooser.exec() != QDialog::Accepted) return;
    }
    preview->print();
    dialog->accept();
  });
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
    askBeforeWriting(dialog, printer, job);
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
