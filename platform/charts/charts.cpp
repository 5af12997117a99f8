/*
 * Bars::highest gives the height a value axis needs. View keeps the bars together with a pending
 * flag and draws only when it is visible. It loads the chart module through maker() on the first
 * draw and creates the chart widget just once. The read-back methods force a draw even while the
 * view is hidden. When the module cannot be loaded, draw returns false and those methods return
 * empty values.
 */
#include "charts.h"

#include <QVBoxLayout>
#include <algorithm>

#include "chartmaker.h"
#include "ui/programfiles.h"

namespace Charts {
namespace {

// Looked up again on every call; draw treats a null result as the module being unavailable.
Maker *maker() { return Ui::loadModule<Maker>(QStringLiteral(CALVASTO_CHARTS_MODULE), "grafico"); }

}  // namespace

double Bars::highest() const {
  double top = 0;
  qsizetype categories = 0;
  // The longest set sets the number of categories; value(c) gives 0 for a shorter set.
  for (const BarSet &s : sets) categories = std::max(categories, s.values.size());
  for (qsizetype c = 0; c < categories; ++c) {
    double stack = 0;
    for (const BarSet &s : sets) {
      const double v = s.values.value(c);
      // Negative values add nothing to a stack. For example, sets {3,-2} and {4,5} give 7 when
      // stacked (3+4) and 5 when side by side; because top starts at 0, all-negative values give
      // 0.
      if (stacked)
        stack += std::max(v, 0.0);
      else
        top = std::max(top, v);
    }
    top = std::max(top, stack);
  }
  return top;
}

View::View(QWidget *parent, Look look) : QWidget(parent), look_(look) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void View::setBars(const Bars &bars) {
  bars_ = bars;
  // Marks the bars as not yet handed to the chart, which both draw() and showEvent check.
  pending_ = true;
  // A hidden window (one built ahead) draws its chart when it is first shown.
  if (isVisible()) draw();
}

void View::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (pending_) draw();
}

bool View::draw() {
  Maker *m = maker();
  if (!m) return false;
  // The chart widget is made once; later draws only replace what it shows.
  if (!chart_) {
    chart_ = m->createView(this, look_);
    layout()->addWidget(chart_);
  }
  if (pending_) m->show(chart_, bars_);
  pending_ = false;
  return true;
}

Bars View::shownBars() {
  // With no bars ever set and no chart, these return empty without loading the module.
  if (!pending_ && !chart_) return {};
  return draw() ? maker()->shown(chart_) : Bars{};
}

QStringList View::legendTexts() {
  if (!pending_ && !chart_) return {};
  return draw() ? maker()->legendTexts(chart_) : QStringList{};
}

QStringList View::drawnTexts() {
  if (!pending_ && !chart_) return {};
  return draw() ? maker()->drawnTexts(chart_) : QStringList{};
}

}  // namespace Charts
