/*
 * A month grid of meeting-room bookings, with one row per room. loadStep reads the rooms once,
 * sets the current year and month, and builds the grid. MakeTimeSheet passes MonthGrid the first
 * day, the rooms and oreSala, which MonthGrid calls for each room and day to colour the cell.
 * Clicks open the activity popup for that day, either for one room or for all rooms, with this
 * window as the popup's Opener.
 */
#include "disponibilitasale.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controls/mesi.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/dberror.h"
#include "dal/literals.h"
#include "forms/formbuilder.h"
#include "ui/msgbox.h"
#include "ui/windowregistry.h"

Disponibilita_Sale::Disponibilita_Sale() {
  setObjectName(QStringLiteral("Disponibilita_Sale"));
  setWindowTitle(QStringLiteral("Disponibilità Sale"));

  auto *filtri = new QWidget(this);
  Forms::Grid(filtri, 3).add({
      {Anno, "Anno", Forms::Label("Anno in corso", "Label2")},
      {Mese, "Mese", Forms::Label("Mese:", "Label1")},
      {Refresh, "Refresh", Forms::Caption("Refresh")},
  });
  MonthGrid::controllaAnno(Anno);
  connect(Refresh, &QPushButton::clicked, this, [this] {
    // A year refused on leaving its box keeps the grid shown until it is corrected.
    if (!DAL::parseAnno(Anno->text())) return;
    ClearTimeSheet();
    MakeTimeSheet();
  });

  Frame2 = new MonthGrid(QStringLiteral("Sale"));
  Frame2->setObjectName(QStringLiteral("Frame2"));
  Frame2->setTitle(QStringLiteral("Disponibilità Sale "));
  // Wrapped as a QVariant holding a QObject pointer so it can be set through the popup's Opener
  // property by name. Employee_Id 0 means any employee.
  const QVariant opener = QVariant::fromValue<QObject *>(this);
  connect(Frame2, &MonthGrid::cellClicked, this, [opener](const QDate &day, qint32 sala) {
    MonthGrid::apriLista(QStringLiteral("Attivita_Lista_PopUp"),
                         {{"Data", day}, {"Sale_Riunioni_Id", sala}, {"Employee_Id", 0}, {"Opener", opener}});
  });
  connect(Frame2, &MonthGrid::dayClicked, this, [opener](const QDate &day) {
    // A day number passes room 0, so the popup lists every room's activities for that day.
    MonthGrid::apriLista(QStringLiteral("Attivita_Lista_PopUp"),
                         {{"Data", day}, {"Employee_Id", 0}, {"Sale_Riunioni_Id", 0}, {"Opener", opener}});
  });
  auto *scorri = new QScrollArea(this);
  scorri->setWidget(Frame2);
  scorri->setWidgetResizable(true);

  Frame1 = MonthGrid::legenda(this);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(filtri);
  layout->addWidget(scorri, 1);
  layout->addWidget(Frame1);
  resize(760, 420);
}

void Disponibilita_Sale::loadStep() {
  Anno->setText(QString::number(Clock::today().year()));
  try {
    DAL::Recordset rs =
        DAL::OpenRecordset(QStringLiteral("SELECT SALE_RIUNIONI_ID AS ID,DESCRIZIONE FROM SALE_RIUNIONI"));
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
      sale_.append({rs.Fields(0).toInt(), DAL::NullToStr(rs.Fields(1), DAL::vbString)});
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
  riempiMesi(Mese);
  // Selects the item at index month - 1; with the months filled January first, March is index 2.
  Mese->setCurrentIndex(Clock::today().month() - 1);
  MakeTimeSheet();
}

double Disponibilita_Sale::oreSala(qint32 sala, const QDate &day) {
  const QString giorno = DAL::SqlDate(day);
  const QString stanza = QString::number(sala);
  // The participants' own entries of a meeting are left out: the meeting counts once.
  DAL::Recordset voci = DAL::OpenRecordset(
      QStringLiteral(
          "SELECT TEMPO_STIMATO,DATA_PIANIFICATA AS [DATA] FROM ACTIVITY WHERE DATA_PIANIFICATA=") +
      giorno + QStringLiteral(" AND SALE_RIUNIONI_ID=") + stanza +
      QStringLiteral(" AND STATO<>'Annullata' AND RIUNIONI_ID IS NULL"));
  DAL::Recordset riunioni =
      DAL::OpenRecordset(QStringLiteral("SELECT DURATA_PREVISTA,DATA FROM RIUNIONI WHERE DATA=") + giorno +
                         QStringLiteral(" AND SALE_RIUNIONI_ID= ") + stanza);
  return SumHourInDay(voci, day) + SumHourInDay(riunioni, day);
}

void Disponibilita_Sale::MakeTimeSheet() {
  // An unparsable year leaves the current grid as it is. The month comes from the combo box's item
  // data.
  const auto anno = DAL::parseAnno(Anno->text());
  if (!anno) return;
  try {
    Frame2->MakeTimeSheet(QDate(*anno, Mese->currentData().toInt(), 1), sale_, &Disponibilita_Sale::oreSala);
  } catch (const DAL::DbError &e) {
    Ui::showQueryError(e);
  }
}

void registerDisponibilitaSaleWindows() {
  WindowRegistry::instance().registerWindow(QStringLiteral("Disponibilita_Sale"),
                                            [] { return new Disponibilita_Sale; });
}
