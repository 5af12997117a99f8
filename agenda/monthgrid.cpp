#include "monthgrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QHash>
#include <algorithm>
#include <memory>

#include "binders/typedinput.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/recordset.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

namespace {

constexpr int kTop = 360;      // the header row, and the row-label template
constexpr int kRowStep = 350;  // row n at kTop + kRowStep * n
constexpr int kDayLeft = 720;  // day d at kDayLeft + kDayStep * d
constexpr int kDayStep = 300;
constexpr int kCellSide = 255;   // day buttons and cells
constexpr int kLabelLeft = 120;  // the row labels, 1215 x 255
constexpr int kLabelWidth = 1215;

const QColor kGrigio(224, 224, 224);
const QColor kGiallo(255, 255, 0);
const QColor kRosso(255, 128, 128);
const QColor kVerde(0, 192, 0);

int pixels(int twips) { return qRound(twips / double(MonthGrid::kTwipsPerPixel)); }

QPalette tavolozza(const QWidget *w, const QColor &c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Button, c);
  p.setColor(QPalette::Window, c);
  return p;
}

void colora(QWidget *w, const QPalette &p) {
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void colora(QWidget *w, const QColor &c) { colora(w, tavolozza(w, c)); }

}  // namespace

MonthGrid::MonthGrid(const QString &rowLabelName, const QString &heading, QWidget *parent)
    : QGroupBox(parent), rowLabelName_(rowLabelName) {
  auto *intestazione = new QLabel(heading, this);
  intestazione->setObjectName(rowLabelName);
  intestazione->setProperty("Index", 0);
  place(intestazione, QRect(kLabelLeft, kTop, kLabelWidth, kCellSide));
  labels_ << intestazione;

  // The templates of the day buttons and the cells stay hidden.
  dayButtons_ << nuovoTasto(QStringLiteral("btnLbl"), 0, QRect(0, kTop, kCellSide, kCellSide));
  cellTemplate_ = nuovoTasto(QStringLiteral("Rettangolo"), 0, QRect(kDayLeft, kTop, kCellSide, kCellSide));
  cellTemplate_->setFlat(true);
  colora(cellTemplate_, kGrigio);
  adatta();
}

QColor MonthGrid::colore(double ore) {
  if (ore <= 0) return kGrigio;
  if (ore < 4) return kGiallo;
  if (ore < 8) return kRosso;
  return kVerde;
}

int MonthGrid::GiorniMese(int mese) { return QDate(Clock::today().year(), mese, 1).daysInMonth(); }

double MonthGrid::SumHourInDay(DAL::Recordset &rs, const QDate &day) {
  const int data = rs.FieldIndex(QStringLiteral("DATA"));
  rs.setFilter(
      [data, day](const DAL::Recordset &r, int raw) { return r.rawRow(raw).value(data).toDate() == day; });
  double ore = 0;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ore += DAL::OreDecimali(rs.Fields(0));
  return ore;
}

MonthGrid::Hours MonthGrid::oreLette(const QString &sql) {
  auto ore = std::make_shared<QHash<std::pair<qint32, qint64>, double>>();
  for (DAL::Recordset rs = DAL::OpenRecordset(sql); !rs.Eof(); rs.MoveNext())
    (*ore)[{rs.Fields(0).toInt(), rs.Fields(2).toDate().toJulianDay()}] += DAL::OreDecimali(rs.Fields(1));
  return [ore](qint32 key, const QDate &day) { return ore->value({key, day.toJulianDay()}); };
}

QGroupBox *MonthGrid::legenda(QWidget *parent) {
  auto *frame = new QGroupBox(QStringLiteral("Legenda"), parent);
  frame->setObjectName(QStringLiteral("Frame1"));
  auto *riga = new QHBoxLayout(frame);
  const struct {
    double ore;
    const char *testo;
  } voci[] = {{0, "0"}, {1, "0-4"}, {4, "4-8"}, {8, ">=8"}};
  int n = 0;
  for (const auto &v : voci) {
    auto *campione = new QLabel(frame);
    campione->setObjectName(QStringLiteral("Colore%1").arg(++n));
    campione->setFixedSize(pixels(kCellSide), pixels(kCellSide));
    colora(campione, colore(v.ore));
    auto *testo = new QLabel(QString::fromUtf8(v.testo), frame);
    testo->setObjectName(QStringLiteral("Legenda%1").arg(n));
    riga->addWidget(campione);
    riga->addWidget(testo);
    riga->addSpacing(12);
  }
  riga->addStretch();
  return frame;
}

void MonthGrid::riempiMesi(QComboBox *mese) {
  const QLocale italiano(QLocale::Italian, QLocale::Italy);
  mese->clear();
  for (int m = 1; m <= 12; ++m) {
    QString nome = italiano.standaloneMonthName(m);
    if (!nome.isEmpty()) nome[0] = nome[0].toUpper();
    mese->addItem(nome, m);
  }
}

void MonthGrid::controllaAnno(QLineEdit *anno) {
  anno->setMaxLength(4);
  Input::setRule(anno, {.kind = Input::Kind::Year, .required = true});
  Input::checkOnLeave(anno, [] {
    Ui::MsgBox(QStringLiteral("Anno non valido"), Ui::Buttons::Ok, QStringLiteral("Errore Immissione Anno"),
               Ui::Icon::Critical);
  });
}

void MonthGrid::apriLista(const QString &finestra, const QList<std::pair<const char *, QVariant>> &valori) {
  WindowRegistry &registry = WindowRegistry::instance();
  QWidget *lista = registry.open(finestra);
  if (!lista) return;
  for (const auto &[nome, valore] : valori) lista->setProperty(nome, valore);
  registry.show(finestra);
  lista->setFocus();
}

void MonthGrid::ClearTimeSheet() {
  // Every build's controls go, whatever month is chosen now.
  for (int d = 1; d < dayButtons_.size(); ++d) delete dayButtons_[d];
  dayButtons_.resize(1);
  for (const auto &riga : cells_) qDeleteAll(riga);
  cells_.clear();
  rows_ = 0;
  adatta();
}

void MonthGrid::MakeTimeSheet(const QDate &firstDay, const QList<Row> &rows, const Hours &hours) {
  const int mese = firstDay.month();
  // Hundreds of cells share the four palettes, each made once from the one they would inherit.
  QHash<QRgb, QPalette> tavolozze;
  const auto tavolozzaDi = [&](const QColor &c) -> const QPalette & {
    auto it = tavolozze.find(c.rgba());
    if (it == tavolozze.end()) it = tavolozze.insert(c.rgba(), tavolozza(this, c));
    return *it;
  };
  // On a grid not shown yet the new controls show with it; on a shown one, the grid is shown
  // again once at the end rather than each control by itself.
  struct Nascosta {
    QWidget *grid;
    bool mostrata;
    explicit Nascosta(QWidget *g) : grid(g), mostrata(g->isVisible()) {
      if (mostrata) grid->hide();
    }
    ~Nascosta() {
      if (mostrata) grid->show();
    }
  } nascosta(this);
  int n = 0;
  for (const Row &row : rows) {
    ++n;
    if (n >= labels_.size()) {
      // Labels stay across builds: a row number gets its label once.
      auto *label = new QLabel(this);
      label->setObjectName(rowLabelName_);
      label->setProperty("Index", n);
      place(label, QRect(kLabelLeft, kTop + kRowStep * n, kLabelWidth, kCellSide));
      label->hide();
      labels_ << label;
    }
    labels_[n]->setToolTip(row.name);
    cells_.append(QList<QPushButton *>());
    rows_ = n;
    // Cells come after the labels among the children, so each covers its label's right end.
    for (QDate day = firstDay; day.month() == mese; day = day.addDays(1)) {
      const int d = day.day();
      const QColor c = colore(hours(row.key, day));
      const int left = kDayLeft + kDayStep * d;
      QPushButton *cella = nuovoTasto(QStringLiteral("Rettangolo"), (n - 1) * 31 + d,
                                      QRect(left, kTop + kRowStep * n, kCellSide, kCellSide), false);
      cella->setFlat(true);
      colora(cella, tavolozzaDi(c));
      cella->setProperty("Data", day);
      cella->setProperty("Key", row.key);
      cells_.last() << cella;
      const qint32 key = row.key;
      connect(cella, &QPushButton::clicked, this, [this, day, key] { emit cellClicked(day, key); });
      if (n == 1) {
        QPushButton *giorno =
            nuovoTasto(QStringLiteral("btnLbl"), d, QRect(left, kTop, kCellSide, kCellSide), false);
        giorno->setText(QString::number(d));
        giorno->setProperty("Data", day);
        dayButtons_ << giorno;
        connect(giorno, &QPushButton::clicked, this, [this, day] { emit dayClicked(day); });
      }
    }
    labels_[n]->show();
  }
  adatta();
}

QLabel *MonthGrid::rowLabel(int row) const {
  return row >= 0 && row < labels_.size() ? labels_[row] : nullptr;
}

QPushButton *MonthGrid::dayButton(int day) const {
  return day >= 0 && day < dayButtons_.size() ? dayButtons_[day] : nullptr;
}

QPushButton *MonthGrid::cell(int row, int day) const {
  if (row == 0 && day == 0) return cellTemplate_;
  if (row < 1 || row > cells_.size() || day < 1 || day > cells_[row - 1].size()) return nullptr;
  return cells_[row - 1][day - 1];
}

QRect MonthGrid::twips(const QWidget *control) { return control->property("twips").toRect(); }

QColor MonthGrid::coloreDi(const QPushButton *cell) { return cell->palette().color(QPalette::Button); }

QPushButton *MonthGrid::nuovoTasto(const QString &name, int index, const QRect &twips, bool nascosto) {
  auto *tasto = new QPushButton(this);
  tasto->setObjectName(name);
  tasto->setProperty("Index", index);
  tasto->setFocusPolicy(Qt::NoFocus);
  place(tasto, twips);
  if (nascosto) tasto->hide();
  return tasto;
}

void MonthGrid::place(QWidget *control, const QRect &twips) {
  control->setProperty("twips", twips);
  // The days move right by the room the row names were given; the labels grow by it.
  const int spostamento = twips.left() >= kDayLeft + kDayStep ? spazio_ : 0;
  const int allargamento = control->objectName() == rowLabelName_ ? spazio_ : 0;
  control->setGeometry(pixels(twips.left()) + spostamento, pixels(twips.top()),
                       pixels(twips.width()) + allargamento, pixels(twips.height()));
}

void MonthGrid::adatta() {
  // The frame is as large as what it shows, so a scroll area around it can reach every cell.
  const int giorni = qMax(days(), 31);
  setMinimumSize(pixels(kDayLeft + kDayStep * (giorni + 1)), pixels(kTop + kRowStep * (rows_ + 1)));
  disponi();
}

void MonthGrid::resizeEvent(QResizeEvent *event) {
  QGroupBox::resizeEvent(event);
  disponi();
}

void MonthGrid::disponi() {
  // The first day's cell covers the label's right end. The names get the room they need out of
  // what the frame has beyond its drawn size; a name still too long is shortened before the
  // cell and shown whole as the label's tip.
  const int visibile = pixels(kDayLeft + kDayStep - kLabelLeft) - 4;
  int serve = 0;
  for (int n = 1; n <= rows_ && n < labels_.size(); ++n)
    serve = std::max(serve, labels_[n]->fontMetrics().horizontalAdvance(labels_[n]->toolTip()) - visibile);
  const int spazio = std::clamp(serve, 0, std::max(0, width() - minimumWidth()));
  if (spazio != spazio_) {
    spazio_ = spazio;
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (w->property("twips").isValid()) place(w, twips(w));
  }
  for (int n = 1; n < labels_.size(); ++n)
    labels_[n]->setText(labels_[n]->fontMetrics().elidedText(labels_[n]->toolTip(), Qt::ElideRight,
                                                             visibile + spazio_));
}
