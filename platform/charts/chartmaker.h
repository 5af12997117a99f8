#pragma once

#include <QtPlugin>

#include "charts.h"

// What the Qt Charts module gives the program. Only the module links Qt Charts; Charts::View
// loads it when a chart is first drawn.
namespace Charts {

class Maker {
 public:
  virtual ~Maker() = default;
  virtual QWidget *createView(QWidget *parent, const Look &look) = 0;
  // `view` is always one createView made.
  virtual void show(QWidget *view, const Bars &bars) = 0;
  virtual Bars shown(const QWidget *view) const = 0;
  virtual QStringList legendTexts(const QWidget *view) const = 0;
  virtual QStringList drawnTexts(const QWidget *view) const = 0;
};

}  // namespace Charts

#define CALVASTO_CHARTS_MAKER_IID "it.orvix.calvasto.ChartMaker/1"
Q_DECLARE_INTERFACE(Charts::Maker, CALVASTO_CHARTS_MAKER_IID)
