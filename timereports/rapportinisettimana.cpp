/*
 * Shows one employee's week of time reports: a top frame picks the employee and the date, an
 * options frame sets the daily target, and each of seven columns holds a grid, a total and a "+"
 * button. RefreshWeek finds the Monday of DTPicker1's week and calls loadDay for each column.
 * loadDay fills the grid and stores the day's minutes in totali_, which AggiungiRapportino_Click
 * uses to work out the time still missing. A double-click on a grid reaches eventFilter and opens
 * that report. Both ways of opening reach the "Rapportini" window by name through the window
 * registry.
 */
#include "rapportinisettimana.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/runstate.h"
#include "ui/windowregistry.h"

namespace {

const char *const kGiorni[7] = {"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"};
constexpr int kTempoWidth = 30;    // 450 twips
constexpr int kClienteWidth = 67;  // 1000 twips

// "h:mm" as the grid shows a time (1:05 for 1 h 05 min), in minutes; 0 for any other text.
int minutiDi(const QString &text) {
  // Worked cases: "1:05" gives 65 and "12:30" gives 750. "1:2:3" splits into three parts and gives
  // 0, and so does any part that is not a number.
  const QStringList parts = text.split(QLatin1Char(':'));
  if (parts.size() != 2) return 0;
  bool okH = false, okM = false;
  const int h = parts[0].trimmed().toInt(&okH), m = parts[1].trimmed().toInt(&okM);
  return okH && okM ? h * 60 + m : 0;
}

}  // namespace

RapportiniSettimana::RapportiniSettimana() {
  setObjectName(QStringLiteral("RapportiniSettimana"));
  setWindowTitle(QStringLiteral("Consuntivazione Settimanale"));

  Forms::make(this, {Frame1, "Frame1", Forms::Caption("Rapportini di")});
  Forms::Grid(Frame1, 3).add({
      {HlpDipendente, "HlpDipendente", "Dipendente:"},
      {DTPicker1, "DTPicker1", "Data:"},
      {Search, "Search"},
      Forms::br,
      {SettimanaPrec, "SettimanaPrec", Forms::Caption("<< Settimana prec")},
      {SettimanaSucc, "SettimanaSucc", Forms::Caption("Settimana succ >>")},
  });
  Search->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  Search->setToolTip(QStringLiteral("Cerca"));

  Forms::make(this, {Frame2, "Frame2", Forms::Caption("Opzioni")});
  QLabel *ore = nullptr;
  Forms::Grid(Frame2, 3).add({
      {ChkQuadratura, "ChkQuadratura", Forms::Caption("Quadratura alle")},
      {OreQuadratura, "OreQuadratura"},
      {ore, "lblOre", Forms::Caption("Ore")},
  });
  ChkQuadratura->setChecked(true);
  OreQuadratura->setFormat(DTPicker::dtpCustom);
  OreQuadratura->setCustomFormat(QStringLiteral("H.mm"));
  OreQuadratura->setValue(QTime(8, 0));

  auto *week = new QGridLayout;
  for (int i = 0; i < 7; ++i) {
    QLabel *giorno = nullptr, *totale = nullptr;
    // The day labels are named from kGiorni, for example "lblLun". The widgets made after them
    // share one name per kind and tell their day apart by the "Index" property.
    Forms::make(this, {giorno, QStringLiteral("lbl") + QString::fromLatin1(kGiorni[i]),
                       Forms::Caption(QString::fromLatin1(kGiorni[i]))});
    Forms::make(this, {ggNum[i], "ggNum"});
    Forms::make(this, {LstRapportini[i], "LstRapportini"});
    Forms::make(this, {totale, "lblTotale", Forms::Caption("Totale:")});
    Forms::make(this, {TotOre[i], "TotOre"});
    Forms::make(this, {AggiungiRapportino[i], "AggiungiRapportino", Forms::Caption("+")});
    // Index holds the column number, 0 for Monday through 6 for Sunday, the same as the position
    // in each std::array.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ggNum[i], LstRapportini[i], TotOre[i], AggiungiRapportino[i]})
      w->setProperty("Index", i);

    QTableWidget *grid = LstRapportini[i];
    grid->setColumnCount(3);
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("Rapportini_Id"), QStringLiteral("Tempo"), QStringLiteral("cliente")});
    // Column 0 keeps the report id out of sight. LstRapportini_DblClick reads it to know which
    // report to open.
    grid->setColumnHidden(0, true);
    const QFontMetrics metrics(grid->font());
    // The width is at least kTempoWidth, and grows when "00:00" plus 8 pixels of margin needs more
    // room in the grid's font.
    const int tempo = std::max(kTempoWidth, metrics.horizontalAdvance(QStringLiteral("00:00")) + 8);
    // Three quarters of ten "M"s, with kClienteWidth as the floor. loadDay cuts the client's name
    // to ten characters.
    const int cliente =
        std::max(kClienteWidth, metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM")) * 3 / 4);
    grid->setColumnWidth(1, tempo);
    grid->setColumnWidth(2, cliente);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 4 pixels.
    grid->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setMinimumWidth(tempo + cliente + 4);
    // The filter is installed on the viewport because a table's mouse events arrive at its
    // viewport and not at the table widget itself.
    grid->viewport()->installEventFilter(this);

    auto *giornoRow = new QHBoxLayout;
    giornoRow->addWidget(giorno);
    giornoRow->addWidget(ggNum[i]);
    giornoRow->addStretch();
    auto *totaleRow = new QHBoxLayout;
    totaleRow->addWidget(totale);
    totaleRow->addWidget(TotOre[i]);
    totaleRow->addStretch();
    week->addLayout(giornoRow, 0, i);
    week->addWidget(grid, 1, i);
    week->addLayout(totaleRow, 2, i);
    week->addWidget(AggiungiRapportino[i], 3, i);
    // i is captured by value, so each button passes its own column to AggiungiRapportino_Click.
    connect(AggiungiRapportino[i], &QPushButton::clicked, this, [this, i] { AggiungiRapportino_Click(i); });
  }

  connect(Search, &QPushButton::clicked, this, &RapportiniSettimana::Search_Click);
  connect(SettimanaPrec, &QPushButton::clicked, this, &RapportiniSettimana::SettimanaPrec_Click);
  connect(SettimanaSucc, &QPushButton::clicked, this, &RapportiniSettimana::SettimanaSucc_Click);
  // When the box is unticked, the target time is disabled and AggiungiRapportino_Click proposes no
  // time.
  connect(ChkQuadratura, &QCheckBox::toggled, OreQuadratura, &QWidget::setEnabled);

  auto *top = new QHBoxLayout;
  top->addWidget(Frame1, 2);
  top->addWidget(Frame2, 1);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(week, 1);
  resize(900, 480);
}

void RapportiniSettimana::loadStep() {
  HlpDipendente->setTabella(QStringLiteral("Employee"));
  try {
    // The window starts on the operator at the keyboard. If the query fails, the error is shown
    // and loading goes on.
    HlpDipendente->SetValue(OperatoreCorrente().Item(QStringLiteral("Employee_Id")).toInt());
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  HlpDipendente->setModo(0);
  DTPicker1->setValue(Clock::today());
  // The first reload happens only after DTPicker1 has a date, because RefreshWeek reads it.
  RefreshWeek();
}

QString RapportiniSettimana::testoDurata(int minutes) {
  // Hours are not wrapped at 24: 605 gives "10:05" and 1500 gives "25:00".
  return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void RapportiniSettimana::RefreshWeek() {
  const QDate d = DTPicker1->date();
  // Example: on a Wednesday dayOfWeek is 3, so the date moves back 2 days. On a Sunday it is 7, so
  // it moves back 6 days.
  lunedi_ = d.addDays(1 - d.dayOfWeek());  // dayOfWeek: Monday 1 … Sunday 7
  for (int i = 0; i < 7; ++i) loadDay(i, lunedi_.addDays(i));
}

void RapportiniSettimana::loadDay(int day, const QDate &date) {
  ggNum[day]->setText(date.toString(QStringLiteral("dd/MM")));
  QTableWidget *grid = LstRapportini[day];
  // The grid and the total are emptied before the query, so a failed read leaves the day with no
  // rows and a total of 0:00.
  grid->setRowCount(0);
  totali_[day] = 0;
  try {
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral(
            "SELECT RAPPORTINI.Rapportini_Id, format(RAPPORTINI.TEMPO_IMPIEGATO,\"h:nn\") as Tempo, "
            "left(CLIENTI.RAGIONE_SOCIALE,10) as cliente "
            "FROM CLIENTI INNER JOIN (RAPPORTINI_VOCI INNER JOIN RAPPORTINI ON "
            "RAPPORTINI_VOCI.RAPPORTINI_VOCI_ID = RAPPORTINI.RAPPORTINI_VOCI_ID) "
            "ON CLIENTI.CLIENTI_ID = RAPPORTINI.CLIENTI_ID where RAPPORTINI.EMPLOYEE_ID = ") +
        QString::number(HlpDipendente->GetValue()) + QStringLiteral("  AND RAPPORTINI.DATA_CREAZIONE = ") +
        DAL::SqlDate(date));
    for (; !rs.Eof(); rs.MoveNext()) {
      const int row = grid->rowCount();
      grid->insertRow(row);
      // The three fields go into the grid in this order: the id, the time as h:nn, and the
      // client's name cut to ten characters.
      for (int c = 0; c < 3; ++c) grid->setItem(row, c, new QTableWidgetItem(rs.Fields(c).toString()));
      // A duration: a day of more than 24 hours keeps them.
      totali_[day] += minutiDi(rs.Fields(1).toString());
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  // The total is written even after an error, so it always matches the rows that were loaded.
  TotOre[day]->setText(testoDurata(totali_[day]));
}

void RapportiniSettimana::Search_Click() {
  // A value of 0 means no employee is chosen. The week is then not reloaded, and a message asks
  // for an employee.
  if (HlpDipendente->GetValue() != 0) {
    RefreshWeek();
    return;
  }
  Ui::MsgBox(QStringLiteral("E' necessario selezionare un dipendente"), Ui::Buttons::Ok,
             Ui::applicationTitle());
}

void RapportiniSettimana::SettimanaPrec_Click() {
  DTPicker1->setValue(DTPicker1->date().addDays(-7));
  RefreshWeek();
}

void RapportiniSettimana::SettimanaSucc_Click() {
  DTPicker1->setValue(DTPicker1->date().addDays(7));
  RefreshWeek();
}

void RapportiniSettimana::AggiungiRapportino_Click(int day) {
  // The time still missing to the target; none once the day reaches it.
  int proposti = 0;
  // The day is read again first, so reports saved since the last reload count toward the total.
  loadDay(day, lunedi_.addDays(day));  // the day's total as it is now
  if (ChkQuadratura->isChecked()) {
    const QTime target = OreQuadratura->time();
    // Example: a target of 8.00 is 480 minutes; if the day already holds 390 (6:30), 90 minutes
    // are proposed as 01:30. A day already at 9:00 gives 0.
    proposti = std::max(0, target.hour() * 60 + target.minute() - totali_[day]);
  }
  // The day of the column as shown, whatever DTPicker1 holds since the last reload. Nothing
  // follows: a "No" has brought the report being typed forward as it is.
  static_cast<void>(Ui::OpenRecord(WindowRegistry::instance().open(QStringLiteral("Rapportini")), "ExtNew",
                                   this, QDateTime(lunedi_.addDays(day), QTime(0, 0)), 0,
                                   QDateTime(QDate(1899, 12, 30), QTime(0, 0).addSecs(proposti * 60))));
}

void RapportiniSettimana::LstRapportini_DblClick(int day) {
  const QTableWidget *grid = LstRapportini[day];
  int id = 0;
  // With no current row, item() returns null and id stays 0. extDetail then hides the window
  // unless a report is being typed.
  if (const QTableWidgetItem *item = grid->item(grid->currentRow(), 0)) id = item->text().toInt();
  static_cast<void>(
      Ui::OpenRecord(WindowRegistry::instance().open(QStringLiteral("Rapportini")), "extDetail", id, this));
}

bool RapportiniSettimana::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (int i = 0; i < 7; ++i)
      if (watched == LstRapportini[i]->viewport()) {
        // The press before it already made the row under the pointer current.
        LstRapportini_DblClick(i);
        // Returning true consumes the double-click, so the table does not also handle it.
        return true;
      }
  }
  // Every other event, and any double-click outside the seven viewports, goes to the base form.
  return Ui::Form::eventFilter(watched, event);
}
