#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <deque>

#include "section.h"

// Shared by layout and painting, so text is measured with the font it is painted with.
// Fonts are sized in pixels of one twip, which makes every measure a twip whatever the device.
namespace Report::detail {

QFont qtFont(const Font &f);

class TextMeasurer {
 public:
  struct Metrics {
    Font spec;
    QFont font;
    QFontMetricsF fm;
    double lineSpacing;
    double ascent;
    double height;
  };
  const Metrics &metrics(const Font &f) { return fonts_[fontIndex(f)]; }
  // Splits text into the lines it prints as: at line breaks (CR LF, LF or CR) and, when width
  // is positive, wrapped at word boundaries. A word wider than the width is broken across lines
  // when `breakWords` (a growing field); otherwise it stays whole on the line it follows, to be
  // clipped at the field's edge (a fixed field, whose later lines may not show).
  // `overflow`, when given, tells whether a line is wider than the width (a whole word).
  QStringList lines(const Font &f, const QString &text, int width, bool breakWords = true,
                    bool *overflow = nullptr);
  // The text as it fits the width on one line: whole, or shortened with a closing "…".
  QString elided(const Font &f, const QString &text, int width);

 private:
  struct Key {
    int font;
    int width;
    bool breakWords;
    QString text;
    bool operator==(const Key &o) const = default;
  };
  friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.font, k.width, k.breakWords, k.text); }
  int fontIndex(const Font &f);
  std::deque<Metrics> fonts_;  // few per report, found by a linear search; references stay valid
  struct Wrapped {
    QStringList lines;
    bool overflow;
  };
  QHash<Key, Wrapped> wrapped_;
};

}  // namespace Report::detail
