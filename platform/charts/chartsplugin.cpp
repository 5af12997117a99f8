// The Qt Charts module: bar charts behind Charts::Maker.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>
#include <QObject>
#include <QStackedBarSeries>
#include <QValueAxis>

#include "chartmaker.h"

namespace {

// Expects a widget made by createView: the cast is not checked, so any other widget type is
// undefined behaviour.
QChart *chartOf(const QWidget *view) { return static_cast<const QChartView *>(view)->chart(); }

// A view comes from createView and show fills it; shown, legendTexts and drawnTexts then read back
// what that view holds, so each call needs a widget from this same plugin.
class ChartsPlugin : public QObject, public Charts::Maker {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID CALVASTO_CHARTS_MAKER_IID)
  Q_INTERFACES(Charts::Maker)

 public:
  // Builds an empty chart styled from the look. Axis numbers use the Italian locale, so 1234.5
  // reads as 1.234,5.
  QWidget *createView(QWidget *parent, const Charts::Look &look) override {
    auto *view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    auto *chart = new QChart;
    // Numbers on the axes as the office writes them: decimal comma, dots between thousands.
    chart->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    chart->setLocalizeNumbers(true);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(look.legend);
    // The legend font is touched only when the scale differs from 1; a scale of 1.5 turns an 8 pt
    // font into 12 pt.
    if (look.legendFontScale != 1) {
      QFont font = chart->legend()->font();
      font.setPointSizeF(font.pointSizeF() * look.legendFontScale);
      chart->legend()->setFont(font);
    }
    chart->legend()->setShowToolTips(look.legendToolTips);
    // A tight look drops the layout margins and the rounded background corners, so the plot fills
    // the view.
    if (look.tight) {
      chart->layout()->setContentsMargins(0, 0, 0, 0);
      chart->setBackgroundRoundness(0);
    }
    view->setChart(chart);
    return view;
  }

  // Replaces everything the chart held with one bar series, stacked or side by side, plus a hidden
  // category axis and a value axis.
  void show(QWidget *view, const Charts::Bars &bars) override {
    QChart *chart = chartOf(view);
    chart->removeAllSeries();
    // removeAxis only detaches an axis, so each one is deleted here; without this, every call to
    // show would leave the old axes behind.
    for (QAbstractAxis *axis : chart->axes()) {
      chart->removeAxis(axis);
      delete axis;
    }
    chart->setTitle(bars.title);
    QAbstractBarSeries *series = bars.stacked ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                                              : new QBarSeries;
    // Starts at 1 so the category axis has a category even with no sets or only empty ones. Sets
    // of 3 and 5 values give 5 categories.
    qsizetype categories = 1;
    for (const Charts::BarSet &s : bars.sets) {
      auto *set = new QBarSet(s.name);
      for (double v : s.values) *set << v;
      series->append(set);
      categories = std::max(categories, s.values.size());
    }
    chart->addSeries(series);
    // The categories have no names: the legend says what each bar is.
    auto *names = new QBarCategoryAxis;
    // Categories are named "1" to "n" only because the axis needs names; the labels are hidden.
    for (qsizetype c = 0; c < categories; ++c) names->append(QString::number(c + 1));
    names->setLabelsVisible(false);
    chart->addAxis(names, Qt::AlignBottom);
    series->attachAxis(names);
    auto *values = new QValueAxis;
    if (!bars.valueFormat.isEmpty()) values->setLabelFormat(bars.valueFormat);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // After attaching: attaching gives the axis the series' own range.
    values->setRange(0, bars.top > 0 ? bars.top : 1);
    // A top of 0 or less becomes a range of 0 to 1. applyNiceNumbers may widen the range to round
    // ticks, so shown can report a maximum above bars.top.
    values->applyNiceNumbers();
    // A set without a name shows no coloured square without a caption.
    for (QLegendMarker *marker : chart->legend()->markers())
      marker->setVisible(!marker->label().trimmed().isEmpty());
  }

  // Reads back only the first series. With no series, only the title is filled in. When several
  // vertical value axes exist, the last one gives the format and top.
  Charts::Bars shown(const QWidget *view) const override {
    const QChart *chart = chartOf(view);
    Charts::Bars bars;
    bars.title = chart->title();
    // value(0) yields null when the chart has no series, so the cast fails and the early return
    // follows.
    const auto *series = qobject_cast<QAbstractBarSeries *>(chart->series().value(0));
    if (!series) return bars;
    bars.stacked = qobject_cast<const QStackedBarSeries *>(series) != nullptr;
    for (const QBarSet *set : series->barSets()) {
      Charts::BarSet s{set->label(), {}};
      for (int i = 0; i < set->count(); ++i) s.values << set->at(i);
      bars.sets << s;
    }
    for (QAbstractAxis *axis : chart->axes(Qt::Vertical))
      if (const auto *values = qobject_cast<QValueAxis *>(axis)) {
        bars.valueFormat = values->labelFormat();
        bars.top = values->max();
      }
    return bars;
  }

  // Lists only visible markers, so sets hidden by show for having a blank name are left out; an
  // invisible legend gives an empty list.
  QStringList legendTexts(const QWidget *view) const override {
    QStringList out;
    const QChart *chart = chartOf(view);
    if (!chart->legend()->isVisible()) return out;
    for (QLegendMarker *m : chart->legend()->markers())
      if (m->isVisible()) out << m->label();
    return out;
  }

  QStringList drawnTexts(const QWidget *view) const override {
    QStringList out;
    // Takes every visible text item in the view's scene, in the order QGraphicsScene::items
    // returns them.
    for (QGraphicsItem *item : static_cast<const QChartView *>(view)->scene()->items())
      if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible())
        out << text->toPlainText();
    return out;
  }
};

}  // namespace

#include "chartsplugin.moc"
