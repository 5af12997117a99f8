/*
 * Tests of the employee analysis window. It holds a statistics tree with each active employee's
 * yearly share of the office's activities, report hours and clients, and a month grid coloured per
 * employee and day from activities or time reports. The clock is fixed at 10:00 on 11 March 2024.
 * apri() opens the window and waits for the year's figures. openFromMenu() goes through the main
 * frame as supervisor Rossi. Helpers insert activity and report rows and read tree texts and cell
 * colours. The grouped figures are compared with per-employee statements, hand sums and SQL
 * groupings.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>

#include "agenda/agendawindows.h"
#include "analyses/analisidipendenti.h"
#include "analyses_fixture.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "timereports/timereportswindows.h"
#include "ui/mainwindow.h"
#include "ui/runstate.h"

namespace {

using Analyses::Analisi_Dipendenti;

// These colours are compared with the grid's cells. Which amount of time gives which colour is
// traced in the cases of the time sheet test.
const QColor kGrigio(224, 224, 224), kGiallo(255, 255, 0), kRosso(255, 128, 128), kVerde(0, 192, 0);

// The office of the analyses' tests (Rossi and Bianchi active), on Monday 11 March 2024, with the
// day lists of the agenda and the time reports registered.
class AnalisiDipendentiTest : public AnalysesTest {
 protected:
  void SetUp() override {
    AnalysesTest::SetUp();
    // The override returns the same instant on every call, so "this year" is 2024 and the grid
    // opens on March.
    Clock::setOverride([] { return QDateTime(QDate(2024, 3, 11), QTime(10, 0)); });
    registerAgendaWindows();
    registerTimereportsWindows();
  }
  void TearDown() override {
    AnalysesTest::TearDown();
    // An empty function clears the clock override. The Main instance used by openFromMenu() is
    // destroyed so it does not carry over into the next test.
    Main::destroyInstance();
    Clock::setOverride({});
  }
  // Opened with the year's figures, which the window reads after its first paint.
  Analisi_Dipendenti *apri() {
    auto *w = open<Analisi_Dipendenti>("Analisi_Dipendenti");
    // The year's figures are read only after the window's first paint. finishPending() waits for
    // them, and is called only if the window opened.
    if (w) w->finishPending();
    return w;
  }
  // Through the frame's menu, as the user opens it.
  Analisi_Dipendenti *openFromMenu() {
    // The current operator is set before the trigger, because the menu item must exist and be
    // enabled for it.
    OperatoreCorrente().setItem("Employee_Id", rossi);
    OperatoreCorrente().setItem("Supervisore", true);
    Main *main = Main::instance();
    main->show();
    QAction *a = main->menuItem("AnalisiDipendenti");
    EXPECT_TRUE(a && a->isEnabled());
    if (a) a->trigger();
    auto *w = qobject_cast<Analisi_Dipendenti *>(WindowRegistry::instance().existing("Analisi_Dipendenti"));
    EXPECT_TRUE(w && w->isVisible());
    return w;
  }

  qint32 attivita(qint32 employee, const QDate &day, const QString &durata = "1:00",
                  const QString &tipo = "Appuntamento", const QString &stato = "Pianificata") {
    // The date goes in without quotes, because DAL::SqlDate's text stands as the whole SQL
    // literal. Duration, type and state are quoted text.
    return insert(
        QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,DATA_PIANIFICATA,TEMPO_STIMATO) "
                "VALUES ('X','%1','%2',%3,%4,'%5')")
            .arg(tipo, stato)
            .arg(employee)
            .arg(DAL::SqlDate(day), durata));
  }
  qint32 rapportino(qint32 employee, const QDate &day, const QString &tempo, const QString &cliente) {
    // The client is passed as SQL text, so "NULL" stores a report with no client.
    return insert(QString("INSERT INTO RAPPORTINI (EMPLOYEE_ID,CLIENTI_ID,DATA_CREAZIONE,TEMPO_IMPIEGATO) "
                          "VALUES (%1,%2,%3,'%4')")
                      .arg(employee)
                      .arg(cliente, DAL::SqlDate(day), tempo));
  }
  static QStringList riga(const QTreeWidget *t, int r) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c) out << t->topLevelItem(r)->text(c);
    return out;
  }
  static QStringList colonna(const QTreeWidget *t, int c) {
    QStringList out;
    for (int r = 0; r < t->topLevelItemCount(); ++r) out << t->topLevelItem(r)->text(c);
    return out;
  }
  static QColor colore(const MonthGrid *g, int row, int day) { return g->colour(row, day); }
};

TEST_F(AnalisiDipendentiTest, StatisticsShowEachEmployeesShareOfTheOfficesYear) {
  const QDate d(2024, 2, 10);
  attivita(rossi, d);
  attivita(bianchi, d);
  // Bianchi's cancelled row makes his 2, and the office's Tot Att is 3: Rossi 1, Bianchi 2, with
  // no call and no other year.
  attivita(bianchi, d, "1:00", "Appuntamento", "Annullata");  // cancelled ones count
  attivita(rossi, d, "0:10", "Telefonata");                   // calls count nowhere
  attivita(rossi, QDate(2023, 12, 31));                       // another year
  attivita(bianchi, QDate(2025, 1, 1));
  rapportino(rossi, d, "1:00", QString::number(alfa));
  // Rossi reports 2 hours against alfa and no client, giving 2 clients. Beta in 2023 is out of the
  // year.
  rapportino(rossi, d, "1:00", "NULL");  // without a client: one more client
  rapportino(rossi, QDate(2023, 5, 5), "5:00", QString::number(beta));
  const qint32 neri = insert("INSERT INTO EMPLOYEE (COGNOME,STATO) VALUES ('Neri',0)");
  // Neri has STATO 0 and gets no row, but his hour and his client beta bring the office to 3 hours
  // and 3 clients. Rossi's share is then 2/3 = 66,67%.
  rapportino(neri, d, "1:00", QString::number(beta));  // no row, but in the office's hours

  // The month shows at once; the year's figures come after the first paint.
  auto *w = open<Analisi_Dipendenti>("Analisi_Dipendenti");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Analisi Dipendenti");
  QTreeWidget *t = w->Statistiche;
  EXPECT_EQ(w->Grafico->rows(), 2);
  EXPECT_EQ(t->topLevelItemCount(), 0);
  QElapsedTimer atteso;
  atteso.start();
  while (w->isPending() && atteso.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const QStringList titoli{"Dipendente", "N.Att", "Tot Att",   "%",           "Tempo Rapp.",
                           "Tot Rapp.",  "%",     "N Clienti", "Tot Clienti", "%"};
  ASSERT_EQ(t->columnCount(), titoli.size());
  for (int c = 0; c < titoli.size(); ++c) EXPECT_EQ(t->headerItem()->text(c), titoli[c]);
  ASSERT_EQ(t->topLevelItemCount(), 2);
  EXPECT_EQ(riga(t, 0), QStringList({"Rossi", "1", "3", "33,33%", "2", "3", "66,67%", "2", "3", "66,67%"}));
  EXPECT_EQ(riga(t, 1), QStringList({"Bianchi", "2", "3", "66,67%", "0", "3", "0%", "0", "3", "0%"}));
  EXPECT_DOUBLE_EQ(w->GetTotRapportini(), 3.0);
  EXPECT_EQ(boxes.count(), 0);

  // An office without activities or time reports this year.
  db.exec("DELETE FROM ACTIVITY");
  db.exec("DELETE FROM RAPPORTINI");
  // Unloading and opening again makes the window read the emptied tables anew, not its earlier
  // figures.
  ASSERT_TRUE(WindowRegistry::instance().unload("Analisi_Dipendenti"));
  w = apri();
  ASSERT_TRUE(w);
  EXPECT_EQ(riga(w->Statistiche, 0),
            QStringList({"Rossi", "0", "0", "0 %", "0", "0", "0 %", "0", "3", "0%"}));
}

// Every column of the statistics shows within the window at its own size, numbers and headers
// whole; the names take what is left.
TEST_F(AnalisiDipendentiTest, EveryStatisticsColumnShowsWholeInsideTheWindow) {
  rapportino(rossi, QDate(2024, 2, 10), "1:00", QString::number(alfa));
  auto *w = apri();
  ASSERT_TRUE(w);
  w->show();
  QApplication::processEvents();
  QTreeWidget *t = w->Statistiche;
  const QFontMetrics fm(t->font());
  int total = 0;
  for (int c = 0; c < t->columnCount(); ++c) {
    SCOPED_TRACE(c);
    // Each column must be wider than its widest text, header included, measured in the tree's own
    // font.
    int need = fm.horizontalAdvance(t->headerItem()->text(c));
    for (int r = 0; r < t->topLevelItemCount(); ++r) need = std::max(need, fm.horizontalAdvance(t->topLevelItem(r)->text(c)));
    EXPECT_GT(t->columnWidth(c), need);
    total += t->columnWidth(c);
  }
  // All the columns together must fit the viewport, so no horizontal scrolling is needed.
  EXPECT_LE(total, t->viewport()->width());
}

TEST_F(AnalisiDipendentiTest, EachHeaderClickTurnsTheOneSortOrder) {
  insert("INSERT INTO EMPLOYEE (COGNOME) VALUES ('Verdi')");
  // Rossi has 10 activities, Bianchi 2 and Verdi 0, so the order by text ("0" < "10" < "2")
  // differs from the order by number.
  for (int i = 0; i < 2; ++i) attivita(bianchi, QDate(2024, 1, 2));
  for (int i = 0; i < 10; ++i) attivita(rossi, QDate(2024, 1, 2));
  auto *w = apri();
  ASSERT_TRUE(w);
  QTreeWidget *t = w->Statistiche;
  // Until a header is clicked, the order of the employees as read.
  EXPECT_EQ(colonna(t, 0), QStringList({"Rossi", "Bianchi", "Verdi"}));
  // One direction is shared by every column and turns at each click: descending, ascending,
  // descending, ascending. For example, the third click, on N.Att again, gives 2, 10, 0 descending
  // by text.
  const struct {
    int header;
    QStringList atteso;
  } clicks[] = {
      {0, {"Verdi", "Rossi", "Bianchi"}},  // descending first
      {1, {"Verdi", "Rossi", "Bianchi"}},  // then ascending, on the shown texts: "0" < "10" < "2"
      {1, {"Bianchi", "Rossi", "Verdi"}},
      {0, {"Bianchi", "Rossi", "Verdi"}},
  };
  for (const auto &k : clicks) {
    SCOPED_TRACE(k.header);
    emit t->header()->sectionClicked(k.header);
    EXPECT_EQ(colonna(t, 0), k.atteso);
  }

  // Clicked before the year's figures come, the order holds for them.
  ASSERT_TRUE(WindowRegistry::instance().unload("Analisi_Dipendenti"));
  w = open<Analisi_Dipendenti>("Analisi_Dipendenti");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->Statistiche->topLevelItemCount(), 0);
  emit w->Statistiche->header()->sectionClicked(0);
  w->finishPending();
  EXPECT_EQ(colonna(w->Statistiche, 0), QStringList({"Verdi", "Rossi", "Bianchi"}));
}

// On the Attivita tab, calls and cancelled activities are added in, unlike in the statistics. On 6
// March, Rossi's 5:00 call plus his 3:00 cancelled meeting make 8:00.
TEST_F(AnalisiDipendentiTest, TheTimeSheetColoursEachEmployeesDayByTheChosenTab) {
  attivita(rossi, QDate(2024, 3, 4), "3:59");
  attivita(rossi, QDate(2024, 3, 5), "4:00");
  attivita(rossi, QDate(2024, 3, 6), "5:00", "Telefonata");  // calls and cancelled ones count here
  attivita(rossi, QDate(2024, 3, 6), "3:00", "Appuntamento", "Annullata");
  attivita(bianchi, QDate(2024, 3, 8), "1:20");
  for (int i = 0; i < 3; ++i) rapportino(rossi, QDate(2024, 3, 7), "0:20", QString::number(alfa));
  rapportino(bianchi, QDate(2024, 3, 8), "8:00", QString::number(alfa));

  auto *w = openFromMenu();
  ASSERT_TRUE(w);
  MonthGrid *g = w->Grafico;
  EXPECT_EQ(g->title(), "Disponibilità");
  EXPECT_EQ(w->Frame1->title(), "Legenda");
  ASSERT_EQ(w->TabStrip->count(), 2);
  EXPECT_EQ(w->TabStrip->tabText(0), "Attivita");
  EXPECT_EQ(w->TabStrip->tabToolTip(0), "Mostra la disponibilità dei vari dipendenti");
  EXPECT_EQ(w->TabStrip->tabText(1), "Rapportini");
  EXPECT_EQ(w->TabStrip->tabToolTip(1), "Tempo impiegato sui rapportini");
  EXPECT_EQ(g->text(0, 0), "Dipend.:");
  EXPECT_EQ(g->text(1, 0), "Rossi");
  EXPECT_EQ(g->text(2, 0), "Bianchi");
  ASSERT_EQ(g->days(), 31);
  // The last day cell of the second employee row is given in twips: 255 square, 10020 across and
  // 1060 down.
  EXPECT_EQ(g->twips(2, 31), QRect(10020, 1060, 255, 255));
  EXPECT_TRUE(w->btnRefresh->isEnabled());

  // On Attivita: nothing is grey, 3:59 and 1:20 are yellow, exactly 4:00 is red and 8:00 is green.
  // On Rapportini: 1:00 (three times 0:20) is yellow and 8:00 is green. Each tab ignores the
  // other's table.
  const struct {
    const char *label;
    int tab, row, day;
    QColor atteso;
  } cases[] = {
      {"no activity", 0, 1, 1, kGrigio},
      {"3:59", 0, 1, 4, kGiallo},
      {"exactly 4:00", 0, 1, 5, kRosso},
      {"call and cancelled: 8:00", 0, 1, 6, kVerde},
      {"time reports do not count", 0, 1, 7, kGrigio},
      {"1:20", 0, 2, 8, kGiallo},
      {"three reports of 0:20", 1, 1, 7, kGiallo},
      {"activities do not count", 1, 1, 5, kGrigio},
      {"exactly 8:00", 1, 2, 8, kVerde},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.label);
    // Changing tab also changes the grid's title and redraws its colours from the other table.
    w->TabStrip->setCurrentIndex(k.tab);
    EXPECT_EQ(g->title(), k.tab ? "Tempo Impiegato Per Rapportini" : "Disponibilità");
    EXPECT_EQ(colore(g, k.row, k.day), k.atteso);
  }
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AnalisiDipendentiTest, ACellOpensTheDayListOfItsEmployeeAndADayNumberOfEverybody) {
  auto *w = apri();
  ASSERT_TRUE(w);
  const QDate day(2024, 3, 12);
  const struct {
    const char *label;
    int tab;
    int row;  // 0: the day numbers
    const char *lista;
    qint32 employee;
  } cases[] = {
      {"activities, cell", 0, 2, "Attivita_Lista_PopUp", bianchi},
      {"activities, day", 0, 0, "Attivita_Lista_PopUp", 0},
      {"reports, cell", 1, 1, "Rapportini_In_Giornata", rossi},
      {"reports, day", 1, 0, "Rapportini_In_Giornata", 0},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.label);
    w->TabStrip->setCurrentIndex(k.tab);
    // Row 0 holds the day numbers. A click there opens the day list for every employee, which the
    // test reads as Employee_Id 0.
    ASSERT_TRUE(w->Grafico->has(k.row, 12));
    w->Grafico->click(k.row, 12);
    QWidget *lista = WindowRegistry::instance().existing(k.lista);
    ASSERT_TRUE(lista && lista->isVisible());
    EXPECT_EQ(lista->property("Data").toDate(), day);
    EXPECT_EQ(lista->property("Employee_Id").toInt(), k.employee);
    if (k.tab == 0) {
      EXPECT_EQ(lista->property("Sale_Riunioni_Id").toInt(), 0);
    }
    // The list is unloaded after each case, so the next case finds a freshly opened one.
    ASSERT_TRUE(WindowRegistry::instance().unload(k.lista));
  }
}

TEST_F(AnalisiDipendentiTest, AYearIsCheckedOnLeavingItsBoxAndReadAsTheDataLayerCompletesIt) {
  attivita(rossi, QDate(2006, 2, 14), "8:00");
  auto *w = apri();
  ASSERT_TRUE(w);
  // Qt gives focus to a widget in an inactive window only once the window becomes active.
  // Activating it lets the move from Anno to Mese fire the year check now.
  QApplication::setActiveWindow(w->window());
  for (const char *anno : {"abc", ""}) {
    SCOPED_TRACE(anno);
    w->Anno->setText(anno);
    boxes.answer(Ui::Answer::Ok);
    // The box is answered in advance. Once it is closed, focus returns to Anno, so the bad year
    // cannot be left behind.
    w->Anno->setFocus(Qt::MouseFocusReason);
    w->Mese->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Anno non valido");
    EXPECT_EQ(boxes.last().title, "Errore Immissione Anno");
    EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
    boxes.clear();
    EXPECT_TRUE(w->Anno->hasFocus());
  }
  // The grid shown stays until the year is corrected.
  w->Mese->setCurrentIndex(w->Mese->findData(2));
  w->btnRefresh->click();
  w->TabStrip->setCurrentIndex(1);
  EXPECT_EQ(w->Grafico->days(), 31);

  w->TabStrip->setCurrentIndex(0);
  // "06" is completed to 2006 when read. February 2006 has 28 days, and Rossi's 8:00 on the 14th
  // shows green.
  w->Anno->setText("06");
  w->btnRefresh->click();
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(w->Grafico->days(), 28);
  EXPECT_EQ(w->Grafico->date(14), QDate(2006, 2, 14));
  EXPECT_EQ(colore(w->Grafico, 1, 14), kVerde);
}

// The statistics and the time sheet read the whole year in a few statements grouped by employee;
// on a mixed office they show what each employee's own statements give (kept as the reference).
TEST_F(AnalisiDipendentiTest, FiguresReadForEveryoneAtOnceMatchEachEmployeesOwnStatements) {
  // Verdi is active and Neri is not. Reports and activities also go to no employee at all, through
  // a NULL EMPLOYEE_ID.
  const qint32 verdi = insert("INSERT INTO EMPLOYEE (COGNOME,STATO) VALUES ('Verdi',-1)");
  const qint32 neri = insert("INSERT INTO EMPLOYEE (COGNOME,STATO) VALUES ('Neri',0)");
  const QList<QVariant> employees{rossi, bianchi, verdi, neri, QVariant()};  // and no employee at all
  const QStringList clienti{QString::number(alfa), QString::number(beta), "NULL"};
  const QStringList tempi{"0:20", "0:15", "1:00", "2:45", "0:05", "3:59", "4:10"};
  const QStringList tipi{"Appuntamento", "Telefonata", "Riunione"};
  const QString nessuno = "NULL";
  quint32 seme = 7;
  // A fixed linear congruential sequence starting from seed 7 makes the 400 rows the same on every
  // run. The unsigned arithmetic wraps modulo 2^32, and the bits from 16 up are reduced modulo n.
  const auto prossimo = [&seme](int n) {
    seme = seme * 1103515245u + 12345u;
    return static_cast<int>((seme >> 16) % n);
  };
  // Offsets up to 389 days from 20 December 2023 place rows in both 2023 and 2025 as well as in
  // 2024.
  const QDate inizio(2023, 12, 20);  // across the year's two ends
  for (int i = 0; i < 400; ++i) {
    const QVariant e = employees[prossimo(employees.size())];
    const QString chi = e.isNull() ? nessuno : e.toString();
    const QDate giorno = inizio.addDays(prossimo(390));
    insert(QString("INSERT INTO RAPPORTINI (EMPLOYEE_ID,CLIENTI_ID,DATA_CREAZIONE,TEMPO_IMPIEGATO) "
                   "VALUES (%1,%2,%3,'%4')")
               .arg(chi, clienti[prossimo(clienti.size())], DAL::SqlDate(giorno), tempi[prossimo(tempi.size())]));
    insert(QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,DATA_PIANIFICATA,TEMPO_STIMATO) "
                   "VALUES ('X','%1','Pianificata',%2,%3,'%4')")
               .arg(tipi[prossimo(tipi.size())], chi, DAL::SqlDate(inizio.addDays(prossimo(390))),
                    tempi[prossimo(tempi.size())]));
  }

  auto *w = apri();
  ASSERT_TRUE(w);
  const QVariantList totali = w->GetTotaliStudio();
  const QList<QVariantList> righe = w->GeneraStatistiche();
  // Of the five choices, only the three active employees get a row, in the order rossi, bianchi,
  // verdi. Columns 1, 4 and 7 are the employee's figures, and 2, 5 and 8 the office's.
  ASSERT_EQ(righe.size(), 3);  // the active ones
  const qint32 attivi[] = {rossi, bianchi, verdi};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const qint32 e = attivi[r];
    EXPECT_EQ(righe[r][1].toInt(), w->GetAttPerEmp(e));
    EXPECT_EQ(righe[r][2].toInt(), totali[0].toInt());
    EXPECT_DOUBLE_EQ(righe[r][4].toDouble(), w->GetTotRapportini(e));
    EXPECT_DOUBLE_EQ(righe[r][5].toDouble(), totali[1].toDouble());
    EXPECT_EQ(righe[r][7].toInt(), w->GetCliForEmp(e));
    EXPECT_EQ(righe[r][8].toInt(), totali[2].toInt());
    EXPECT_GT(righe[r][1].toInt(), 0);
    EXPECT_GT(righe[r][7].toInt(), 0);
  }

  // Each cell of both tabs against the day's own statement of that employee.
  const struct {
    int tab;
    const char *sql;
  } schede[] = {
      {0, "SELECT TEMPO_STIMATO,DATA_PIANIFICATA AS [DATA] FROM ACTIVITY WHERE DATA_PIANIFICATA=%1 AND EMPLOYEE_ID=%2"},
      {1, "SELECT TEMPO_IMPIEGATO,DATA_CREAZIONE AS [DATA] FROM RAPPORTINI WHERE DATA_CREAZIONE=%1 AND EMPLOYEE_ID=%2"},
  };
  int colorate = 0;
  // January and December are the months that border the rows of the years outside.
  for (int mese : {1, 12}) {
    w->Mese->setCurrentIndex(w->Mese->findData(mese));
    for (const auto &k : schede) {
      // The test switches to the other tab and back, so the grid is redrawn for the month just
      // chosen.
      w->TabStrip->setCurrentIndex(1 - k.tab);
      w->TabStrip->setCurrentIndex(k.tab);
      for (int r = 1; r <= 3; ++r)
        for (int d = 1; d <= w->Grafico->days(); ++d) {
          const QDate giorno(2024, mese, d);
          SCOPED_TRACE(QString("tab %1, row %2, %3").arg(k.tab).arg(r).arg(giorno.toString(Qt::ISODate)).toStdString());
          DAL::Recordset rs =
              DAL::OpenRecordset(QString(k.sql).arg(DAL::SqlDate(giorno)).arg(attivi[r - 1]));
          // The expected colour comes from the grid's own sum and colour functions, applied to
          // that employee's rows of that day alone.
          const QColor atteso = MonthGrid::colore(MonthGrid::SumHourInDay(rs, giorno));
          EXPECT_EQ(colore(w->Grafico, r, d), atteso);
          colorate += atteso != kGrigio;
        }
    }
  }
  // More than 40 coloured cells ensure the comparison did not pass on an all-grey grid.
  EXPECT_GT(colorate, 40);
  EXPECT_EQ(boxes.count(), 0);
}

// The year's reports are counted as they are read: each employee's hours and clients, and the
// office's hours, are what the reports grouped by employee and time, and by employee and client,
// give, with reports of no employee, no client or no time, and days at the year's two ends.
TEST_F(AnalisiDipendentiTest, FiguresCountedFromTheYearsReportsMatchTheReportsGroupedByEmployee) {
  // Neri has STATO 0, so his 2:00 counts only in the office's hours. Reports of no employee count
  // there too.
  const qint32 neri = insert("INSERT INTO EMPLOYEE (COGNOME,STATO) VALUES ('Neri',0)");
  const QString r = QString::number(rossi), b = QString::number(bianchi), n = QString::number(neri);
  const QString a = QString::number(alfa), be = QString::number(beta);
  // The file may hold an empty text as a time; a server's time column holds no time as NULL only.
  const char *vuoto = TestDb::engine() == DAL::Engine::SQLite ? "''" : "NULL";
  const struct {
    QString employee, client;
    QDate day;
    const char *time;  // SQL: a text, or NULL
  } rapportini[] = {
      {r, a, QDate(2023, 12, 31), "'5:00'"},    {r, a, QDate(2024, 1, 1), "'0:20'"},
      {r, a, QDate(2024, 1, 1), "'0:20'"},      {r, be, QDate(2024, 6, 1), "'1:15'"},
      {r, "NULL", QDate(2024, 6, 2), "NULL"},   {r, "NULL", QDate(2024, 6, 3), vuoto},
      {b, be, QDate(2024, 12, 31), "'3:59'"},   {b, be, QDate(2024, 12, 31), "'0:05'"},
      {b, a, QDate(2025, 1, 1), "'8:00'"},      {n, a, QDate(2024, 3, 3), "'2:00'"},
      {"NULL", a, QDate(2024, 3, 4), "'1:00'"}, {"NULL", "NULL", QDate(2024, 3, 5), "'0:40'"},
      {"NULL", a, QDate(2024, 3, 6), "'0:00'"},
  };
  for (const auto &x : rapportini)
    insert(QString("INSERT INTO RAPPORTINI (EMPLOYEE_ID,CLIENTI_ID,DATA_CREAZIONE,TEMPO_IMPIEGATO) "
                   "VALUES (%1,%2,%3,%4)")
               .arg(x.employee, x.client, DAL::SqlDate(x.day), QString::fromLatin1(x.time)));

  // The reference: the reports grouped in SQL, a null employee counted as key 0.
  const QString anno = " FROM RAPPORTINI WHERE " + DAL::SqlDateRange("DATA_CREAZIONE", 2024);
  QHash<qint32, qint64> centesimi;
  qint64 totale = 0;
  for (DAL::Recordset rs = DAL::OpenRecordset("SELECT EMPLOYEE_ID,TEMPO_IMPIEGATO,COUNT(*)" + anno +
                                              " GROUP BY EMPLOYEE_ID,TEMPO_IMPIEGATO");
       !rs.Eof(); rs.MoveNext()) {
    // Each distinct time is rounded to hundredths of an hour before being multiplied by its count.
    // For example, 0:20 = 0.333… becomes 33, and twice gives 66.
    const qint64 c = qRound64(DAL::OreDecimali(rs.Fields(1)) * 100) * rs.Fields(2).toLongLong();
    centesimi[rs.Fields(0).toInt()] += c;
    totale += c;
  }
  QHash<qint32, int> clienti;
  // DISTINCT keeps one NULL client per employee, so reports without a client count as one more
  // client.
  for (DAL::Recordset rs = DAL::OpenRecordset("SELECT EMPLOYEE_ID,COUNT(*) FROM (SELECT DISTINCT EMPLOYEE_ID,"
                                              "CLIENTI_ID" + anno + ") GROUP BY EMPLOYEE_ID");
       !rs.Eof(); rs.MoveNext())
    clienti[rs.Fields(0).toInt()] += rs.Fields(1).toInt();

  auto *w = apri();
  ASSERT_TRUE(w);
  const QList<QVariantList> righe = w->GeneraStatistiche();
  ASSERT_EQ(righe.size(), 2);
  const qint32 attivi[] = {rossi, bianchi};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(righe[i][0].toString().toStdString());
    EXPECT_DOUBLE_EQ(righe[i][4].toDouble(), centesimi.value(attivi[i]) / 100.0);
    EXPECT_DOUBLE_EQ(righe[i][5].toDouble(), totale / 100.0);
    EXPECT_EQ(righe[i][7].toInt(), clienti.value(attivi[i]));
  }
  // And by hand: Rossi 0:20 twice and 1:15, three clients with the missing one; the office adds
  // Bianchi's 3:59 and 0:05, Neri's 2:00 and the 1:00 and 0:40 of nobody.
  EXPECT_DOUBLE_EQ(righe[0][4].toDouble(), 1.91);
  // Rossi's clients are alfa, beta and the missing one. His 2023 report adds nothing.
  EXPECT_EQ(righe[0][7].toInt(), 3);
  // 3:59 rounds to 398 and 0:05 to 8, giving 406 hundredths. Bianchi's 2025 report is out of the
  // year.
  EXPECT_DOUBLE_EQ(righe[1][4].toDouble(), 4.06);
  EXPECT_EQ(righe[1][7].toInt(), 1);
  // 0:40 rounds to 0.67, and the 0:00 report adds nothing. The office's total is 9.64.
  EXPECT_DOUBLE_EQ(righe[0][5].toDouble(), 1.91 + 4.06 + 2 + 1 + 0.67);
  // The percentage is 1.91 / 9.64 = 19.81%. The office's 3 clients are alfa, beta and none.
  EXPECT_EQ(riga(w->Statistiche, 0).mid(4, 5), QStringList({"1,91", "9,64", "19,81%", "3", "3"}));
  EXPECT_EQ(boxes.count(), 0);
}

// Employees and clients numbered far apart, negative numbers among them, are counted each on
// their own, the reports interleaved by day: what each employee's own statements give.
TEST_F(AnalisiDipendentiTest, EmployeesNumberedFarApartAreCountedEachOnTheirOwn) {
  // Every existing employee is made inactive, so the only rows are the four numbered below.
  db.exec("UPDATE EMPLOYEE SET STATO=0");
  // These numbers include a negative one and ones on either side of 65536.
  const qint32 numeri[] = {200000, -3, 65535, 65536};
  for (qint32 e : numeri)
    db.exec(QString("INSERT INTO EMPLOYEE (EMPLOYEE_ID,COGNOME,STATO) VALUES (%1,'N%1',-1)").arg(e));
  const QString clienti[] = {QString::number(alfa), QString::number(beta), "NULL", "70000", "-5"};
  // The 60 reports go to employee g % 4, each on a new day, with a client that changes every four
  // days. An activity is added unless g is a multiple of 3.
  for (int g = 0; g < 60; ++g) {
    const qint32 e = numeri[g % 4];
    // The time is "g % 3 hours : g minutes", padded to two digits. For example, g = 7 gives
    // "1:07".
    rapportino(e, QDate(2024, 1, 1).addDays(g), QString("%1:%2").arg(g % 3).arg(g % 60, 2, 10, QChar('0')),
               clienti[(g / 4) % 5]);
    if (g % 3) attivita(e, QDate(2024, 2, 1).addDays(g));
  }
  auto *w = apri();
  ASSERT_TRUE(w);
  const QList<QVariantList> righe = w->GeneraStatistiche();
  ASSERT_EQ(righe.size(), 4);
  QList<qint32> visti;
  for (int r = 0; r < 4; ++r) {
    // Each surname is "N" followed by the number, so mid(1) recovers the employee's id, sign
    // included.
    const qint32 e = righe[r][0].toString().mid(1).toInt();
    SCOPED_TRACE(e);
    visti << e;
    EXPECT_EQ(righe[r][1].toInt(), w->GetAttPerEmp(e));
    EXPECT_DOUBLE_EQ(righe[r][4].toDouble(), w->GetTotRapportini(e));
    EXPECT_EQ(righe[r][7].toInt(), w->GetCliForEmp(e));
    // Each employee's 15 reports fall on clients chosen every fourth day, so each employee meets
    // more than two of the five.
    EXPECT_GT(righe[r][7].toInt(), 2);
  }
  std::sort(visti.begin(), visti.end());
  EXPECT_EQ(visti, QList<qint32>({-3, 65535, 65536, 200000}));
}

}  // namespace

