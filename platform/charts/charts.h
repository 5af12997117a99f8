#pragma once

class QChart;

// The program's charts: numbers on the axes and in labels in the Italian form (decimal comma),
// and a legend that lists only what has a name: a chart with nothing chosen yet shows no
// coloured squares without a caption.
//
//   Charts::prepare(chart);       // once, when the chart is built
//   set->setLabel(...);           // the data changes
//   Charts::nameLegend(chart);    // after each change of series or names
namespace Charts {

void prepare(QChart *chart);
void nameLegend(QChart *chart);

}  // namespace Charts
