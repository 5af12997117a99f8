// Build-time helper: the user manual as one PDF from its Markdown chapters, and the program's
// icon as a PNG of a given size.
//
//   calvasto-risorse manuale OUT.pdf CAPITOLO.md...
//   calvasto-risorse icona DIMENSIONE OUT.png

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>

#include "ui/toolbar.h"

namespace {

int fail(const QString &text) {
  std::fprintf(stderr, "calvasto-risorse: %s\n", qPrintable(text));
  return 1;
}

int manuale(const QString &out, const QStringList &chapters) {
  QString markdown;
  for (const QString &path : chapters) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("non posso leggere %1").arg(path));
    markdown += QString::fromUtf8(f.readAll()) + QStringLiteral("\n\n");
  }
  QTextDocument doc;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(10.5);
  doc.setDefaultFont(font);
  doc.setMarkdown(markdown);
  // Each chapter starts on a page of its own.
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

  QPdfWriter pdf(out);
  pdf.setTitle(QStringLiteral("Calvasto: manuale utente"));
  pdf.setCreator(QStringLiteral("Calvasto"));
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                QPageLayout::Millimeter));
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
