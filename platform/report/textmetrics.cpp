#include "textmetrics.h"

#include <QTextLayout>
#include <QTextOption>

namespace Report::detail {

QFont qtFont(const Font &f) {
  QFont q(f.family);
  q.setPixelSize(std::max(1, qRound(f.pointSize * 20.0)));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
}

int TextMeasurer::fontIndex(const Font &f) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].spec == f) return int(i);
  const QFont font = qtFont(f);
  const QFontMetricsF fm(font);
  fonts_.push_back(Metrics{f, font, fm, fm.lineSpacing(), fm.ascent(), fm.height()});
  return int(fonts_.size()) - 1;
}

QStringList TextMeasurer::lines(const Font &f, const QString &text, int width) {
  const int fi = fontIndex(f);
  const QFontMetricsF &fm = fonts_[fi].fm;
  const bool breaks = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
  // Most texts are one line that fits: no copy, no cache.
  if (!breaks && (width <= 0 || text.isEmpty() || fm.horizontalAdvance(text) <= width)) return {text};

  Key key{fi, width, text};
  auto found = wrapped_.constFind(key);
  if (found != wrapped_.constEnd()) return found.value();

  QString normal = text;
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList out;
  for (const QString &para : normal.split(QLatin1Char('\n'))) {
    if (width <= 0 || para.isEmpty() || fm.horizontalAdvance(para) <= width) {
      out << para;
      continue;
    }
    QTextLayout layout(para, fonts_[fi].font);
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      QString piece = para.mid(line.textStart(), line.textLength());
      while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
      out << piece;
    }
    layout.endLayout();
  }
  wrapped_.insert(std::move(key), out);
  return out;
}

}  // namespace Report::detail
