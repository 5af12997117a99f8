#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QVector>
#include <memory>

#include "pagemodel.h"

class QWidget;

// Where reports and printed window images go: a seam, so tests record them instead of opening
// a print preview or a printer dialog.
namespace Report {

struct PreviewRequest {
  QString caption;
  bool modal = false;
  QWidget *parent = nullptr;
  QString fileName;  // the name a PDF of it is proposed under; empty: the caption
};

class PreviewService {
 public:
  virtual ~PreviewService() = default;
  // Shows the pages. Modal: returns when the preview is closed (null). Modeless: returns the
  // window at once; it deletes itself when closed.
  virtual QPointer<QWidget> preview(std::shared_ptr<const PageModel> pages,
                                    const PreviewRequest &request) = 0;
  // Asks for a printer and prints the widget's own image scaled to the page; false when the
  // user cancelled the printer dialog.
  virtual bool printWidget(QWidget *widget, const QString &title) = 0;
};

// The installed service (QPrintPreviewDialog and QPrintDialog, from the printing module, when
// none is installed).
PreviewService &previewService();
// Installs a service; returns the previous one. Pass nullptr for the default.
PreviewService *setPreviewService(PreviewService *service);

// The PDF file the print dialog proposes for "Stampa su file": the document's name as a file name
// (path separators and the characters file systems refuse turned into "-") in the user's
// documents folder, or the home folder when there is none; when that file exists, the first
// free "name (2).pdf", "name (3).pdf", … so that printing never proposes to replace a document.
// A name like "Stampa Bozze/Fatture" would otherwise name a folder that does not exist.
QString fileNameFor(const QString &caption);
QString proposedPdfPath(const QString &name);

// Asks where to write a PDF, proposing `proposed`, through the file-dialog seam; a file that
// exists is replaced only after a Yes to a question that names it (No asks again). Empty when
// the user cancelled.
QString choosePdfFile(QWidget *parent, const QString &proposed);

// Prints a window's image after the printer dialog, through the installed service.
bool PrintWindowImage(QWidget *widget, const QString &title = {});

// The production service.
class QtPreviewService final : public PreviewService {
 public:
  QPointer<QWidget> preview(std::shared_ptr<const PageModel> pages, const PreviewRequest &request) override;
  bool printWidget(QWidget *widget, const QString &title) override;
};

// Test stand-in: records what would have been shown and printed, opens nothing. A modeless
// preview returns a hidden placeholder window (titled with the caption) so callers can keep
// and test "still open"; closing it deletes it. Installs itself for its lifetime.
class RecordingPreviewService final : public PreviewService {
 public:
  struct Preview {
    QString caption;
    bool modal = false;
    QString fileName;  // the name a PDF of it would be proposed under
    PageModel pages;
    QPointer<QWidget> window;
  };
  struct WidgetPrint {  // one printer dialog
    QString title;
    QString objectName;    // of the widget to print
    bool printed = false;  // the dialog was accepted
    QImage image;          // what was printed (when printed)
  };

  RecordingPreviewService();
  ~RecordingPreviewService() override;

  QPointer<QWidget> preview(std::shared_ptr<const PageModel> pages, const PreviewRequest &request) override;
  bool printWidget(QWidget *widget, const QString &title) override;

  QVector<Preview> previews;
  QVector<WidgetPrint> widgetPrints;
  bool acceptPrinterDialog = true;  // the answer of the printer dialog

 private:
  PreviewService *previous_;
};

}  // namespace Report
