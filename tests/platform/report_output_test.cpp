/*
 * Tests the report outputs: the PageModel from layout() written to PDF and read back with
 * poppler's pdfinfo and pdftotext, a page rendered to an image, and previews shown through the
 * preview service. RecordingPreviewService, FakeFileDialogs and RecordingBoxes stand in for the
 * preview, file and message dialogs while they live. This lets show(), PrintWindowImage and
 * choosePdfFile be checked without a user, while QtPreviewService is exercised as the real
 * preview. The "Stampa su file" tests cover file-name proposals and replacement questions.
 * DocumentsFolder points the XDG documents folder at a temporary directory for them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QAction>
#include <QApplication>
#include <QCursor>

#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "boxes.h"
#include "loadedlibs.h"
#include "report/presenter.h"
#include "seam_fakes.h"
#include "report/paint.h"
#include "report/report.h"

using namespace Report;

namespace {

// Every column gets FieldKind::Unknown; the report's own field formats decide how values print.
DAL::Recordset table(const QStringList &names, const QVector<QVector<QVariant>> &rows) {
  return DAL::Recordset(names, QVector<DAL::FieldKind>(names.size(), DAL::FieldKind::Unknown), rows);
}

// Builds a list of count rows with accented text; IMPORTO starts at 1234.5 and grows by 1 per row
// and prints as money. The page header label uses %p and %P, which the PDF test expects replaced
// by page number and page count. With 80 rows the last amount is 1234.5 + 79 = 1313.5, expected on
// page 3 as "€ 1.313,50".
std::unique_ptr<BandedReport> accentedList(int count) {
  QVector<QVector<QVariant>> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({QStringLiteral("Attività %1 della Società").arg(i + 1), 1234.5 + i});
  auto r = std::make_unique<BandedReport>("Stampa lista attività");
  r->reportHeader("DatiStudio", 615).label(0, 0, 6795, "Studio Àlfa & Più", 570).setName("lblStudio");
  r->pageHeader("Section2", 720).label(0, 0, 6803, "Lista Attivita pagina %p di %P").setName("lblPagina");
  auto &d = r->detail("Section1", 405);
  d.field("TITOLO", 0, 0, 5000);
  d.field("IMPORTO", 6000, 0, 2500).setAlign(Align::Right).setFormat(Format::money);
  r->pageFooter("Section3", 360);
  r->setData(table({"TITOLO", "IMPORTO"}, rows));
  return r;
}

// Returns the program's standard output; after a 30-second timeout it returns an empty string, so
// the callers' contains checks fail.
QString run(const QString &program, const QStringList &args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ReportOutput, PdfHasThePagesAndTextsOfThePageModel) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
  // The test fails, rather than skips, where poppler-utils is not installed.
  ASSERT_FALSE(pdftotext.isEmpty() || pdfinfo.isEmpty()) << "poppler-utils is needed";

  auto r = accentedList(80);
  const PageModel m = r->layout();
  ASSERT_EQ(m.pageCount(), 3);
  QTemporaryDir dir;
  const QString path = dir.filePath("lista.pdf");
  ASSERT_TRUE(writePdf(m, path));

  const QString info = run(pdfinfo, {path});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();
  EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
  // The report caption is expected as the PDF's title in the pdfinfo output.
  EXPECT_TRUE(info.contains("Stampa lista attività")) << "the caption is the title";

  for (int p = 0; p < m.pageCount(); ++p) {
    SCOPED_TRACE(p + 1);
    const QString n = QString::number(p + 1);
    // "-f n -l n" limits extraction to page n, and "-" sends the text to standard output.
    const QString text = run(pdftotext, {"-f", n, "-l", n, path, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Lista Attivita pagina %1 di 3").arg(p + 1)));
    // The report header text is expected on the first page only.
    EXPECT_EQ(text.contains("Studio Àlfa & Più"), p == 0);
    for (const PlacedItem &it : m.pages[p].items) {
      // Only text items carrying a data row index are compared literally with the extracted page
      // text.
      if (it.kind == PlacedItem::Kind::Text && it.row >= 0) {
        EXPECT_TRUE(text.contains(it.text)) << it.text.toStdString();
      }
    }
  }
  // The last row's amount, with its euro sign and separators, on the last page.
  EXPECT_TRUE(run(pdftotext, {"-f", "3", "-l", "3", path, "-"}).contains("€ 1.313,50"));
}

TEST(ReportOutput, PdfToAnUnwritablePlaceFails) {
  auto r = accentedList(1);
  // The report's own writePdf reports failure by returning false when the folder does not exist.
  EXPECT_FALSE(r->writePdf("/nonexistent-folder/x.pdf"));
}

TEST(ReportOutput, PageImageHasThePaperAtTheResolution) {
  auto r = accentedList(3);
  // At 72 dpi an A4 page is about 595 x 842 pixels; the tolerance of 1 allows for rounding.
  const QImage img = r->renderPage(0, 72);
  EXPECT_NEAR(img.width(), 595, 1);
  EXPECT_NEAR(img.height(), 842, 1);
  int dark = 0;
  // Every second pixel in each direction is sampled, and gray values below 128 count as dark.
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) dark += qGray(img.pixel(x, y)) < 128;
  EXPECT_GT(dark, 50);  // something was painted
}

TEST(ReportPresenter, RecordsPreviewsInsteadOfOpeningThem) {
  auto r = accentedList(40);
  QPointer<QWidget> window;
  {
    // While rec lives, show() hands previews to it; after the scope the default service is a
    // QtPreviewService again, as checked at the end.
    RecordingPreviewService rec;
    window = r->show(ShowMode::Modeless);
    // A modal show returns no window; the modeless one returns its window, which the recorder
    // keeps hidden.
    EXPECT_EQ(r->show(ShowMode::Modal), nullptr);
    ASSERT_EQ(rec.previews.size(), 2);
    EXPECT_EQ(rec.previews[0].caption, "Stampa lista attività");
    EXPECT_FALSE(rec.previews[0].modal);
    EXPECT_TRUE(rec.previews[1].modal);
    EXPECT_EQ(rec.previews[0].pages.pageCount(), r->layout().pageCount());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Stampa lista attività");
    EXPECT_FALSE(window->isVisible());

    // A window that keeps its report can tell whether the preview is still open.
    window->close();
    // Closing the window leads to its deferred deletion; running the posted DeferredDelete events
    // clears both QPointers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(rec.previews[0].window, nullptr);
  }
  EXPECT_NE(dynamic_cast<QtPreviewService *>(&previewService()), nullptr);
}

// Laying out a long report makes the user wait: the wait cursor is on while its pages are made
// and off again before the preview, which is the user's to look at.
TEST(ReportPresenter, PagesAreMadeUnderTheWaitCursor) {
  auto r = accentedList(40);
  int calls = 0, busy = 0;
  // The format counts its calls and how many ran under the wait override cursor; it still returns
  // the money text, so the layout is unchanged.
  r->item("Section1", "IMPORTO").setFormat([&](const QVariant &v) {
    ++calls;
    const QCursor *c = QApplication::overrideCursor();
    busy += c && c->shape() == Qt::WaitCursor;
    return Format::money(v);
  });
  RecordingPreviewService rec;
  r->show(ShowMode::Modal);
  EXPECT_GT(calls, 0);
  // Every format call ran under the wait cursor, and no override cursor is left once the preview
  // is handed over.
  EXPECT_EQ(busy, calls);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ReportPresenter, PrintingAWindowImageGoesThroughThePrinterDialog) {
  RecordingPreviewService rec;
  QWidget w;
  w.setObjectName("Agenda_Stampa");
  w.resize(300, 200);
  // The recorder accepts the printer dialog until acceptPrinterDialog is set false, after which
  // PrintWindowImage returns false and records printed as false. Each print records the widget's
  // object name, the title and an image the widget's size.
  EXPECT_TRUE(PrintWindowImage(&w, "Agenda settimanale"));
  rec.acceptPrinterDialog = false;
  EXPECT_FALSE(PrintWindowImage(&w, "Agenda settimanale"));
  ASSERT_EQ(rec.widgetPrints.size(), 2);
  EXPECT_EQ(rec.widgetPrints[0].objectName, "Agenda_Stampa");
  EXPECT_EQ(rec.widgetPrints[0].title, "Agenda settimanale");
  EXPECT_TRUE(rec.widgetPrints[0].printed);
  EXPECT_EQ(rec.widgetPrints[0].image.size(), QSize(300, 200));
  EXPECT_FALSE(rec.widgetPrints[1].printed);
  // A null widget gives false.
  EXPECT_FALSE(PrintWindowImage(nullptr));
}

TEST(ReportPresenter, ProductionPreviewOpensModelessAndClosesItself) {
  auto r = accentedList(5);
  QtPreviewService qt;
  QPointer<QWidget> w =
      qt.preview(std::make_shared<const PageModel>(r->layout()), {"Stampa lista attività", false, nullptr});
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->inherits("QPrintPreviewDialog"));
  EXPECT_EQ(w->windowTitle(), "Stampa lista attività");
  // Unlike the recorded preview, the production dialog is shown at once.
  EXPECT_TRUE(w->isVisible());
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w, nullptr);
}

// Qt Print Support comes with the first preview: a PDF is written without it.
TEST(ReportPresenter, QtPrintSupportIsLoadedWithThePreviewNotForAPdf) {
  // Each failing step returns its own message, and nullptr means every step passed. The library is
  // checked before anything else, after the PDF, and after the preview.
  inFreshProcess([]() -> const char * {
    if (libraryLoaded("libQt6PrintSupport")) return "Qt Print Support caricato all'avvio";
    const QTemporaryDir dir;
    const auto r = accentedList(3);
    if (!writePdf(r->layout(), dir.filePath("lista.pdf"))) return "PDF non scritto";
    if (libraryLoaded("libQt6PrintSupport")) return "Qt Print Support caricato per il PDF";
    QtPreviewService qt;
    QPointer<QWidget> w = qt.preview(std::make_shared<const PageModel>(r->layout()), {"Lista", false, nullptr});
    if (!w || !w->inherits("QPrintPreviewDialog")) return "anteprima non aperta";
    // The dialog is deleted directly before the final library check.
    delete w.data();
    if (!libraryLoaded("libQt6PrintSupport")) return "Qt Print Support non caricato con l'anteprima";
    return nullptr;
  });
}

}  // namespace

// "Stampa su file" proposes a file that can be written at once: the caption as a plain file name
// in the user's documents folder (the home folder when there is none).
TEST(ReportPresenter, PrintToFileProposesAPlainFileNameInTheDocumentsFolder) {
  // Path and reserved characters become '-', accented letters stay, " ../.. " comes out as "..-",
  // and an empty caption becomes "Stampa".
  const struct {
    const char *caption;
    const char *file;
  } cases[] = {
      {"Stampa Bozze/Fatture", "Stampa Bozze-Fatture"},
      {"Lista attività", "Lista attività"},
      {"A\\b:c*d?e\"f<g>h|i", "A-b-c-d-e-f-g-h-i"},
      {" ../.. ", "..-"},
      {"", "Stampa"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(Report::fileNameFor(QString::fromUtf8(c.caption)), QString::fromUtf8(c.file));
    const QFileInfo proposto(Report::proposedPdfPath(QString::fromUtf8(c.caption)));
    EXPECT_EQ(proposto.fileName(), QString::fromUtf8(c.file) + ".pdf");
    EXPECT_TRUE(proposto.dir().exists());
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The expected folder is the documents folder when it is set and exists, otherwise the home
    // folder.
    EXPECT_EQ(proposto.absolutePath(),
              QDir(!documenti.isEmpty() && QDir(documenti).exists() ? documenti : QDir::homePath()).absolutePath());
  }
}

namespace {

// The user's documents folder, for the life of the object, is a temporary one.
class DocumentsFolder {
 public:
  // Whether XDG_CONFIG_HOME was set, and its value, are kept so the destructor can restore it
  // exactly, unsetting it if it was unset. The constructor writes user-dirs.dirs naming files_ as
  // XDG_DOCUMENTS_DIR, then points XDG_CONFIG_HOME at config_, where QStandardPaths looks for that
  // file.
  DocumentsFolder() : had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), old_(qgetenv("XDG_CONFIG_HOME")) {
    QDir(config_.path()).mkpath(".");
    QDir().mkpath(path());
    QFile dirs(config_.filePath("user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
      dirs.write("XDG_DOCUMENTS_DIR=\"" + path().toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
  }
  ~DocumentsFolder() {
    if (had_)
      qputenv("XDG_CONFIG_HOME", old_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  QString path() const { return files_.path(); }
  // Opening for writing creates an empty file, which the QFile closes when it goes out of scope.
  void touch(const QString &name) const {
    QFile f(QDir(path()).filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  }

 private:
  // Both temporary directories are removed when the object is destroyed, after the destructor body
  // has restored the environment.
  QTemporaryDir config_, files_;
  bool had_;
  QByteArray old_;
};

}  // namespace

// A document printed before is never the file proposed for the next one: the proposal is the
// first free name.
TEST(ReportPresenter, PrintToFileNeverProposesAFileThatExists) {
  DocumentsFolder docs;
  ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), docs.path());
  const QString dir = docs.path() + "/";
  // The first free name is the plain one, then " (2)", then " (3)"; a different caption starts
  // again from its plain name.
  EXPECT_EQ(Report::proposedPdfPath("Fattura 12-2026"), dir + "Fattura 12-2026.pdf");
  docs.touch("Fattura 12-2026.pdf");
  EXPECT_EQ(Report::proposedPdfPath("Fattura 12-2026"), dir + "Fattura 12-2026 (2).pdf");
  docs.touch("Fattura 12-2026 (2).pdf");
  EXPECT_EQ(Report::proposedPdfPath("Fattura 12-2026"), dir + "Fattura 12-2026 (3).pdf");
  EXPECT_EQ(Report::proposedPdfPath("Fattura 13-2026"), dir + "Fattura 13-2026.pdf");
}

// The file chooser proposes the document's file; a file that exists is replaced only after a
// Yes to a question that names it; No asks for another file, cancelling writes nothing.
TEST(ReportPresenter, PrintToFileAsksBeforeReplacingAFile) {
  DocumentsFolder docs;
  docs.touch("Fattura 12-2026.pdf");
  const QString esistente = QDir(docs.path()).filePath("Fattura 12-2026.pdf");
  const QString nuovo = QDir(docs.path()).filePath("Fattura 12-2026 bis");
  const QString proposto = Report::proposedPdfPath("Fattura 12-2026");

  struct Case {
    const char *name;
    // In each case, replies answer the question boxes in turn, chosen is the path choosePdfFile
    // must return, and questions is how many boxes it must ask.
    QStringList answers;  // of the file dialogs, in turn; empty text: cancelled
    std::vector<Ui::Answer> replies;
    QString chosen;
    int questions;
  } cases[] = {
      {"a new file", {nuovo}, {}, nuovo + ".pdf", 0},
      {"cancelled", {QString()}, {}, QString(), 0},
      {"replaced after Yes", {esistente}, {Ui::Answer::Yes}, esistente, 1},
      {"No asks again", {esistente, QString()}, {Ui::Answer::No}, QString(), 1},
      {"No, then a new file", {esistente, nuovo + ".pdf"}, {Ui::Answer::No}, nuovo + ".pdf", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileDialogs dialogs;
    RecordingBoxes boxes;
    for (const QString &a : c.answers) dialogs.answer(a);
    for (Ui::Answer r : c.replies) boxes.answer(r);
    EXPECT_EQ(Report::choosePdfFile(nullptr, proposto), c.chosen);
    ASSERT_EQ(dialogs.count(), c.answers.size());
    EXPECT_EQ(dialogs.requests()[0].kind, FakeFileDialogs::Request::Save);
    // The first save dialog starts on the proposed file.
    EXPECT_EQ(dialogs.requests()[0].dir, proposto);
    ASSERT_EQ(boxes.count(), c.questions);
    if (c.questions) {
      EXPECT_EQ(boxes.last().title, "Stampa su file");
      EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(esistente))) << boxes.last().text.toStdString();
      EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
    }
    // The existing file stays at 0 bytes in every case, since choosing a path writes nothing.
    EXPECT_EQ(QFileInfo(esistente).size(), 0);  // the chooser itself writes nothing
  }
}

// The preview's print button, where printing to a file is all there is, asks through the
// program's chooser for the document's own file: cancelled, nothing is written.
TEST(ReportPresenter, ThePreviewsPrintButtonWritesOnlyTheFileChosen) {
  DocumentsFolder docs;
  auto r = accentedList(3);
  // The proposal comes from the report's file name, not from its caption "Stampa Bozze/Fatture",
  // which is passed separately.
  r->setFileName("Fattura 12-2026");
  const QString proposto = QDir(docs.path()).filePath("Fattura 12-2026.pdf");
  QtPreviewService qt;
  for (bool annulla : {true, false}) {
    SCOPED_TRACE(annulla ? "cancelled" : "chosen");
    FakeFileDialogs dialogs;
    dialogs.answer(annulla ? QString() : proposto);
    QPointer<QWidget> w = qt.preview(std::make_shared<const PageModel>(r->layout()),
                                     {"Stampa Bozze/Fatture", false, nullptr, r->fileName()});
    ASSERT_NE(w, nullptr);
    // The print action is found by the text Qt translates for QPrintPreviewDialog's "Print".
    const QString stampa = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    QAction *print = nullptr;
    for (QAction *a : w->findChildren<QAction *>())
      if (a->text() == stampa) print = a;
    ASSERT_NE(print, nullptr);
    print->trigger();
    // When no file dialog was requested, Qt's printer dialog handled the button, so the test
    // skips.
    if (dialogs.count() == 0) {
      delete w.data();
      GTEST_SKIP() << "a printer is installed: the printer dialog is Qt's own";
    }
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.requests()[0].dir, proposto);
    // Cancelling writes no file and leaves the preview open; choosing the file writes it and the
    // preview is no longer visible.
    EXPECT_EQ(QFileInfo::exists(proposto), !annulla);
    EXPECT_EQ(w->isVisible(), annulla);
    delete w.data();
  }
}
