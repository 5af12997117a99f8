#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "cronometri_fixture.h"
#include "dal/clock.h"
#include "timereports/rapportini.h"
#include "timereports/rapportinisettimana.h"

namespace {

class SettimanaTest : public CronometriFixture {
 protected:
  void SetUp() override {
    CronometriFixture::SetUp();
    Clock::setOverride([this] { return now; });
  }
  qint32 rapportino(qint32 employee, const QDate &day, const char *tempo, qint32 cliente = 0) {
    return insert(
        QStringLiteral("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID,"
                       "TEMPO_IMPIEGATO) VALUES ('%1',%2,%3,%4,'%5')")
            .arg(day.toString(Qt::ISODate))
            .arg(employee)
            .arg(cliente ? cliente : alfa)
            .arg(consulenza)
            .arg(QLatin1String(tempo)));
  }
  RapportiniSettimana *settimana() {
    start();
    return open<RapportiniSettimana>(QStringLiteral("RapportiniSettimana"));
  }
  static QStringList giorni(RapportiniSettimana *w) {
    QStringList s;
    for (QLabel *l : w->ggNum) s << l->text();
    return s;
  }
  static QStringList righe(QTableWidget *grid) {
    QStringList s;
    for (int r = 0; r < grid->rowCount(); ++r) s << grid->item(r, 1)->text() + " " + grid->item(r, 2)->text();
    s.sort();  // the day's query sets no order
    return s;
  }

  QDateTime now{QDate(2024, 4, 28), QTime(10, 0)};  // a Sunday
};

TEST_F(SettimanaTest, TheWeekRunsFromMondayWithEachDaysReportsAndTotal) {
  const QDate mercoledi(2024, 4, 24);
  rapportino(operatore, mercoledi, "02:30:00");
  rapportino(operatore, mercoledi, "03:15:00", beta);
  rapportino(altro, mercoledi, "01:00:00");               // another employee's
  rapportino(operatore, QDate(2024, 4, 21), "01:00:00");  // the Sunday before
  rapportino(operatore, QDate(2024, 4, 26), "09:05:00");
  RapportiniSettimana *w = settimana();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(w->HlpDipendente->GetValue(), operatore);
  EXPECT_EQ(w->HlpDipendente->Modo(), 0);
  EXPECT_EQ(w->lunedi(), QDate(2024, 4, 22));
  EXPECT_EQ(giorni(w), (QStringList{"22/04", "23/04", "24/04", "25/04", "26/04", "27/04", "28/04"}));
  EXPECT_EQ(righe(w->LstRapportini[2]), (QStringList{"2:30 Alfa Costr", "3:15 Beta Spa"}));
  EXPECT_TRUE(w->LstRapportini[2]->isColumnHidden(0));
  EXPECT_EQ(w->TotOre[2]->text(), "5:45");
  EXPECT_EQ(w->TotOre[4]->text(), "9:05");
  for (int i : {0, 1, 3, 5, 6}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(w->LstRapportini[i]->rowCount(), 0);
    EXPECT_EQ(w->TotOre[i]->text(), "0:00");
  }

  // One week back and forth, also across the year.
  w->SettimanaPrec->click();
  EXPECT_EQ(w->lunedi(), QDate(2024, 4, 15));
  EXPECT_EQ(righe(w->LstRapportini[6]), QStringList{"1:00 Alfa Costr"});
  w->SettimanaSucc->click();
  EXPECT_EQ(w->lunedi(), QDate(2024, 4, 22));
  w->DTPicker1->setValue(QDate(2025, 1, 2));
  w->Search->click();
  EXPECT_EQ(w->lunedi(), QDate(2024, 12, 30));
  EXPECT_EQ(giorni(w).first(), "30/12");
}

TEST_F(SettimanaTest, PlusProposesTheTimeMissingToTheTargetAndTheSavedReportIsShown) {
  const QDate mercoledi(2024, 4, 24);
  rapportino(operatore, mercoledi, "02:30:00");
  rapportino(operatore, mercoledi, "03:15:00");
  // A day of more than 24 hours stays a duration: nothing is missing.
  for (int k = 0; k < 3; ++k) rapportino(operatore, QDate(2024, 4, 25), "08:30:00");
  RapportiniSettimana *w = settimana();
  EXPECT_EQ(w->TotOre[3]->text(), "25:30");
  EXPECT_TRUE(w->ChkQuadratura->isChecked());
  EXPECT_EQ(w->OreQuadratura->time(), QTime(8, 0));

  const struct {
    int day;
    bool quadratura;
    QTime proposto;
  } cases[] = {
      {2, true, QTime(2, 15)},  // 8:00 - 5:45
      {3, true, QTime(0, 0)},   // already past the target
      {0, true, QTime(8, 0)},   // an empty day
      {2, false, QTime(0, 0)},  // without target
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.day);
    w->ChkQuadratura->setChecked(c.quadratura);
    EXPECT_EQ(w->OreQuadratura->isEnabled(), c.quadratura);
    rapportini()->nuovi.clear();
    w->AggiungiRapportino[c.day]->click();
    ASSERT_EQ(rapportini()->nuovi.size(), 1);
    const RapportiniStub::Nuovo &n = rapportini()->nuovi.first();
    EXPECT_EQ(n.refForm.data(), static_cast<QObject *>(w));
    EXPECT_EQ(n.data.date(), QDate(2024, 4, 22 + c.day));
    EXPECT_EQ(n.cliente, 0);
    EXPECT_EQ(n.tempoImp.time(), c.proposto);
  }

  // DTPicker1 changed by hand reloads nothing: "+" stays on the week shown.
  w->DTPicker1->setValue(QDate(2024, 5, 20));
  rapportini()->nuovi.clear();
  w->AggiungiRapportino[2]->click();
  EXPECT_EQ(rapportini()->nuovi.first().data.date(), mercoledi);

  // The time-report window stores the report, then calls RefreshWeek.
  const qint32 nuovo = rapportino(operatore, mercoledi, "02:15:00");
  w->DTPicker1->setValue(mercoledi);
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "RefreshWeek"));
  EXPECT_EQ(w->LstRapportini[2]->rowCount(), 3);
  EXPECT_EQ(w->TotOre[2]->text(), "8:00");

  // A double click opens a report, or with none only hides the time-report window.
  QTableWidget *grid = w->LstRapportini[2];
  int riga = -1;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0)->text().toInt() == nuovo) riga = r;
  ASSERT_GE(riga, 0);
  grid->setCurrentCell(riga, 1);
  w->LstRapportini_DblClick(2);
  w->LstRapportini_DblClick(5);
  ASSERT_EQ(rapportini()->dettagli.size(), 2);
  EXPECT_EQ(rapportini()->dettagli[0].first, nuovo);
  EXPECT_EQ(rapportini()->dettagli[0].second.data(), static_cast<QObject *>(w));
  EXPECT_EQ(rapportini()->dettagli[1].first, 0);
}

TEST_F(SettimanaTest, AReportAddedWithTheTimeReportWindowItselfShowsInItsDay) {
  registerTimereportsWindows();  // the window itself in place of its stand-in
  OperatoreCorrente().setItem(QStringLiteral("Costo_Orario"), 30);
  const QDate mercoledi(2024, 4, 24);
  rapportino(operatore, mercoledi, "02:30:00");
  rapportino(operatore, mercoledi, "03:15:00");
  RapportiniSettimana *w = settimana();
  w->AggiungiRapportino[2]->click();
  auto *r = qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Data_Creazione->date(), mercoledi);
  EXPECT_EQ(r->Tempo_Impiegato->time(), QTime(2, 15));
  r->Clienti_Id->SetValue(beta);
  r->Rapportini_Voci_Id->SetValue(consulenza);
  r->SaveRow();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(righe(w->LstRapportini[2]), (QStringList{"2:15 Beta Spa", "2:30 Alfa Costr", "3:15 Alfa Costr"}));
  EXPECT_EQ(w->TotOre[2]->text(), "8:00");
}

// A report being typed from "+", then a double click on a day without reports: no report to open,
// and the report being typed stays shown as typed, to be saved.
TEST_F(SettimanaTest, ADoubleClickOnAnEmptyDayLeavesTheReportBeingTypedShown) {
  registerTimereportsWindows();  // the time-report window itself
  OperatoreCorrente().setItem(QStringLiteral("Costo_Orario"), 30);
  RapportiniSettimana *w = settimana();
  w->AggiungiRapportino[2]->click();
  auto *r = qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));
  ASSERT_TRUE(r && r->isVisible());
  r->Clienti_Id->SetValue(beta);
  r->Rapportini_Voci_Id->SetValue(consulenza);
  clickInText(r->Note_Estese, -1);
  typeInto(r->Note_Estese, "Da salvare");
  const std::string typed = fieldsShown(r);

  bringForward(w);
  ASSERT_EQ(w->LstRapportini[5]->rowCount(), 0);
  w->LstRapportini_DblClick(5);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(fieldsShown(r), typed);
  bringForward(r);
  EXPECT_EQ(recordButtons(), "0011");
  pressKey(r->Note_Estese, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", QString("CLIENTI_ID=%1 AND NOTE_ESTESE='Da salvare'").arg(beta)), 1);
}

TEST_F(SettimanaTest, SearchNeedsAnEmployee) {
  RapportiniSettimana *w = settimana();
  w->HlpDipendente->SetValue(0);
  boxes.answer(Ui::Answer::Ok);
  w->Search->click();
  expectBox("E' necessario selezionare un dipendente", Ui::applicationTitle(), Ui::Icon::None);
}

}  // namespace

namespace {

// Preloaded at login, the sheet brought forward after a report saved in the time-report window
// shows the day as it is then, and its "+" proposes the time from that day.
TEST_F(SettimanaTest, BroughtForwardAfterAReportSavedElsewhereTheSheetShowsTheDayAsItIsNow) {
  registerTimereportsWindows();  // the time-report window itself
  OperatoreCorrente().setItem(QStringLiteral("Costo_Orario"), 30);
  const QDate oggi = now.date();  // Sunday, the seventh day of the week
  rapportino(operatore, oggi, "07:40:00");
  start();
  auto *w = window<RapportiniSettimana>(QStringLiteral("RapportiniSettimana"));
  ASSERT_TRUE(w && w->isLoaded());  // preloaded by the frame
  EXPECT_EQ(w->TotOre[6]->text(), "7:40");
  QCoreApplication::processEvents();
  main->menuItem("ConsuntivaSettimana")->trigger();
  EXPECT_EQ(w->TotOre[6]->text(), "7:40");

  main->menuItem("InserimentoRapportino")->trigger();
  auto *r = window<Rapportini>(QStringLiteral("Rapportini"));
  ASSERT_TRUE(r);
  click("Nuovo");
  r->Clienti_Id->SetValue(beta);
  r->Rapportini_Voci_Id->SetValue(consulenza);
  r->Tempo_Impiegato->setValue(QTime(1, 10));
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("RAPPORTINI", "TEMPO_IMPIEGATO='01:10:00'"), 1);
  QCoreApplication::processEvents();

  click("RapportiniSettimana");
  shot(QStringLiteral("settimana-dopo-rapportino"));
  EXPECT_EQ(w->TotOre[6]->text(), "8:50");
  EXPECT_EQ(righe(w->LstRapportini[6]), (QStringList{"1:10 Beta Spa", "7:40 Alfa Costr"}));
  // The day holds 8:50: nothing is missing to the 8:00 of the target.
  w->AggiungiRapportino[6]->click();
  EXPECT_TRUE(r->isShortMode());
  EXPECT_EQ(r->Data_Creazione->date(), oggi);
  EXPECT_EQ(r->Tempo_Impiegato->time(), QTime(0, 0));
}

}  // namespace
