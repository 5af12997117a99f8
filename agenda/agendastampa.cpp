/*
 * Lays one employee's week out on the window itself and prints the window's image. The constructor
 * fixes the geometry: a heading, seven framed day boxes each with its own day heading, and a
 * hidden template label. Each activation runs RefreshData: Clear deletes the activity labels of
 * the last layout, and MakeLabel writes the heading and calls FillGiorno for seven dates starting
 * at Data, which stack one new label per activity in each day's box. Employee_Id and Data are set
 * as properties by the opener before the window is shown.
 */
#include "agendastampa.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>

#include "dal/dal.h"
#include "dal/dberror.h"
#include "dal/literals.h"
#include "report/presenter.h"
#include "ui/msgbox.h"

namespace {

// The page: the heading across the top, then the seven days side by side.
constexpr int kMargine = 12;
constexpr int kAltezzaIntestazione = 48;
constexpr int kLarghezzaGiorno = 150;
constexpr int kAltezzaGiorno = 560;
constexpr int kAltezzaEtichetta = 34;

QString dataTesto(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// White background and black text, so the printed image is not tinted by the application's
// palette.
Agenda_Stampa::Agenda_Stampa() {
  setObjectName(QStringLiteral("Agenda_Stampa"));
  setWindowTitle(QStringLiteral("Stampa Agenda settimanale"));
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);

  Intestazione = new QLabel(this);
  Intestazione->setObjectName(QStringLiteral("Intestazione"));
  QFont big = Intestazione->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 2);
  Intestazione->setFont(big);
  // The heading spans the width of all seven day boxes.
  Intestazione->setGeometry(kMargine, kMargine, 7 * kLarghezzaGiorno, kAltezzaIntestazione);

  // The day boxes start at 12 + 48 + 12 = 72 pixels from the top.
  const int top = kMargine + kAltezzaIntestazione + kMargine;
  for (int k = 0; k < 7; ++k) {
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("Riquadro_%1").arg(k));
    box->setFrameShape(QFrame::Box);
    box->setGeometry(kMargine + k * kLarghezzaGiorno, top, kLarghezzaGiorno, kAltezzaGiorno);
    Riquadro << box;
    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("Intestazione_Giorno_%1").arg(k));
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // Inset by one pixel so the day heading sits inside the box's frame line.
    heading->setGeometry(box->x() + 1, top + 1, kLarghezzaGiorno - 2, kAltezzaEtichetta - 2);
    Intestazione_Giorno << heading;
  }
  // Index 0 of lblAttivita; Clear keeps it, so activity labels are numbered from 1.
  auto *model = new QLabel(this);
  model->setObjectName(QStringLiteral("lblAttivita_0"));
  model->setWordWrap(true);
  model->hide();
  lblAttivita << model;
  // 2 * 12 + 7 * 150 = 1074 wide and 72 + 560 + 12 = 644 high.
  setFixedSize(2 * kMargine + 7 * kLarghezzaGiorno, top + kAltezzaGiorno + kMargine);
}

void Agenda_Stampa::activateStep() {
  Ui::Form::activateStep();
  // The layout is built before printing, so the image holds the employee and week set for this
  // opening.
  RefreshData();
  // A cancelled printer dialog prints nothing; a failed print is not reported.
  if (!Report::PrintWindowImage(this, windowTitle())) hide();
}

void Agenda_Stampa::RefreshData() {
  Clear();
  MakeLabel();
}

void Agenda_Stampa::Clear() {
  while (lblAttivita.size() > 1) delete lblAttivita.takeLast();
}

void Agenda_Stampa::MakeLabel() {
  // An employee whose row is gone gets an empty name: the week is printed all the same.
  QString nome = QStringLiteral(" ");
  try {
    const DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT COGNOME,NOME FROM EMPLOYEE WHERE EMPLOYEE_ID=") +
                           QString::number(Employee_Id));
    if (!rs.Eof())
      nome = DAL::NullToStr(rs.Fields(QStringLiteral("COGNOME")), DAL::vbString) + QLatin1Char(' ') +
             DAL::NullToStr(rs.Fields(QStringLiteral("NOME")), DAL::vbString);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  Intestazione->setText(QStringLiteral("Attivita per ") + nome + QLatin1Char('\n') +
                        QStringLiteral(" settimana dal ") + dataTesto(Data) + QStringLiteral(" a ") +
                        dataTesto(Data.addDays(7)));
  // The dates are Data through Data + 6.
  for (int k = 0; k < 7; ++k) FillGiorno(Data.addDays(k));
}

void Agenda_Stampa::FillGiorno(const QDate &d) {
  if (!d.isValid()) return;
  // Each date goes into the box of its own weekday, so a Data that is not a Monday still fills all
  // seven boxes.
  const int w = d.dayOfWeek() - 1;
  QFrame *box = Riquadro[w];
  // The day name is in Italian whatever the system locale is.
  Intestazione_Giorno[w]->setText(QLocale(QLocale::Italian, QLocale::Italy).dayName(d.dayOfWeek()) +
                                  QLatin1Char(' ') + QString::number(d.day()));
  try {
    // At most kPerGiorno (7) rows for each day.
    DAL::Recordset rs = DAL::OpenRecordset(
        QStringLiteral("SELECT TOP %1 TITOLO,ORA_PIANIFICATA FROM ACTIVITY WHERE DATA_PIANIFICATA=")
            .arg(kPerGiorno) +
        DAL::SqlDate(d) + QStringLiteral(" AND EMPLOYEE_ID=") + QString::number(Employee_Id));
    int top = box->y() + kAltezzaEtichetta;
    for (; !rs.Eof(); rs.MoveNext()) {
      auto *label = new QLabel(this);
      label->setObjectName(QStringLiteral("lblAttivita_%1").arg(lblAttivita.size()));
      label->setWordWrap(true);
      label->setText(DAL::NullToStr(rs.Fields(QStringLiteral("TITOLO")), DAL::vbString) +
                     QStringLiteral(" alle ore: ") +
                     DAL::NullToStr(rs.Fields(QStringLiteral("ORA_PIANIFICATA")), DAL::vbString));
      // Each label is 68 pixels high: after the 34-pixel day heading, seven labels reach 34 + 7 *
      // 68 = 510 of the box's 560.
      label->setGeometry(box->x() + 3, top, kLarghezzaGiorno - 6, kAltezzaEtichetta * 2);
      label->show();
      lblAttivita << label;
      top += label->height();
    }
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}
