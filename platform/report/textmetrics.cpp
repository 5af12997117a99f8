/*
 * Measures and wraps report text with Qt fonts whose pixel is one twip. TextMeasurer builds one
 * Metrics entry per distinct Font on first use and caches wrapped results by font index, width,
 * break mode and text. lines splits at line breaks and wraps each paragraph greedily, and elided
 * shortens one-line text to fit.
 */
#include "textmetrics.h"


namespace Report::detail {

QFont qtFont(const Font &f) {
  QFont q(f.family);
  // Points times 20 give twips, used as pixels: 8 pt becomes 160, and anything that rounds below 1
  // becomes 1.
  q.setPixelSize(std::max(1, qRound(f.pointSize * 20.0)));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setHintingPreference(QFont::PreferNoHinting);
  return q;
}

// The index is part of the wrap cache key, so entries are only ever appended.
int TextMeasurer::fontIndex(const Font &f) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].spec == f) return int(i);
  const QFont font = qtFont(f);
  const QFontMetricsF fm(font);
  fonts_.push_back(Metrics{f, font, fm, fm.lineSpacing(), fm.ascent(), fm.height()});
  return int(fonts_.size()) - 1;
}

namespace {

// Greedy wrapping of one paragraph (no line breaks) at blanks.
QStringList wrap(const QFontMetricsF &fm, const QString &para, int width, bool breakWords) {
  QStringList out;
  QString line;
  auto fits = [&](const QString &t) { return fm.horizontalAdvance(t) <= width; };
  // Runs of blanks collapse: empty pieces are skipped, so words rejoin with one space.
  for (const QString &word : para.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (fits(word)) {  // the word starts the next line
      if (!line.isEmpty()) out << line;
      line = word;
      continue;
    }
    // The over-wide word joins the current line anyway, which then overflows.
    if (!breakWords) {  // kept whole where it stands, clipped when painted
      line = joined;
      continue;
    }
    if (!line.isEmpty()) out << line;
    line.clear();
    // Letter by letter, a line closes before the letter that would not fit; each line takes at
    // least one letter.
    for (const QChar c : word) {
      if (!line.isEmpty() && !fits(line + c)) {
        out << line;
        line.clear();
      }
      line += c;
    }
  }
  // Always appended, so an all-blank paragraph still gives one empty line.
  out << line;
  return out;
}

}  // namespace

QStringList TextMeasurer::lines(const Font &f, const QString &text, int width, bool breakWords,
                                bool *overflow) {
  const int fi = fontIndex(f);
  const QFontMetricsF &fm = fonts_[fi].fm;
  if (overflow) *overflow = false;
  const bool breaks = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
  // Most texts are one line that fits: no copy, no cache.
  if (!breaks && (width <= 0 || text.isEmpty() || fm.horizontalAdvance(text) <= width)) return {text};

  Key key{fi, width, breakWords, text};
  auto found = wrapped_.constFind(key);
  if (found != wrapped_.constEnd()) {
    if (overflow) *overflow = found->overflow;
    return found->lines;
  }

  QString normal = text;
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList out;
  for (const QString &para : normal.split(QLatin1Char('\n'))) {
    if (width <= 0 || para.isEmpty() || fm.horizontalAdvance(para) <= width)
      out << para;
    else
      out << wrap(fm, para, width, breakWords);
  }
  bool wide = false;
  // Recomputed over the final lines, so it also catches a single letter wider than the width.
  if (width > 0)
    for (const QString &line : out) wide = wide || fm.horizontalAdvance(line) > width;
  if (overflow) *overflow = wide;
  wrapped_.insert(std::move(key), Wrapped{out, wide});
  return out;
}

QString TextMeasurer::elided(const Font &f, const QString &text, int width) {
  const QFontMetricsF &fm = fonts_[fontIndex(f)].fm;
  if (fm.horizontalAdvance(text) <= width) return text;
  const QString shown = fm.elidedText(text, Qt::ElideRight, width);
  // Too narrow for one letter and the mark: the mark alone still tells that something is missing.
  return shown.isEmpty() ? QString(QChar(0x2026)) : shown;
}

}  // namespace Report::detail
