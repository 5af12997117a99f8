/*
 * Builds and drives one employee's agenda window: a grid of half-hour boxes for one day, seven
 * week lists and a month calendar. A refresh first clears the boxes. It then reads the selected
 * day's activities into the box text, into a "tag" property that holds duration and state, and
 * into slot_ and crowding_; the week lists are read from the Monday of weekDate_. Color_Durata
 * paints the boxes from their tags, Evd_Ore paints crowded boxes over that, and
 * Evidenzia_Calendario bolds the calendar days that have activities. The event filter turns double
 * clicks on boxes and presses on the lists into the handlers, which open other windows by name
 * through WindowRegistry.
 */
#include "agenda.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "attivitalistapopup.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/dberror.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Indexed by dayOfWeek() - 1, Monday first, matching the calendar's first day and the order of
// GiornoSettimana.
const char *const kGiorni[7] = {"Lunedì", "Martedì", "Mercoledi", "Giovedì", "Venerdì", "Sabato", "Domenica"};

// GiornoSettimana_Click parses the lists' tags back with this same pattern, so the two formats
// must stay equal.
QString dataTesto(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// "9:05", "14:30": the hour without and the minutes with a leading zero.
QString oraTesto(const QTime &t) {
  // An invalid time gives an empty string, so a week entry with no planned time shows a blank
  // "Ora" column.
  if (!t.isValid()) return {};
  return QString::number(t.hour()) + QLatin1Char(':') +
         QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// Reads a time from a field that may come back as a QDateTime (its time part is kept), a QTime or
// text for DAL::parseTime; null or unparsable input gives an invalid QTime, which GetSlot sends to
// the hidden box.
QTime ora(const QVariant &v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
  if (v.typeId() == QMetaType::QTime) return v.toTime();
  QTime t;
  if (!v.isNull() && DAL::parseTime(v.toString(), t)) return t;
  return {};
}

// A QDateTime keeps only its date; any other value goes through toDate(), and callers skip the
// invalid date that an unconvertible value gives.
QDate giorno(const QVariant &v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  return v.toDate();
}

}  // namespace

Agenda::Agenda() {
  setObjectName(QStringLiteral("Agenda"));
  setWindowTitle(QStringLiteral("Agenda"));

  Forms::make(this, {Frame2, "Frame2"});
  Forms::Grid(Frame2).add({Employee_Id, "Employee_Id", "Agenda Di:"});
  Forms::make(this, {Mese1, "Mese1"});
  Mese1->setFirstDayOfWeek(Qt::Monday);
  Mese1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Mese1->setGridVisible(true);

  Forms::make(this, {Frame1, "Frame1", Forms::Caption("Attivita in Data")});
  auto *grid = new QGridLayout(Frame1);
  grid->setVerticalSpacing(1);
  grid->setContentsMargins(6, 4, 6, 4);
  // The hidden box is still created and appended, so indices in TxtAttivita equal slot numbers; it
  // gets no label, so lblOra holds only 25 entries, one for each of boxes 0 to 24.
  for (int i = 0; i < kBoxes; ++i) {
    auto *box = new QLineEdit(Frame1);
    box->setObjectName(QStringLiteral("TxtAttivita_%1").arg(i));
    box->setReadOnly(true);
    box->setAutoFillBackground(true);
    box->setFixedHeight(20);
    // "0" marks a box with no activity: Color_Durata skips it, and Agenda_Refresh resets every box
    // to it.
    box->setProperty("tag", QStringLiteral("0"));
    // The filter sees the boxes' double clicks; GetIndex tells a box apart from a list viewport.
    box->installEventFilter(this);
    TxtAttivita << box;
    if (i == kHidden) {
      box->hide();
      continue;
    }
    // Each box is half an hour after the one before: box 3 is 8:00 plus 90 minutes, 9:30, and box
    // 24 is 20:00.
    const QTime t = QTime(8, 0).addSecs(i * 30 * 60);
    auto *label = new QLabel(oraTesto(t), Frame1);
    label->setObjectName(QStringLiteral("lblOra_%1").arg(i));
    lblOra << label;
    grid->addWidget(label, i, 0);
    grid->addWidget(box, i, 1);
  }

  Forms::make(this, {Agenda_Settimanale, "Agenda_Settimanale", Forms::Caption("Attivita Della Settimana")});
  auto *week = new QGridLayout(Agenda_Settimanale);
  for (int k = 0; k < 7; ++k) {
    auto *heading = new QLabel(QString::fromUtf8(kGiorni[k]), Agenda_Settimanale);
    heading->setObjectName(QStringLiteral("lblGiorno_%1").arg(k));
    auto *list = new QTreeWidget(Agenda_Settimanale);
    list->setObjectName(QStringLiteral("GiornoSettimana_%1").arg(k));
    list->setRootIsDecorated(false);
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("Titolo"), QStringLiteral("Ora")});
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Mouse events on a tree widget reach its viewport, so the filter is installed there, and
    // eventFilter compares against the viewport.
    list->viewport()->installEventFilter(this);
    GiornoSettimana << list;
    // Monday to Thursday above, Friday to Sunday below.
    const int row = k < 4 ? 0 : 2;
    // Friday, Saturday and Sunday (k = 4, 5, 6) go to columns 0, 1 and 2 of the lower row.
    const int col = k < 4 ? k : k - 4;
    week->addWidget(heading, row, col);
    week->addWidget(list, row + 1, col);
  }

  Stampa = new QPushButton(QStringLiteral("Stampa Agenda"), this);
  Stampa->setObjectName(QStringLiteral("Stampa"));
  Sincronizza = new QPushButton(QStringLiteral("Esporta agenda"), this);
  Sincronizza->setObjectName(QStringLiteral("Sincronizza"));
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // One shot after 50 ms: several starts close together give a single Evidenzia_Calendario, which
  // also stops the timer when it runs directly.
  Timer1->setSingleShot(true);
  Timer1->setInterval(50);

  auto *left = new QVBoxLayout;
  left->addWidget(Frame2);
  left->addWidget(Mese1);
  left->addStretch();
  left->addWidget(Stampa);
  left->addWidget(Sincronizza);
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addWidget(Frame1, 1);
  layout->addWidget(Agenda_Settimanale, 3);
  resize(1180, 640);

  // A click on a new date can emit both clicked and selectionChanged, so the refresh may run
  // twice; a click on the date already selected still refreshes through clicked.
  connect(Mese1, &QCalendarWidget::clicked, this, [this](QDate d) {
    weekDate_ = d;
    Agenda_Refresh(true);
  });
  // Keyboard moves change the selection without a click; the bold days are redrawn through the
  // timer.
  connect(Mese1, &QCalendarWidget::selectionChanged, this, [this] {
    weekDate_ = Mese1->selectedDate();
    Agenda_Refresh(true);
    Mese1->update();
    Timer1->start();
  });
  // Another month shows other days: their bold marks are read again.
  connect(Mese1, &QCalendarWidget::currentPageChanged, Timer1, qOverload<>(&QTimer::start));
  connect(Timer1, &QTimer::timeout, this, &Agenda::Evidenzia_Calendario);
  // Another employee: the day, the week and the bold days are all read again for that employee.
  connect(Employee_Id, &QComboBox::currentIndexChanged, this, [this] { Agenda_Refresh(true); });
  connect(Stampa, &QPushButton::clicked, this, &Agenda::Stampa_Click);
  connect(Sincronizza, &QPushButton::clicked, this, &Agenda::Sincronizza_Click);
}

// setCalendarDate blocks the calendar's signals, so weekDate_ is set by hand; the combo is filled
// before the first refresh, so selectedEmployee() is a real id when the queries run.
void Agenda::loadStep() {
  setCalendarDate(Clock::today());
  weekDate_ = Clock::today();
  CaricaTendinaEmployee();
  ShowChildForm(this, false);
  // Loaded, not shown: it switches the export button off when the folder cannot be written.
  WindowRegistry::instance().load(QStringLiteral("Attesa_Sincronizzazione"));
  Agenda_Refresh(true);
  Timer1->start();
}

void Agenda::activateStep() {
  ShowChildForm(this, false);
  // The bold days are read again on each activation, because other windows may have added or moved
  // activities in the meantime.
  Evidenzia_Calendario();
  SetToolbarButtons(true, true, true, true, true);
  WindowRegistry &registry = WindowRegistry::instance();
  QWidget *ricorrenti = registry.existing(QStringLiteral("Attivita_Ricorrenti"));
  // An activity being typed stays where it is, behind the agenda.
  if (!(ricorrenti && ricorrenti->isVisible())) Ui::makeRoom(registry.existing(QStringLiteral("Attivita")));
}

// The signal blocker keeps clear() and each addItem from starting a refresh. The current operator
// is always item 0; employees with a public agenda follow, with the operator's own id skipped so
// it is not listed twice. After a database error, only the operator remains in the list.
void Agenda::CaricaTendinaEmployee() {
  const QSignalBlocker block(Employee_Id);
  Employee_Id->clear();
  const Dictionary &op = OperatoreCorrente();
  const int me = op.Item(QStringLiteral("Employee_Id")).toInt();
  Employee_Id->addItem(op.Item(QStringLiteral("Cognome")).toString() + QLatin1Char(' ') +
                           op.Item(QStringLiteral("Nome")).toString(),
                       me);
  try {
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT NOME,COGNOME,EMPLOYEE_ID FROM EMPLOYEE WHERE AGENDA_PUBBLICA"));
    for (; !rs.Eof(); rs.MoveNext()) {
      const int id = rs.Fields(QStringLiteral("EMPLOYEE_ID")).toInt();
      if (id == me) continue;
      Employee_Id->addItem(DAL::NullToStr(rs.Fields(QStringLiteral("COGNOME")), DAL::vbString) +
                               QLatin1Char(' ') +
                               DAL::NullToStr(rs.Fields(QStringLiteral("NOME")), DAL::vbString),
                           id);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // Still blocked: no signal is emitted, so the caller refreshes.
  Employee_Id->setCurrentIndex(0);
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Sunday moves back 6 days and a Monday
// stays where it is.
QDate Agenda::GetLunedi(const QDate &d) { return d.addDays(1 - d.dayOfWeek()); }

int Agenda::GetSlot(const QTime &t) {
  if (!t.isValid() || t.hour() < 8 || t.hour() >= 21) return kHidden;
  // 9:45 gives (9 - 8) * 2 + 1 = 3; 20:30 gives 25, which the next line keeps on the hidden box.
  const int slot = (t.hour() - 8) * 2 + (t.minute() >= 30 ? 1 : 0);
  return slot < kHidden ? slot : kHidden;
}

// Two boxes an hour; a remainder up to half an hour adds none, a longer one adds one box.
int Agenda::AdjustDurata(const QTime &durata) {
  // For example, 1:45 gives 2 + 1 = 3 boxes, and 0:20 gives 0, so that activity colours no box at
  // all.
  if (!durata.isValid()) return 0;
  return durata.hour() * 2 + (durata.minute() > 30 ? 1 : 0);
}

// Linear search over the boxes; a list viewport is not found, so eventFilter goes on to its list
// handling.
int Agenda::GetIndex(const QObject *box) const {
  for (int i = 0; i < TxtAttivita.size(); ++i)
    if (TxtAttivita[i] == box) return i;
  return -1;
}

// The item data set in CaricaTendinaEmployee holds the employee id.
int Agenda::selectedEmployee() const { return Employee_Id->currentData().toInt(); }
QDate Agenda::calendarDate() const { return Mese1->selectedDate(); }
// The palette is the only place that keeps a box's crowding at click time: TxtAttivita_DblClick
// compares this colour with kAffollato.
QColor Agenda::boxColor(int index) const { return TxtAttivita[index]->palette().color(QPalette::Base); }
QString Agenda::boxTag(int index) const { return TxtAttivita[index]->property("tag").toString(); }

void Agenda::setBoxColor(int index, const QColor &c) {
  QPalette p = TxtAttivita[index]->palette();
  p.setColor(QPalette::Base, c);
  TxtAttivita[index]->setPalette(p);
}

void Agenda::setCalendarDate(const QDate &d) {
  const QSignalBlocker block(Mese1);
  Mese1->setSelectedDate(d);
}

QDate Agenda::firstVisibleDay() const {
  const QDate first(Mese1->yearShown(), Mese1->monthShown(), 1);
  // The calendar always shows some days of the month before, a whole week when the 1st is a Monday.
  int before = first.dayOfWeek() - 1;
  if (before < 1) before += 7;
  return first.addDays(-before);
}

// Reads back the format that Evidenzia_Calendario set; a cleared date has normal weight.
bool Agenda::isBold(const QDate &d) const { return Mese1->dateTextFormat(d).fontWeight() >= QFont::Bold; }

// The order is needed: boxes and tags are reset before GetActivity so that no text from the
// earlier day stays; Color_Durata reads the new tags; Evd_Ore follows so that the crowded colour
// wins. Without AncheSettimanale, the week lists, weekDate_ and DataRiferimento stay as they were.
void Agenda::Agenda_Refresh(bool AncheSettimanale) {
  for (QLineEdit *box : TxtAttivita) {
    box->clear();
    box->setProperty("tag", QStringLiteral("0"));
  }
  GetActivity();
  if (AncheSettimanale) {
    GetActivity_ForWeek();
    // The calendar's date, which equals weekDate_ after the calendar's own handlers.
    SetDataTag(calendarDate());
  }
  Color_Durata();
  Evd_Ore();
  Evidenzia_Calendario();
}

// When several rows start in the same box, the last row read sets the text, the tag and the slot_
// id. Rows outside 8:00–20:29 all fall into the hidden box.
void Agenda::GetActivity() {
  slot_.clear();
  crowding_.clear();
  try {
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT TITOLO,STATO,ORA_PIANIFICATA AS ORA,TEMPO_STIMATO AS DURATA,ACTIVITY_ID FROM "
                       "ACTIVITY WHERE DATA_PIANIFICATA=") +
        DAL::SqlDate(calendarDate()) + QStringLiteral(" AND EMPLOYEE_ID=") +
        QString::number(selectedEmployee()) + QStringLiteral(" AND STATO<>'Annullata' "));
    for (; !rs.Eof(); rs.MoveNext()) {
      const int i = GetSlot(ora(rs.Fields(QStringLiteral("ORA"))));
      TxtAttivita[i]->setText(DAL::NullToStr(rs.Fields(QStringLiteral("TITOLO")), DAL::vbString));
      TxtAttivita[i]->setCursorPosition(0);
      const QTime durata = ora(rs.Fields(QStringLiteral("DURATA")));
      // The tag is "duration,state", e.g. "1:45,Eseguita"; with no valid duration it starts with
      // the comma.
      TxtAttivita[i]->setProperty(
          "tag", (durata.isValid() ? durata.toString(QStringLiteral("H:mm")) : QString()) + QLatin1Char(',') +
                     DAL::NullToStr(rs.Fields(QStringLiteral("STATO")), DAL::vbString));
      slot_.insert(i, rs.Fields(QStringLiteral("ACTIVITY_ID")).toInt());
      // The first row in box 3 stores -1; a second one in box 3 finds the key and stores 3, which
      // marks the box as crowded.
      crowding_.insert(i, crowding_.contains(i) ? i : -1);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void Agenda::GetActivity_ForWeek() {
  for (QTreeWidget *list : GiornoSettimana) list->clear();
  // The week runs from weekDate_'s Monday through the following Sunday, m + 6.
  const QDate m = GetLunedi(weekDate_);
  try {
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral(
            "SELECT TITOLO,DATA_PIANIFICATA,ORA_PIANIFICATA AS ORA,TEMPO_STIMATO AS DURATA,ACTIVITY_ID "
            "AS ID FROM ACTIVITY WHERE DATA_PIANIFICATA>=") +
        DAL::SqlDate(m) + QStringLiteral(" AND EMPLOYEE_ID=") + QString::number(selectedEmployee()) +
        QStringLiteral(" AND DATA_PIANIFICATA<=") + DAL::SqlDate(m.addDays(6)) +
        QStringLiteral(" AND STATO<>'Annullata' "));
    for (; !rs.Eof(); rs.MoveNext()) {
      const QDate d = giorno(rs.Fields(QStringLiteral("DATA_PIANIFICATA")));
      if (!d.isValid()) continue;
      // The query keeps dates within one Monday-to-Sunday week, so dayOfWeek() - 1 picks the
      // matching list, 0 to 6.
      QTreeWidget *list = GiornoSettimana[d.dayOfWeek() - 1];
      auto *item =
          new QTreeWidgetItem(list, {DAL::NullToStr(rs.Fields(QStringLiteral("TITOLO")), DAL::vbString),
                                     oraTesto(ora(rs.Fields(QStringLiteral("ORA"))))});
      // The activity id is kept in the item for GiornoSettimana_DblClick; 0 there means none.
      item->setData(0, Qt::UserRole, rs.Fields(QStringLiteral("ID")).toInt());
      list->scrollToItem(item);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

// Stores the date for the print and gives each list the text of its own date, which
// GiornoSettimana_Click parses back.
void Agenda::SetDataTag(const QDate &d) {
  DataRiferimento = d;
  Frame1->setTitle(QStringLiteral("Attivita in Data ") + dataTesto(d));
  const QDate m = GetLunedi(d);
  for (int k = 0; k < 7; ++k) GiornoSettimana[k]->setProperty("tag", dataTesto(m.addDays(k)));
  Agenda_Settimanale->setTitle(QStringLiteral("Attivita Della Settimana Dal ") + dataTesto(m) +
                               QStringLiteral(" Al ") + dataTesto(m.addDays(6)));
}

void Agenda::ResetColor() {
  for (int i = 0; i < kBoxes; ++i) setBoxColor(i, kBianco);
}

void Agenda::Color_Durata() {
  ResetColor();
  for (int i = 0; i < kBoxes; ++i) {
    const QString tag = boxTag(i);
    if (tag == QLatin1String("0")) continue;
    // section(',', 1) takes everything after the first comma, so the whole state is kept.
    const QString durata = tag.section(QLatin1Char(','), 0, 0);
    const QString stato = tag.section(QLatin1Char(','), 1);
    QTime t;
    // An empty duration fails to parse and colours nothing.
    const int n = DAL::parseTime(durata, t) ? AdjustDurata(t) : 0;
    // For example, "1:45,Eseguita" in box 3 turns boxes 3, 4 and 5 green; any other state turns
    // them yellow. The loop stops at the last box, and a later activity repaints the boxes it
    // shares with an earlier one.
    for (int k = i; k < i + n && k < kBoxes; ++k)
      setBoxColor(k, stato == QLatin1String("Eseguita") ? kEseguita : kAltroStato);
  }
}

void Agenda::Evd_Ore() {
  // Runs after Color_Durata, so a crowded box shows kAffollato whatever its duration colour.
  for (auto it = crowding_.cbegin(); it != crowding_.cend(); ++it)
    if (it.value() != -1) setBoxColor(it.key(), kAffollato);
}

void Agenda::Evidenzia_Calendario() {
  // A pending timer start would only repeat this work.
  Timer1->stop();
  const QDate s = firstVisibleDay();
  // From the first of the first visible day's month, three months on, less one day: a first
  // visible day of 26 February gives 30 April.
  const QDate f = QDate(s.year(), s.month(), 1).addMonths(3).addDays(-1);
  Mese1->setDateTextFormat(QDate(), QTextCharFormat());  // every bold mark off
  try {
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT DISTINCT DATA_PIANIFICATA FROM ACTIVITY WHERE EMPLOYEE_ID=") +
        QString::number(selectedEmployee()) + QStringLiteral(" AND DATA_PIANIFICATA>= ") + DAL::SqlDate(s) +
        QStringLiteral(" AND DATA_PIANIFICATA<=") + DAL::SqlDate(f) +
        QStringLiteral(" AND STATO<>'Annullata'  ORDER BY DATA_PIANIFICATA "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The calendar shows 42 days (six weeks), s to s + 41; dates read beyond that get no mark.
    const QDate last = s.addDays(41);
    for (; !rs.Eof(); rs.MoveNext()) {
      const QDate d = giorno(rs.Fields(0));
      if (d.isValid() && d >= s && d <= last) Mese1->setDateTextFormat(d, bold);
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  Mese1->update();
}

// A press on a day's list selects that date with the calendar's signals blocked and refreshes only
// the day grid; weekDate_ is unchanged, so the week lists stay.
void Agenda::GiornoSettimana_Click(int day) {
  const QDate d =
      QDate::fromString(GiornoSettimana[day]->property("tag").toString(), QStringLiteral("dd/MM/yyyy"));
  if (!d.isValid()) return;
  setCalendarDate(d);
  Agenda_Refresh(false);
}

// A row with no item or no id opens nothing; when ApriRiunioneDellAttivita returns true, no
// activity window is opened.
void Agenda::GiornoSettimana_DblClick(int day, int row) {
  QTreeWidgetItem *item = GiornoSettimana[day]->topLevelItem(row);
  const int id = item ? item->data(0, Qt::UserRole).toInt() : 0;
  if (id == 0) return;
  if (ApriRiunioneDellAttivita(id)) return;
  WindowRegistry &registry = WindowRegistry::instance();
  if (QWidget *visible = registry.existing(QStringLiteral("Attivita")); visible && visible->isVisible())
    Ui::makeRoom(visible);
  // Nothing follows: a "No" has brought the activity being typed forward as it is.
  static_cast<void>(Ui::OpenRecord(registry.open(QStringLiteral("Attivita")), "extDetail", id, this));
}

// Three cases: a crowded box opens the day's list popup; a box with an activity opens its meeting
// or the activity itself; an empty box opens a new activity for the selected date at the box's
// label time. The hidden box has no label, so no time is parsed for it.
void Agenda::TxtAttivita_DblClick(int index) {
  WindowRegistry &registry = WindowRegistry::instance();
  if (boxColor(index) == kAffollato) {
    if (QWidget *lista = registry.open(QStringLiteral("Attivita_Lista_PopUp"))) {
      lista->setProperty("Employee_Id", selectedEmployee());
      lista->setProperty("Data", calendarDate());
      lista->setProperty("Sale_Riunioni_Id", 0);
      // Hands the popup this window as a QObject, so the popup can reach it again.
      lista->setProperty("Opener", QVariant::fromValue<QObject *>(this));
      registry.show(QStringLiteral("Attivita_Lista_PopUp"));
    }
    return;
  }
  QWidget *attivita = registry.open(QStringLiteral("Attivita"));
  if (slot_.contains(index)) {
    const qint32 id = slot_.value(index);
    if (ApriRiunioneDellAttivita(id)) return;
    // A refused open returns before the window is brought forward.
    if (!Ui::OpenRecord(attivita, "extDetail", id, this)) return;
  } else {
    if (!attivita) return;
    QTime t;
    DAL::parseTime(lblOra.value(index) ? lblOra[index]->text().trimmed() : QString(), t);
    const QDate d = calendarDate();
    if (!Ui::OpenRecord(attivita, "ExtNew", QDateTime(d, QTime(0, 0)), QDateTime(d, t), this,
                        selectedEmployee()))
      return;
  }
  // Brought forward only when shown.
  if (attivita->isVisible()) {
    attivita->raise();
    attivita->activateWindow();
  }
}

// Prints the week that starts on the Monday of DataRiferimento, the date of the last week refresh,
// which is not always the date now selected.
void Agenda::Stampa_Click() {
  WindowRegistry &registry = WindowRegistry::instance();
  QWidget *stampa = registry.open(QStringLiteral("Agenda_Stampa"));
  if (!stampa) return;
  stampa->setProperty("Employee_Id", selectedEmployee());
  stampa->setProperty("Data", GetLunedi(DataRiferimento));
  registry.show(QStringLiteral("Agenda_Stampa"));
}

void Agenda::Sincronizza_Click() {
  // Any answer other than Yes exports nothing.
  if (Ui::MsgBox(QStringLiteral("Esportare nel calendario le attività in agenda ?"), Ui::Buttons::YesNo,
                 QStringLiteral("Sincronizzazione Agenda"), Ui::Icon::None) != Ui::Answer::Yes)
    return;
  // The window loaded in loadStep is shown modally.
  WindowRegistry::instance().showModal(QStringLiteral("Attesa_Sincronizzazione"));
}

// A double click on a box is handled and consumed. On a list viewport, a press selects that day,
// and a double click on an item opens it; because a press always comes before a double click, the
// day is selected first. Events on the lists still go on to the base filter.
bool Agenda::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    const int i = GetIndex(watched);
    if (i >= 0) {
      TxtAttivita_DblClick(i);
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    for (int k = 0; k < GiornoSettimana.size(); ++k) {
      if (watched != GiornoSettimana[k]->viewport()) continue;
      if (event->type() == QEvent::MouseButtonPress) {
        GiornoSettimana_Click(k);
      } else {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is relative to the watched viewport, which is the coordinate system itemAt
        // expects.
        if (QTreeWidgetItem *item = GiornoSettimana[k]->itemAt(mouse->position().toPoint()))
          GiornoSettimana_DblClick(k, GiornoSettimana[k]->indexOfTopLevelItem(item));
      }
      break;
    }
  }
  return Ui::Form::eventFilter(watched, event);
}
