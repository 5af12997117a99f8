#pragma once

#include <QPageLayout>
#include <QString>
#include <QtPlugin>
#include <functional>

class QDialog;
class QPagedPaintDevice;
class QWidget;

// What the Qt Print Support module gives the program: the print preview and the printer dialog.
// Only the module links Qt Print Support; the presenter loads it on the first preview or print,
// so a run that prints nothing never loads it. The program paints on the printer it is handed
// as on any paged device (printModel in paint.h).
namespace Report {

struct PrintJob {
  QString title;     // of the dialog
  QString docName;   // the name the printer queue shows
  QString pdfPath;   // proposed for "Stampa su file" when printing to a file is all there is
  // Asks for the PDF file to write, proposing a path; empty: cancelled. Used by the preview's
  // print button when printing to a file is all there is.
  std::function<QString(QWidget *parent, const QString &proposed)> choosePdf;
  QPageLayout layout;  // invalid: the printer's own
  bool fullPage = false;
};

class Printing {
 public:
  virtual ~Printing() = default;
  // A print preview, not shown yet, that calls `paint` whenever it needs the pages; it owns
  // its printer.
  virtual QDialog *createPreview(const PrintJob &job, QWidget *parent,
                                 std::function<void(QPagedPaintDevice &)> paint) = 0;
  // Runs the printer dialog, then `paint` on the chosen printer: false when the user cancelled
  // or `paint` failed.
  virtual bool print(const PrintJob &job, QWidget *parent,
                     const std::function<bool(QPagedPaintDevice &)> &paint) = 0;
};

}  // namespace Report

#define CALVASTO_REPORT_PRINTING_IID "it.orvix.calvasto.Printing/1"
Q_DECLARE_INTERFACE(Report::Printing, CALVASTO_REPORT_PRINTING_IID)
