#include "charts.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>

namespace Charts {

void prepare(QChart *chart) {
  if (!chart) return;
  chart->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
  chart->setLocalizeNumbers(true);
  nameLegend(chart);
}

void nameLegend(QChart *chart) {
  if (!chart) return;
  for (QLegendMarker *marker : chart->legend()->markers())
    marker->setVisible(!marker->label().trimmed().isEmpty());
}

}  // namespace Charts
