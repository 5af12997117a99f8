/*
 * Draws a month as one custom-painted group box. Row 0 is a row of day-number buttons, and each
 * further row has a name followed by one coloured cell per day, with the colour set by the hours a
 * callback returns. Positions are fixed in twips constants, converted to pixels, and shifted by
 * spazio_ so long names can have more room. Mouse clicks, the keyboard and assistive actions all
 * end in activate, which emits dayClicked or cellClicked. The shared state is righe_ (each row's
 * key, name, measured width, shown text and colours), days_ and primo_ for the month, premuto_ and
 * dentro_ for a press, corrente_ for the keyboard, and spazio_ for the layout.
 */
#include "monthgrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QToolTip>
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

// Worked example: row 2 sits at 360 + 350 * 2 = 1060, and day 5 at 720 + 300 * 5 = 2220. Day 1's
// left edge is 1020, inside the label's span of 120 to 1335.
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

// Setting both roles plus auto-fill makes a plain QLabel paint its background in the colour.
void colora(QWidget *w, const QColor &c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Button, c);
  p.setColor(QPalette::Window, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// For assistive tools, each day number and cell of the grid is a push button of its own.
class CellaAccessibile : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  CellaAccessibile(MonthGrid *grid, int row, int day) : grid_(grid), row_(row), day_(day) {}
  bool isValid() const override { return grid_ && grid_->has(row_, day_); }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(grid_); }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    return row_ == 0 ? grid_->text(0, day_) : grid_->toolTip(row_, 0) + QLatin1Char(' ') + QString::number(day_);
  }
  void setText(QAccessible::Text, const QString &) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = grid_->rect(row_, day_);
    return QRect(grid_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invalid = !isValid();
    return s;
  }
  void *interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString &azione) override {
    // Pressing through the interface goes through click, the same press-and-release path as the
    // mouse.
    if (azione == pressAction() && isValid()) grid_->click(row_, day_);
  }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }
  int row() const { return row_; }
  int day() const { return day_; }

 private:
  QPointer<MonthGrid> grid_;
  int row_, day_;
};

// Exposes the grid's day buttons and cells as children numbered row by row. For example, with a
// 30-day header row, index 32 is row 1, day 3, and indexOfChild maps it back as 3 - 1 + 30. Cell
// interfaces are registered once and deleted when this interface is destroyed.
class GrigliaAccessibile : public QAccessibleWidget {
 public:
  explicit GrigliaAccessibile(QWidget *w) : QAccessibleWidget(w, QAccessible::Grouping) {}
  ~GrigliaAccessibile() override {
    for (QAccessible::Id id : std::as_const(celle_)) QAccessible::deleteAccessibleInterface(id);
  }
  MonthGrid *grid() const { return static_cast<MonthGrid *>(widget()); }
  int childCount() const override {
    int n = 0;
    for (int row = 0; row <= grid()->rows(); ++row) n += giorni(row);
    return n;
  }
  QAccessibleInterface *child(int index) const override {
    for (int row = 0; row <= grid()->rows() && index >= 0; ++row) {
      if (index < giorni(row)) return cella(row, index + 1);
      index -= giorni(row);
    }
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface *child) const override {
    const auto *c = dynamic_cast<const CellaAccessibile *>(child);
    if (!c || !c->isValid()) return -1;
    int index = c->day() - 1;
    for (int row = 0; row < c->row(); ++row) index += giorni(row);
    return index;
  }
  QAccessibleInterface *childAt(int x, int y) const override {
    const QPoint pos = grid()->mapFromGlobal(QPoint(x, y));
    for (int row = 0; row <= grid()->rows(); ++row)
      for (int day = 1; day <= giorni(row); ++day)
        if (grid()->rect(row, day).contains(pos)) return cella(row, day);
    return nullptr;
  }
  // The place's interface, made once and kept while the grid lives.
  QAccessibleInterface *cella(int row, int day) const {
    const auto chiave = std::make_pair(row, day);
    // If the cached id's interface was deleted, the lookup returns null and a new interface is
    // registered under the same key.
    if (QAccessibleInterface *c = QAccessible::accessibleInterface(celle_.value(chiave))) return c;
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new CellaAccessibile(grid(), row, day));
    celle_.insert(chiave, id);
    return QAccessible::accessibleInterface(id);
  }

 private:
  int giorni(int row) const {
    int n = 0;
    while (grid()->has(row, n + 1)) ++n;
    return n;
  }
  mutable QHash<std::pair<int, int>, QAccessible::Id> celle_;
};

QAccessibleInterface *fabbricaAccessibile(const QString &classe, QObject *object) {
  if (classe == QLatin1String("MonthGrid") && object && object->isWidgetType())
    return new GrigliaAccessibile(static_cast<QWidget *>(object));
  return nullptr;
}

}  // namespace

MonthGrid::MonthGrid(const QString &heading, QWidget *parent) : QGroupBox(parent), heading_(heading) {
  setFocusPolicy(Qt::StrongFocus);
  // The static's initialiser runs once per process, so the factory is installed only once however
  // many grids are created.
  static const bool accessibile = (QAccessible::installFactory(fabbricaAccessibile), true);
  Q_UNUSED(accessibile);
  adatta();
}

// The bands are: 0 or less grey; above 0 and below 4 yellow; 4 up to below 8 red; 8 or more green.
// So 3.5 is yellow and 4 is red.
QColor MonthGrid::colore(double ore) {
  if (ore <= 0) return kGrigio;
  if (ore < 4) return kGiallo;
  if (ore < 8) return kRosso;
  return kVerde;
}

// Counted in today's year, not the grid's year, so February has 29 days only when the current year
// is a leap year.
int MonthGrid::GiorniMese(int mese) { return QDate(Clock::today().year(), mese, 1).daysInMonth(); }

double MonthGrid::SumHourInDay(DAL::Recordset &rs, const QDate &day) {
  const int data = rs.FieldIndex(QStringLiteral("DATA"));
  // The filter keeps only rows whose DATA equals the day, and it is still set on the recordset
  // after the call returns. Field 0 of each remaining row is added as decimal hours.
  rs.setFilter(
      [data, day](const DAL::Recordset &r, int raw) { return r.rawRow(raw).value(data).toDate() == day; });
  double ore = 0;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ore += DAL::OreDecimali(rs.Fields(0));
  return ore;
}

// Reads the query once and totals column 1's hours per pair of column 0's key (0 when null) and
// column 2's day. The returned callback shares the table through shared_ptr, so copies stay valid
// after the call. A pair with no rows gives 0.
MonthGrid::Hours MonthGrid::oreLette(const QString &sql) {
  auto ore = std::make_shared<QHash<std::pair<qint32, qint64>, double>>();
  const DAL::Recordset rs = DAL::OpenRecordset(sql);
  // Read in place: a month of a large office has hundreds of rows.
  DAL::OreDecimaliLette oreDi;
  for (int r = 0; r < rs.rawRowCount(); ++r) {
    const DAL::RowRef riga = rs.rawRow(r);
    const auto chi = static_cast<qint32>(riga.keyAt(0).value_or(0));
    (*ore)[{chi, riga[2].toDate().toJulianDay()}] += oreDi(riga[1]);
  }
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

void MonthGrid::controllaAnno(QLineEdit *anno) {
  anno->setMaxLength(4);
  Input::setRule(anno, {.kind = Input::Kind::Year, .required = true});
  Input::checkOnLeave(anno, [] {
    Ui::MsgBox(QStringLiteral("Anno non valido"), Ui::Buttons::Ok, QStringLiteral("Errore Immissione Anno"),
               Ui::Icon::Critical);
  });
}

// Properties are set by name before show, so the window is shown with these values already in
// place. If the registry opens no window, nothing happens.
void MonthGrid::apriLista(const QString &finestra, const QList<std::pair<const char *, QVariant>> &valori) {
  WindowRegistry &registry = WindowRegistry::instance();
  QWidget *lista = registry.open(finestra);
  if (!lista) return;
  for (const auto &[nome, valore] : valori) lista->setProperty(nome, valore);
  registry.show(finestra);
  lista->setFocus();
}

void MonthGrid::ClearTimeSheet() {
  righe_.clear();
  days_ = 0;
  premuto_ = {};
  adatta();
  update();
}

// ClearTimeSheet runs first, so each build starts empty. Each row gets one colour per day from
// firstDay to the end of its month, so callers pass day 1. days_ comes from the first row only, so
// with no rows no day numbers are drawn.
void MonthGrid::MakeTimeSheet(const QDate &firstDay, const QList<Row> &rows, const Hours &hours) {
  ClearTimeSheet();
  primo_ = firstDay;
  // What was built before a failing hours call stays drawn.
  struct Fine {
    MonthGrid *grid;
    // Runs at the end of the build, whether it finishes or the hours callback throws. Setting -1
    // makes disponi see a change and shorten the new names.
    ~Fine() {
      grid->spazio_ = -1;  // the new names shortened to their room
      grid->adatta();
      grid->update();
    }
  } fine{this};
  const int mese = firstDay.month();
  const QFontMetrics metrica = fontMetrics();
  righe_.reserve(rows.size());
  for (const Row &row : rows) {
    Riga &riga = righe_.emplace_back();
    riga.key = row.key;
    riga.name = row.name;
    riga.width = metrica.horizontalAdvance(row.name);
    riga.colours.reserve(31);
    for (QDate day = firstDay; day.month() == mese; day = day.addDays(1)) {
      riga.colours << colore(hours(row.key, day)).rgba();
      if (righe_.size() == 1) days_ = day.day();
    }
  }
}

bool MonthGrid::has(int row, int day) const {
  if (row < 0 || row > rows() || day < 0) return false;
  // Day 0 is the name slot, which exists in every row, including the header row 0.
  if (day == 0) return true;
  return row == 0 ? day <= days_ : day <= righe_[row - 1].colours.size();
}

QString MonthGrid::text(int row, int day) const {
  if (!has(row, day)) return {};
  if (day > 0) return row == 0 ? QString::number(day) : QString();
  // The header's name slot shows the heading; room rows show the shortened name, and the full name
  // is the tip.
  return row == 0 ? heading_ : righe_[row - 1].shown;
}

QString MonthGrid::toolTip(int row, int day) const {
  return day == 0 && row >= 1 && row <= rows() ? righe_[row - 1].name : QString();
}

QColor MonthGrid::colour(int row, int day) const {
  return row >= 1 && day >= 1 && has(row, day) ? QColor::fromRgba(righe_[row - 1].colours[day - 1]) : QColor();
}

QDate MonthGrid::date(int day) const { return day >= 1 && day <= days_ ? primo_.addDays(day - 1) : QDate(); }

qint32 MonthGrid::key(int row) const { return row >= 1 && row <= rows() ? righe_[row - 1].key : 0; }

QRect MonthGrid::twips(int row, int day) const {
  if (!has(row, day)) return {};
  if (day == 0) return QRect(kLabelLeft, kTop + kRowStep * row, kLabelWidth, kCellSide);
  return QRect(kDayLeft + kDayStep * day, kTop + kRowStep * row, kCellSide, kCellSide);
}

QRect MonthGrid::rect(int row, int day) const {
  const QRect t = twips(row, day);
  if (t.isNull()) return {};
  // The days move right by the room the row names were given; the names grow by it.
  const int spostamento = day >= 1 ? spazio_ : 0;
  const int allargamento = day == 0 ? spazio_ : 0;
  return QRect(pixels(t.left()) + spostamento, pixels(t.top()), pixels(t.width()) + allargamento,
               pixels(t.height()));
}

// Sends a real press and release at the centre so the pressed look and activate take the same path
// as a mouse click. Invalid places are ignored.
void MonthGrid::click(int row, int day) {
  const QRect r = rect(row, day);
  if (r.isNull()) return;
  const QPointF centro = QRectF(r).center();
  const QPointF globale = mapToGlobal(centro);
  QMouseEvent premi(QEvent::MouseButtonPress, centro, globale, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(this, &premi);
  QMouseEvent lascia(QEvent::MouseButtonRelease, centro, globale, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(this, &lascia);
}

// Rows are found by the vertical band of their first day, then days are tested one by one. Name
// slots are never returned; a miss gives an invalid Posto.
MonthGrid::Posto MonthGrid::at(const QPoint &pos) const {
  for (int row = 0; row <= rows(); ++row) {
    const QRect prima = rect(row, 1);
    if (prima.isNull() || pos.y() < prima.top() || pos.y() > prima.bottom()) continue;
    for (int day = 1; has(row, day); ++day)
      if (rect(row, day).contains(pos)) return {row, day};
  }
  return {};
}

void MonthGrid::activate(const Posto &p) {
  if (!clickable(p)) return;
  const QDate day = date(p.day);
  if (p.row == 0)
    emit dayClicked(day);
  else
    emit cellClicked(day, key(p.row));
}

bool MonthGrid::event(QEvent *e) {
  if (e->type() == QEvent::ToolTip) {
    // A name's tip where no day number or cell covers it.
    const QPoint pos = static_cast<QHelpEvent *>(e)->pos();
    // The tip is shown only where no day number or cell covers the point. Returning true with the
    // event ignored hides any tip that was showing.
    QString tip;
    if (!at(pos).valid())
      for (int row = 1; row <= rows() && tip.isEmpty(); ++row)
        if (rect(row, 0).contains(pos)) tip = toolTip(row, 0);
    if (tip.isEmpty()) {
      QToolTip::hideText();
      e->ignore();
    } else {
      QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), tip, this);
    }
    return true;
  }
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
    // The frame would take Space for a check box it does not have.
    keyPressEvent(static_cast<QKeyEvent *>(e));
    return true;
  }
  if (e->type() == QEvent::FontChange) {
    const bool esito = QGroupBox::event(e);
    // The names are measured again in the new font, and spazio_ at -1 makes adatta, through
    // disponi, shorten them again.
    for (Riga &riga : righe_) riga.width = fontMetrics().horizontalAdvance(riga.name);
    spazio_ = -1;  // shortened again
    adatta();
    return esito;
  }
  return QGroupBox::event(e);
}

void MonthGrid::paintEvent(QPaintEvent *e) {
  QGroupBox::paintEvent(e);
  QPainter p(this);
  const QRect zona = e->rect();
  // The names first: the first day's cell covers a name's right end.
  for (int row = 0; row <= rows(); ++row) {
    const QRect r = rect(row, 0);
    if (r.intersects(zona))
      style()->drawItemText(&p, r, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text(row, 0),
                            QPalette::WindowText);
  }
  QStyleOptionButton tasto;
  tasto.initFrom(this);
  // The option was taken from the whole widget. Removing focus and hover keeps every button from
  // looking focused or hovered.
  tasto.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  const QStyle::State base = tasto.state;
  const auto giu = [this](int row, int day) { return premuto_ == Posto{row, day} && dentro_; };
  for (int day = 1; day <= days_; ++day) {
    tasto.rect = rect(0, day);
    if (!tasto.rect.intersects(zona)) continue;
    tasto.text = QString::number(day);
    // A day button looks sunken only while it is the pressed place and the pointer is still on it.
    tasto.state = base | (giu(0, day) ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawControl(QStyle::CE_PushButton, &tasto, &p, this);
  }
  // A cell is a flat button: its colour, and a bevel only while pressed.
  tasto.text.clear();
  tasto.features = QStyleOptionButton::Flat;
  for (int row = 1; row <= rows(); ++row) {
    const Riga &riga = righe_[row - 1];
    for (int day = 1; day <= riga.colours.size(); ++day) {
      const QRect r = rect(row, day);
      if (!r.intersects(zona)) continue;
      const QColor c = QColor::fromRgba(riga.colours[day - 1]);
      p.fillRect(r, c);
      if (!giu(row, day)) continue;
      tasto.rect = r;
      tasto.state = base | QStyle::State_Sunken;
      tasto.palette.setColor(QPalette::Button, c);
      tasto.palette.setColor(QPalette::Window, c);
      style()->drawControl(QStyle::CE_PushButton, &tasto, &p, this);
      // Restores the widget's palette after a sunken cell borrowed its fill colour.
      tasto.palette = palette();
    }
  }
  // The focus frame is drawn on the keyboard's current place, in that place's own background
  // colour.
  if (hasFocus() && clickable(corrente_)) {
    QStyleOptionFocusRect fuoco;
    fuoco.initFrom(this);
    fuoco.rect = rect(corrente_.row, corrente_.day);
    fuoco.backgroundColor = corrente_.row == 0 ? palette().color(QPalette::Button) : colour(corrente_.row, corrente_.day);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fuoco, &p, this);
  }
}

void MonthGrid::mousePressEvent(QMouseEvent *e) {
  const Posto p = at(e->position().toPoint());
  // A press counts only with the left button on a clickable place; anything else goes to the group
  // box.
  if (e->button() != Qt::LeftButton || !clickable(p)) return QGroupBox::mousePressEvent(e);
  premuto_ = p;
  dentro_ = true;
  update(rect(p.row, p.day));
}

void MonthGrid::mouseMoveEvent(QMouseEvent *e) {
  if (!premuto_.valid()) return QGroupBox::mouseMoveEvent(e);
  // Repaints only when the pointer crosses into or out of the pressed place.
  const bool dentro = at(e->position().toPoint()) == premuto_;
  if (dentro == dentro_) return;
  dentro_ = dentro;
  update(rect(premuto_.row, premuto_.day));
}

void MonthGrid::mouseReleaseEvent(QMouseEvent *e) {
  // The press is cleared first, and the place activates only if the release falls on the same
  // place, as with a push button.
  if (e->button() != Qt::LeftButton || !premuto_.valid()) return QGroupBox::mouseReleaseEvent(e);
  const Posto p = premuto_;
  premuto_ = {};
  update(rect(p.row, p.day));
  if (at(e->position().toPoint()) == p) activate(p);
}

void MonthGrid::keyPressEvent(QKeyEvent *e) {
  Posto p = corrente_;
  switch (e->key()) {
    case Qt::Key_Left: --p.day; break;
    case Qt::Key_Right: ++p.day; break;
    case Qt::Key_Up: --p.row; break;
    case Qt::Key_Down: ++p.row; break;
    case Qt::Key_Home: p.day = 1; break;
    // Goes to the row's last day. For a row that does not exist, value() gives an empty row, and
    // max keeps the result at 1.
    case Qt::Key_End: p.day = std::max(1, p.row == 0 ? days_ : static_cast<int>(righe_.value(p.row - 1).colours.size())); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: activate(corrente_); return;
    default: return QGroupBox::keyPressEvent(e);
  }
  if (!clickable(p)) return;  // the edge: the keyboard stays
  update(rect(corrente_.row, corrente_.day));
  corrente_ = p;
  update(rect(p.row, p.day));
  annunciaFuoco();
}

// Tells assistive tools which child now has focus, using the same index GrigliaAccessibile
// reports.
void MonthGrid::annunciaFuoco() {
  if (!QAccessible::isActive() || !hasFocus() || !clickable(corrente_)) return;
  auto *griglia = dynamic_cast<GrigliaAccessibile *>(QAccessible::queryAccessibleInterface(this));
  if (!griglia) return;
  QAccessibleEvent evento(this, QAccessible::Focus);
  evento.setChild(griglia->indexOfChild(griglia->cella(corrente_.row, corrente_.day)));
  QAccessible::updateAccessibility(&evento);
}

void MonthGrid::focusInEvent(QFocusEvent *e) {
  QGroupBox::focusInEvent(e);
  // After a rebuild or on first focus, a place no longer clickable moves to day 1 of the header
  // row.
  if (!clickable(corrente_)) corrente_ = {0, 1};
  update(rect(corrente_.row, corrente_.day));
  annunciaFuoco();
}

void MonthGrid::focusOutEvent(QFocusEvent *e) {
  QGroupBox::focusOutEvent(e);
  update(rect(corrente_.row, corrente_.day));
}

void MonthGrid::adatta() {
  // The frame is as large as what it shows, so a scroll area around it can reach every cell.
  const int giorni = qMax(days(), 31);
  setMinimumSize(pixels(kDayLeft + kDayStep * (giorni + 1)), pixels(kTop + kRowStep * (rows() + 1)));
  disponi();
}

void MonthGrid::resizeEvent(QResizeEvent *event) {
  QGroupBox::resizeEvent(event);
  disponi();
}

void MonthGrid::disponi() {
  // The first day's cell covers the name's right end. The names get the room they need out of
  // what the frame has beyond its drawn size; a name still too long is shortened before the
  // cell and shown whole as its tip. Each name is measured once a build, shortened when its
  // room changes.
  const int visibile = pixels(kDayLeft + kDayStep - kLabelLeft) - 4;
  int serve = 0;
  for (const Riga &riga : righe_) serve = std::max(serve, riga.width - visibile);
  const int spazio = std::clamp(serve, 0, std::max(0, width() - minimumWidth()));
  if (spazio == spazio_) return;
  spazio_ = spazio;
  const QFontMetrics metrica = fontMetrics();
  // A measured width is rounded: a name within a pixel of its room is left to elidedText.
  for (Riga &riga : righe_)
    riga.shown = riga.width + 1 < visibile + spazio_
                     ? riga.name
                     : metrica.elidedText(riga.name, Qt::ElideRight, visibile + spazio_);
  update();
}
