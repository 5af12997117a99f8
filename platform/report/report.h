#pragma once

// Banded reports: define the bands in C++, bind the rows, lay out, then preview or write a PDF.
//
//   #include "report/report.h"
//
//   // A list with the office letterhead, a page header and one line per row.
//   Report::BandedReport r("Stampa lista attività");
//   Report::addLetterheadBand(r, 615, 6795);                // "DatiStudio" with "lblStudio"
//   auto &ph = r.pageHeader("Section2", 720);
//   ph.box(0, 0, 10998, 680, QColor(0xE0E0E0));
//   ph.label(0, 0, 6803, "Lista Attivita pagina %p di %P");   // page number and page count
//   ph.label(0, 340, 2494, "Titolo");
//   auto &det = r.detail("Section1", 405);
//   det.field("TITOLO", 0, 0, 2494);
//   det.field("DATA_PIANIFICATA", 4649, 0, 1710);             // dd/MM/yyyy by default
//   det.field("IMPORTO", 6576, 0, 1695).setAlign(Report::Align::Right)
//       .setFormat(Report::Format::money);                    // "€ 1.234,50"
//   r.pageFooter("Section3", 360);
//   r.reportFooter("Section5", 360).sum("IMPORTO", 6576, 0, 1695, Report::SumOver::Report);
//
//   Report::SetIntestazioneReport(r);           // letterhead from STUDIO into lblStudio
//   dte.ApplyFilter();                          // a Report::DataCommand subclass
//   r.setData(dte.open());                      // or r.setData(DAL::OpenRecordset(sql))
//   r.show(Report::ShowMode::Modeless);         // print preview (tests install
//                                               // Report::RecordingPreviewService)
//
// Master/detail: bind a SHAPE command (or Report::openMasterDetail) and add a group header
// (fields read the master row) and a group footer (sums over the group's children; add
// setPageBreakAfter() for one master per page). Code sets named labels before showing
// (r.label("lblTitolo").setText(...)), gives fields format hooks, and may change one printed
// instance of a section in its hook:
//   r.section("Totali").setBeforePlace([](Report::SectionEvent &e) {
//     e.setVisible("lblcont", !e.lastDetailOnPage());   // "Continua" until the last page
//   });
//
// Page model: layout() gives the pages with every item placed and its final text; tests assert
// on it. Units are twips (1/1440 inch) throughout.

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "datacommand.h"
#include "format.h"
#include "letterhead.h"
#include "pagemodel.h"
#include "paint.h"
#include "presenter.h"
#include "reportdata.h"
#include "section.h"

class QWidget;

namespace Report {

struct PageSetup {
  QPageSize::PageSizeId size = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  int leftMargin = 340;  // twips
  int topMargin = 567;
  int rightMargin = 340;
  int bottomMargin = 567;
  QSize paper() const;  // twips, turned for the orientation
};

enum class ShowMode { Modal, Modeless };

class BandedReport {
 public:
  explicit BandedReport(const QString &caption = {});
  virtual ~BandedReport() = default;  // reports may subclass it (dtrAttivita, ...)
  BandedReport(const BandedReport &) = delete;
  BandedReport &operator=(const BandedReport &) = delete;

  const QString &caption() const { return caption_; }  // preview window title, PDF title
  void setCaption(const QString &c) { caption_ = c; }
  // The name a PDF of it is proposed under ("Fattura 12-2026"); empty: the caption.
  QString fileName() const { return fileName_.isEmpty() ? caption_ : fileName_; }
  void setFileName(const QString &name) { fileName_ = name; }
  PageSetup &page() { return page_; }
  const PageSetup &page() const { return page_; }
  // Default font of every item (Verdana 8, DejaVu Sans where Verdana is missing).
  Font &font() { return font_; }
  const Font &font() const { return font_; }

  // Sections, one of each kind; adding a kind twice throws ReportError. Returned references
  // stay valid for the report's life.
  Section &addSection(SectionKind kind, const QString &name, int height);
  Section &reportHeader(const QString &name, int height);
  Section &pageHeader(const QString &name, int height);
  Section &groupHeader(const QString &name, int height);
  Section &detail(const QString &name, int height);
  Section &groupFooter(const QString &name, int height);
  Section &pageFooter(const QString &name, int height);
  Section &reportFooter(const QString &name, int height);

  // Lookups by name, letter case ignored; the references throw ReportError when missing.
  Section &section(const QString &name);
  Section *findSection(const QString &name);
  const Section *sectionOf(SectionKind kind) const;
  Item &item(const QString &section, const QString &item);
  Item &label(const QString &name);  // the first item of that name in any section

  void setData(const ReportData &data) { data_ = data; }
  void setData(const DAL::Recordset &rows) { data_ = ReportData(rows); }
  const ReportData &data() const { return data_; }

  // Lays the bound rows out into pages. Throws ReportError for a field the data lacks.
  PageModel layout() const;
  // Lays out and writes a PDF; false when the file cannot be written.
  bool writePdf(const QString &path) const;
  // Lays out and paints one page (0-based) white-backed at the given resolution.
  QImage renderPage(int pageIndex, double dpi = 96) const;
  // Lays out and shows the pages in a print preview through the installed preview service.
  // Modal returns null when the preview closes; modeless returns the open window at once (it
  // deletes itself when closed, so a QPointer tells whether it is still open).
  QPointer<QWidget> show(ShowMode mode = ShowMode::Modeless, QWidget *parent = nullptr) const;
  // Shows it modeless in place of the preview a window showed before, which holds the rows of
  // earlier choices; `previous` then tracks the new one.
  QPointer<QWidget> showReplacing(QPointer<QWidget> &previous) const;

 private:
  QString caption_;
  QString fileName_;
  PageSetup page_;
  Font font_;
  std::vector<std::unique_ptr<Section>> sections_;
  ReportData data_;
};

}  // namespace Report
