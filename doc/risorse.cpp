// Build-time helper: the user manual as one PDF from its Markdown chapters, and the program's
// icon as a PNG of a given size.
//
//   calvasto-risorse manuale OUT.pdf CAPITOLO.md...
//   calvasto-risorse icona DIMENSIONE OUT.png

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "ui/toolbar.h"

namespace {

int fail(const QString &text) {
  std::fprintf(stderr, "calvasto-risorse: %s\n", qPrintable(text));
  return 1;
}

// The width QTextDocument::print leaves to the text on the device's page: its 2 cm margins, taken
// as it takes them, off either side.
qreal textWidth(const QPagedPaintDevice &device) {
  return device.width() - 2 * int((2 / 2.54) * 96) * device.logicalDpiX() / 96.0;
}

// Command lines are read and copied whole: each run of code lines too wide for the text's width is
// set smaller, as a whole, down to a size still read with ease; a line wider still wraps, as any
// word too long for a line does, so nothing runs past the page.
void fitCode(QTextDocument &doc, const QPagedPaintDevice &device) {
  constexpr qreal kSmallest = 6.5;  // points
  const qreal room = textWidth(device) * 0.97;  // the device's measures are not the layout's to the dot
  QTextOption wrapping = doc.defaultTextOption();
  wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc.setDefaultTextOption(wrapping);
  const auto isCode = [](const QTextBlock &b) { return b.blockFormat().hasProperty(QTextFormat::BlockCodeFence); };
  for (QTextBlock b = doc.begin(); b.isValid();) {
    if (!isCode(b)) {
      b = b.next();
      continue;
    }
    QList<QTextBlock> run;
    for (; b.isValid() && isCode(b); b = b.next()) run << b;
    const QFont font = run.first().charFormat().font().resolve(doc.defaultFont());
    const QFontMetricsF metrics(font, &device);
    qreal widest = 0;
    for (const QTextBlock &line : run) widest = std::max(widest, metrics.horizontalAdvance(line.text()));
    const qreal size = font.pointSizeF();
    const qreal fitted = widest > room ? std::max(kSmallest, size * room / widest) : size;
    for (const QTextBlock &line : run) {
      QTextCursor c(line);
      QTextBlockFormat f = line.blockFormat();
      f.setNonBreakableLines(false);
      c.setBlockFormat(f);
      c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
      QTextCharFormat smaller;
      smaller.setFontPointSize(fitted);
      c.mergeCharFormat(smaller);
      c.mergeBlockCharFormat(smaller);
    }
  }
}

// The document of the manual's Markdown for that device's pages, each chapter (level-1 heading)
// but the first on a page of its own.
void build(QTextDocument &doc, const QString &markdown, const QPagedPaintDevice &device) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(10.5);
  doc.setDefaultFont(font);
  doc.setMarkdown(markdown);
  fitCode(doc, device);
  bool first = true;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() != 1) continue;
    if (!first) {
      QTextCursor c(b);
      QTextBlockFormat f = b.blockFormat();
      f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      c.setBlockFormat(f);
    }
    first = false;
  }
}

struct Chapter {
  QString title;
  int page = 0;
};

// The chapters after the title and the page each starts on, laid out as QTextDocument::print
// lays out a document without pages of its own: a copy, 2 cm margins, the printer's page.
QList<Chapter> chaptersOf(const QTextDocument &doc, QPagedPaintDevice &printer) {
  std::unique_ptr<QTextDocument> copy(doc.clone());
  copy->documentLayout()->setPaintDevice(&printer);
  const int horizontal = int((2 / 2.54) * 96), vertical = int((2 / 2.54) * 96);
  QTextFrameFormat fmt = copy->rootFrame()->frameFormat();
  fmt.setLeftMargin(horizontal);
  fmt.setRightMargin(horizontal);
  fmt.setTopMargin(vertical);
  fmt.setBottomMargin(vertical);
  copy->rootFrame()->setFrameFormat(fmt);
  copy->setPageSize(QSizeF(printer.width(), printer.height()));
  QList<Chapter> out;
  bool title = true;
  for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() != 1) continue;
    if (title) {
      title = false;
      continue;
    }
    const double top = copy->documentLayout()->blockBoundingRect(b).top();
    out.push_back({b.text().trimmed(), int(top / copy->pageSize().height()) + 1});
  }
  return out;
}

// The title page: the manual's title and the table of contents.
QString titlePage(const QList<Chapter> &chapters) {
  QString md = QStringLiteral("# Calvasto: manuale utente\n\n## Indice\n\n| Capitolo | Pagina |\n|---|---:|\n");
  for (const Chapter &c : chapters)
    md += QStringLiteral("| %1 | %2 |\n").arg(c.title, c.page ? QString::number(c.page) : QStringLiteral("00"));
  return md + QStringLiteral("\n\n");
}

int manuale(const QString &out, const QStringList &chapters) {
  QString markdown;
  for (const QString &path : chapters) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("non posso leggere %1").arg(path));
    markdown += QString::fromUtf8(f.readAll()) + QStringLiteral("\n\n");
  }

  QPdfWriter pdf(out);
  pdf.setTitle(QStringLiteral("Calvasto: manuale utente"));
  pdf.setCreator(QStringLiteral("Calvasto"));
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                QPageLayout::Millimeter));
  // Twice: the contents, one line per chapter, take the same room with the pages still unknown.
  QList<Chapter> contents;
  {
    QTextDocument draft;
    QTextDocument body;
    body.setMarkdown(markdown);
    for (QTextBlock b = body.begin(); b.isValid(); b = b.next())
      if (b.blockFormat().headingLevel() == 1) contents.push_back({b.text().trimmed(), 0});
    build(draft, titlePage(contents) + markdown, pdf);
    contents = chaptersOf(draft, pdf);
  }
  QTextDocument doc;
  build(doc, titlePage(contents) + markdown, pdf);
  doc.print(&pdf);  // numbers the pages at their foot
  return QFile::exists(out) ? 0 : fail(QStringLiteral("non posso scrivere %1").arg(out));
}

int icona(const QString &sizeText, const QString &out) {
  bool ok = false;
  const int size = sizeText.toInt(&ok);
  if (!ok || size < 8 || size > 1024) return fail(QStringLiteral("dimensione non valida: %1").arg(sizeText));
  return Ui::programIconPixmap(size).save(out, "PNG") ? 0 : fail(QStringLiteral("non posso scrivere %1").arg(out));
}

}  // namespace

int main(int argc, char **argv) {
  // Runs during the build, where there may be no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 4 && args[1] == QLatin1String("manuale")) return manuale(args[2], args.mid(3));
  if (args.size() == 4 && args[1] == QLatin1String("icona")) return icona(args[2], args[3]);
  return fail(QStringLiteral("uso: calvasto-risorse manuale OUT.pdf CAPITOLO.md... | icona DIMENSIONE OUT.png"));
}
