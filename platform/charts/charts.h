#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

// The program's bar charts. A window declares what its chart shows (Charts::Bars) and hands it
// to a Charts::View; Qt Charts, in a module of its own, is loaded only when a chart is first
// drawn, so a run that shows none never loads it. Numbers are written the Italian way and the
// legend lists only the sets that have a name.
//
//   Grafico = new Charts::View(Frame3, {.tight = true});
//   Charts::Bars b;
//   b.sets = {{"Costo Previsto:1000", {1000}}, {"Costo Totale:105,3", {105.3}}};
//   b.top = b.highest() * 1.1;
//   Grafico->setBars(b);         // drawn now when visible, else when first shown
namespace Charts {

struct BarSet {
  QString name;          // the legend's entry; empty: not in the legend
  QList<double> values;  // one for each category
  bool operator==(const BarSet &) const = default;
};

// The sets side by side (or stacked) in nameless categories, over a value axis from 0 to `top`
// rounded up to round numbers.
struct Bars {
  QString title;
  QList<BarSet> sets;
  bool stacked = false;
  QString valueFormat;  // of the axis labels, as printf writes ("%.0f"); empty: the chart's own
  double top = 1;
  // The tallest bar: the largest value, or the largest stack when stacked.
  double highest() const;
  bool operator==(const Bars &) const = default;
};

// How a chart is laid out; given once, when the view is made.
struct Look {
  Qt::Alignment legend = Qt::AlignBottom;
  double legendFontScale = 1;
  bool legendToolTips = false;
  bool tight = false;  // no margins, square corners: a chart filling a small frame
};

class View : public QWidget {
  Q_OBJECT
 public:
  explicit View(QWidget *parent = nullptr, Look look = {});
  // Shows the bars in place of what was shown.
  void setBars(const Bars &bars);
  // What the chart draws, read back from it (nothing before the first show). These draw the
  // chart at once even while it is hidden.
  Bars shownBars();
  QStringList legendTexts();  // the visible legend's entries, in order
  QStringList drawnTexts();   // every text on the chart: title, legend, axis labels
  bool isDrawn() const { return chart_ != nullptr; }

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  bool draw();
  Look look_;
  Bars bars_;
  bool pending_ = false;
  QWidget *chart_ = nullptr;
};

}  // namespace Charts
