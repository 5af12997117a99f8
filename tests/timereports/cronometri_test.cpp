/*
 * Drives the Cronometri window through the registry, the menu, the toolbar and its own buttons,
 * and checks CRONOMETRI rows, message boxes and button visibility after each step. The clock is
 * overridden to return the fixture's now field. Each test moves time by assigning to now and
 * calling T_Timer by hand, so the timer itself never has to fire. Helpers insert rows and read
 * STATO and TEMPO_IMPIEGATO straight from the table. pulsanti and listed turn widget state into
 * strings and sorted id lists that compare the same on every run.
 */
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "cronometri_fixture.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "faultydisk.h"
#include "demo.h"
#include "timereports/amministrazionecronometri.h"
#include "timereports/cronometri.h"
#include "timereports/rapportini.h"
#include "ui/program.h"

namespace {

// Title of the boxes raised while a stopwatch runs; the trailing space belongs to it, and the exit
// box from the Esci menu uses the title without it.
const QString kAttivo = QStringLiteral("Cronometro \"Attivo\" ");

class CronometriTest : public CronometriFixture {
 protected:
  void SetUp() override {
    CronometriFixture::SetUp();
    // The lambda captures this, so every Clock read sees the current value of now. Elapsed times
    // in the tests are the differences between later assignments to now.
    Clock::setOverride([this] { return now; });
  }

  // Writes a stopwatch row directly, without the window. stato and tempo go in as text such as
  // "Pausa" and "00:10:00", and the new row's id is returned.
  qint32 cronometro(qint32 op, qint32 cliente, qint32 voce, const char *stato, const char *tempo) {
    return insert(
        QStringLiteral("INSERT INTO CRONOMETRI (OPERATORE,CLIENTE,PRESTAZIONE,STATO,TEMPO_IMPIEGATO) "
                       "VALUES (%1,%2,%3,'%4','%5')")
            .arg(op)
            .arg(cliente)
            .arg(voce)
            .arg(QLatin1String(stato), QLatin1String(tempo)));
  }
  QString stato(qint32 id) {
    return db.scalar(QStringLiteral("SELECT STATO FROM CRONOMETRI WHERE ID=%1").arg(id)).toString();
  }
  QTime tempo(qint32 id) {
    return db.scalar(QStringLiteral("SELECT TEMPO_IMPIEGATO FROM CRONOMETRI WHERE ID=%1").arg(id)).toTime();
  }
  Cronometri *cronometri() {
    // Showing the frame preloads the windows, and only then is the one named Cronometri opened.
    start();
    return open<Cronometri>(QStringLiteral("Cronometri"));
  }
  // The buttons shown, as "play pause stop rap del" ones and zeros.
  static QString pulsanti(Cronometri *w) {
    QString s;
    // isVisibleTo the Dettaglio panel, not isVisible, so the pattern holds even while the panel is
    // hidden; "01100" means only Pause and Stop are shown.
    for (QWidget *b : {w->btnPlay, w->btnPause, w->btnStop, w->btnRap, w->btnDel})
      s += b->isVisibleTo(w->Dettaglio) ? "1" : "0";
    return s;
  }
  // The ids listed, in key order: the lists set no order of their own.
  static QList<qint32> listed(CList *list) {
    QList<qint32> ids;
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) ids << item.Id();
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  // The only value the overridden Clock returns until a test moves it; Play on an unsaved
  // stopwatch stores its time part as START_TIME.
  QDateTime now{QDate(2024, 4, 24), QTime(9, 15, 30)};
};

TEST_F(CronometriTest, TheMenuAndTheToolbarOpenTheWindowsPreloadedWithoutABox) {
  // Showing the frame alone must already have loaded both windows, before any opener is used.
  start();
  EXPECT_TRUE(WindowRegistry::instance().isLoaded("Cronometri"));
  EXPECT_TRUE(WindowRegistry::instance().isLoaded("RapportiniSettimana"));
  const struct {
    bool toolbar;
    const char *opener, *window, *caption;
  } cases[] = {
      {false, "mnCronometri", "Cronometri", "Cronometri Postazione"},
      {false, "ConsuntivaSettimana", "RapportiniSettimana", "Consuntivazione Settimanale"},
      {true, "Cronometri", "Cronometri", "Cronometri Postazione"},
      {true, "RapportiniSettimana", "RapportiniSettimana", "Consuntivazione Settimanale"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.opener);
    // Toolbar buttons are clicked by name; menu entries are looked up and must be enabled before
    // they are triggered.
    if (c.toolbar) {
      click(c.opener);
    } else {
      QAction *entry = main->menuItem(c.opener);
      ASSERT_TRUE(entry && entry->isEnabled());
      entry->trigger();
    }
    QWidget *w = WindowRegistry::instance().existing(c.window);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), c.caption);
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
  }
  // No box may appear across all four openings, including reopening a window that is already
  // shown.
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CronometriTest, ANewStopwatchSavedIsStoppedAndNeedsClientAndItem) {
  Cronometri *w = cronometri();
  click("Nuovo");
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_FALSE(w->Dettaglio->isHidden());
  // A new stopwatch shows only Play.
  EXPECT_EQ(pulsanti(w), "10000");
  EXPECT_TRUE(w->Tempo_Impiegato->isVisibleTo(w->Dettaglio));
  w->Prestazione->SetValue(consulenza);
  w->Tempo_Impiegato->setValue(QTime(0, 30));

  // Without client: refused by "Salva" and by Play alike, nothing written or counted.
  for (const char *how : {"Salva", "Play"}) {
    SCOPED_TRACE(how);
    // The answer is queued first because the box appears inside the click.
    boxes.answer(Ui::Answer::Ok);
    if (QLatin1String(how) == QLatin1String("Salva"))
      click("Salva");
    else
      w->btnPlay->click();
    expectBox("I Campi \"Cliente\" e \"Prestazione\" sono Obbligatori", "Campi Obbligatori");
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(count("CRONOMETRI"), 0);
    EXPECT_FALSE(w->T->isActive());
    EXPECT_FALSE(Main::Cronometro_Attivo);
    EXPECT_TRUE(w->btnPlay->isVisibleTo(w->Dettaglio));
  }

  w->Cliente->SetValue(alfa);
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("CRONOMETRI"), 1);
  const qint32 id = db.scalar("SELECT ID FROM CRONOMETRI").toInt();
  // Saving without Play stores the row as Stop with START_TIME 00:00:00 and keeps the typed 00:30
  // as TEMPO_IMPIEGATO.
  EXPECT_EQ(
      count("CRONOMETRI", QStringLiteral("OPERATORE=%1 AND CLIENTE=%2 AND PRESTAZIONE=%3 AND STATO='Stop' "
                                         "AND START_TIME='00:00:00'")
                              .arg(operatore)
                              .arg(alfa)
                              .arg(consulenza)),
      1);
  EXPECT_EQ(tempo(id), QTime(0, 30));
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(listed(w->CList1), QList<qint32>{id});
  // With one row listed, ListItem(1) is that row; its columns hold the item description, the
  // client name and the state.
  const CListItem row = w->CList1->ListItem(1);
  EXPECT_EQ(row.Text(), "Consulenza");
  EXPECT_EQ(row.SubItems(1), "Alfa Costruzioni Srl");
  EXPECT_EQ(row.SubItems(2), "Stop");
}

TEST_F(CronometriTest, WhileOneRunsNuovoTheWindowAndTheProgramAreRefused) {
  Cronometri *w = cronometri();
  click("Nuovo");
  w->Cliente->SetValue(alfa);
  w->Prestazione->SetValue(consulenza);
  // Play on an unsaved stopwatch with client and item set saves it and starts it at once, with
  // START_TIME taken from the overridden clock.
  w->btnPlay->click();
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("CRONOMETRI"), 1);
  const qint32 id = db.scalar("SELECT ID FROM CRONOMETRI").toInt();
  EXPECT_EQ(stato(id), "Attivo");
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT START_TIME FROM CRONOMETRI")).toTime(), QTime(9, 15, 30));
  EXPECT_EQ(w->currentId(), id);
  EXPECT_EQ(pulsanti(w), "01100");
  EXPECT_TRUE(w->lblTempo->isVisibleTo(w->Dettaglio));
  EXPECT_FALSE(w->Tempo_Impiegato->isVisibleTo(w->Dettaglio));
  EXPECT_TRUE(Main::Cronometro_Attivo);
  // While it runs the list is disabled, so no other stopwatch can be picked from it.
  EXPECT_FALSE(w->CList1->ListView()->isEnabled());
  EXPECT_TRUE(w->T->isActive());
  EXPECT_EQ(recordButtons(), "1000");

  boxes.answer(Ui::Answer::Ok);
  click("Nuovo");
  expectBox("Per inserire nuovi cronometri mettere in pausa il cronometro 'Attivo'", kAttivo);
  EXPECT_FALSE(on("Salva"));
  EXPECT_EQ(w->currentId(), id);

  boxes.answer(Ui::Answer::Ok);
  // close() returns false and the registry still holds the same window.
  EXPECT_FALSE(w->close());
  expectBox("Impossibile chiudere la finestra in presenza di cronometri \"Attivi\" ", kAttivo);
  EXPECT_EQ(WindowRegistry::instance().existing("Cronometri"), w);

  boxes.answer(Ui::Answer::Ok);
  // Esci from the menu shows its own box. main->close() then shows the window's box, and the
  // program must not end.
  main->menuItem("Esci")->trigger();
  expectBox(
      "L'applicazione non può essere chiusa perchè è stato rilevato un cronometro \"Attivo\","
      "cambiare lo stato del cronometro e riprovare",
      "Cronometro \"Attivo\"");
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(main->close());
  expectBox("Impossibile chiudere la finestra in presenza di cronometri \"Attivi\" ", kAttivo);
  EXPECT_FALSE(Startup::programEnded());

  // Paused, the window closes.
  w->btnPause->click();
  // Pause clears the flag and enables the list again, after which close() succeeds without a box.
  EXPECT_FALSE(Main::Cronometro_Attivo);
  EXPECT_TRUE(w->CList1->ListView()->isEnabled());
  EXPECT_TRUE(w->close());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(CronometriTest, TheRunningTimeComesFromTheClockAndIsWrittenOnPauseAndStop) {
  const qint32 id = cronometro(operatore, alfa, consulenza, "Pausa", "00:00:00");
  Cronometri *w = cronometri();
  w->CList1->setRecordID(id);
  // A paused stopwatch shows Play and Stop.
  EXPECT_EQ(pulsanti(w), "10100");
  const QDateTime t0 = now;
  w->btnPlay->click();
  // 65 s after Play, a manual tick shows 0:01:05 in H:MM:SS.
  now = t0.addSecs(65);
  w->T_Timer();
  EXPECT_EQ(w->lblTempo->text(), "0:01:05");
  EXPECT_EQ(tempo(id), QTime(0, 0));  // nothing written while it runs

  w->btnPause->click();
  EXPECT_EQ(stato(id), "Pausa");
  // Pause writes the 65 elapsed seconds to TEMPO_IMPIEGATO and stops the timer.
  EXPECT_EQ(tempo(id), QTime(0, 1, 5));
  EXPECT_FALSE(w->T->isActive());
  EXPECT_EQ(w->lblTempo->text(), "0:01:05");
  EXPECT_EQ(pulsanti(w), "10100");

  // An hour later Play goes on from the stored time; ticks lost on the way change nothing.
  now = t0.addSecs(3600);
  w->btnPlay->click();
  // The label restarts from the stored 0:01:05, not from the hour that passed while paused.
  EXPECT_EQ(w->lblTempo->text(), "0:01:05");
  now = now.addSecs(10);
  w->T_Timer();
  EXPECT_EQ(w->lblTempo->text(), "0:01:15");
  // Stop comes 50 s after that tick: 65 + 10 + 50 = 125 s, written as 00:02:05.
  now = now.addSecs(50);
  // Answering No leaves the report window's daCronometro empty.
  boxes.answer(Ui::Answer::No);
  w->btnStop->click();
  expectBox("Cronometro arrestato,si desidera inserire il relativo rapportino?", "Arresto Cronometro",
            Ui::Icon::Question);
  EXPECT_EQ(stato(id), "Stop");
  EXPECT_EQ(tempo(id), QTime(0, 2, 5));
  // A stopped stopwatch shows Play, Rap and Del.
  EXPECT_EQ(pulsanti(w), "10011");
  EXPECT_EQ(w->lblTempo->text(), "0:02:05");
  EXPECT_TRUE(rapportini()->daCronometro.isEmpty());

  // "Rapportino" asks nothing.
  w->btnRap->click();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(rapportini()->daCronometro, QList<int>{id});
}

TEST_F(CronometriTest, StopThenYesOpensTheReportWhoseSaveClosesTheStopwatch) {
  const qint32 id = cronometro(operatore, alfa, consulenza, "Pausa", "00:01:00");
  const qint32 altroCronometro = cronometro(operatore, beta, contabilita, "Stop", "00:20:00");
  Cronometri *w = cronometri();
  w->CList1->setRecordID(id);
  w->btnPlay->click();
  boxes.answer(Ui::Answer::Yes);
  // The clock did not move between Play and Stop, so TEMPO_IMPIEGATO keeps its 00:01:00, and Yes
  // hands the id to the report window.
  w->btnStop->click();
  expectBox("Cronometro arrestato,si desidera inserire il relativo rapportino?", "Arresto Cronometro",
            Ui::Icon::Question);
  EXPECT_EQ(rapportini()->daCronometro, QList<int>{id});
  EXPECT_EQ(stato(id), "Stop");
  EXPECT_EQ(tempo(id), QTime(0, 1));

  // Saving the report from this stopwatch turns it Chiuso, drops it from the list and hides the
  // detail, while the other Stop row stays listed.
  rapportini()->salvaDaCronometro(id);
  EXPECT_EQ(stato(id), "Chiuso");
  EXPECT_EQ(listed(w->CList1), QList<qint32>{altroCronometro});
  EXPECT_TRUE(w->Dettaglio->isHidden());
}

TEST_F(CronometriTest, ALeftoverRunningStopwatchIsPausedAndPlayPausesTheOneCounted) {
  const qint32 a = cronometro(operatore, alfa, consulenza, "Attivo", "00:10:00");
  const qint32 b = cronometro(operatore, beta, contabilita, "Pausa", "00:05:00");
  const qint32 altrui = cronometro(altro, alfa, consulenza, "Attivo", "00:03:00");
  Cronometri *w = cronometri();
  // Opening the window pauses the operator's leftover Attivo row without a box, keeping its 10
  // minutes. The other operator's Attivo row is left running.
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(stato(a), "Pausa");
  EXPECT_EQ(tempo(a), QTime(0, 10));
  EXPECT_EQ(stato(altrui), "Attivo");
  EXPECT_FALSE(Main::Cronometro_Attivo);
  EXPECT_TRUE(w->CList1->ListView()->isEnabled());
  EXPECT_TRUE(w->Dettaglio->isHidden());

  w->CList1->setRecordID(a);
  w->btnPlay->click();
  now = now.addSecs(120);
  w->Detail(b);  // the list is locked while A runs: B is reached directly
  // Play on B first pauses A and stores 10 min + 120 s = 00:12:00, so only one of the operator's
  // stopwatches stays Attivo.
  w->btnPlay->click();
  EXPECT_EQ(stato(a), "Pausa");
  EXPECT_EQ(tempo(a), QTime(0, 12));
  EXPECT_EQ(stato(b), "Attivo");
  EXPECT_EQ(count("CRONOMETRI", QStringLiteral("STATO='Attivo' AND OPERATORE=%1").arg(operatore)), 1);
  now = now.addSecs(30);
  w->T_Timer();
  // B counts on from its 5 minutes, so 30 s later the label reads 0:05:30.
  EXPECT_EQ(w->lblTempo->text(), "0:05:30");
}

// With the disk full, Play of a saved stopwatch and of a new one fail at their commit: the query box,
// nothing started, paused or inserted, and the window goes on.
TEST_F(CronometriTest, PlayOnAFullDiskIsShownAndUndone) {
  const qint32 corre = cronometro(operatore, beta, contabilita, "Attivo", "00:05:00");
  const qint32 fermo = cronometro(operatore, alfa, consulenza, "Pausa", "00:10:00");
  Cronometri *w = cronometri();
  db.exec(QStringLiteral("UPDATE CRONOMETRI SET STATO='Attivo' WHERE ID=%1").arg(corre));  // running: Play pauses it
  const struct {
    const char *what;
    std::function<void()> play;
  } cases[] = {
      {"saved", [&] { w->Detail(fermo); w->btnPlay->click(); }},
      {"new", [&] {
         click("Nuovo");
         w->Cliente->SetValue(alfa);
         w->Prestazione->SetValue(consulenza);
         w->btnPlay->click();
       }},
  };
  for (const auto &c : cases) {
    // The connection is closed and reopened with a FaultyDisk in scope, and the disk is marked
    // full just before Play.
    SCOPED_TRACE(c.what);
    DAL::ChiudiConnessione();
    FaultyDisk disk;
    DAL::connection();
    disk.setFull(true);
    boxes.answer(Ui::Answer::Ok);
    c.play();
    // Exactly one box, the query error. Afterwards no row is added, both rows keep their state and
    // the timer is off, and the loop reuses the same window.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : Spazio su disco esaurito"))
        << boxes.last().text.toStdString();
    boxes.clear();
    disk.setFull(false);
    EXPECT_EQ(count("CRONOMETRI"), 2);
    EXPECT_EQ(stato(fermo), "Pausa");
    EXPECT_EQ(stato(corre), "Attivo");
    EXPECT_FALSE(w->T->isActive());
  }
}

// A stopwatch deleted at another desk is neither started nor stopped here as if it were still
// there: the box says so, and nothing goes on counting.
TEST_F(CronometriTest, AStopwatchDeletedMeanwhileIsNeitherStartedNorStopped) {
  Cronometri *w = cronometri();
  const struct {
    const char *what;
    QPushButton *Cronometri::*button;
  } cases[] = {
      {"Play", &Cronometri::btnPlay}, {"Pausa", &Cronometri::btnPause}, {"Stop", &Cronometri::btnStop}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh row is made on each pass because the previous one was deleted.
    const qint32 id = cronometro(operatore, alfa, consulenza, "Pausa", "00:10:00");
    w->Detail(id);
    if (c.button != &Cronometri::btnPlay) w->btnPlay->click();  // running here
    ASSERT_EQ(boxes.count(), 0);
    ASSERT_FALSE(db.anotherDesk().exec(QStringLiteral("DELETE FROM CRONOMETRI WHERE ID=%1").arg(id)));
    now = now.addSecs(60);
    // The box is announced before the click that raises it.
    boxExpected();
    (w->*c.button)->click();
    expectRecordDeletedBox();
    // Whichever button is used, the timer stops, the running flag is cleared and the deleted row
    // is not written back.
    EXPECT_FALSE(w->T->isActive());
    EXPECT_FALSE(Main::Cronometro_Attivo);
    EXPECT_EQ(count("CRONOMETRI"), 0);
  }
}

TEST_F(CronometriTest, TheListHoldsTheOperatorsOpenStopwatchesAndDeletionIsAsked) {
  const qint32 mio = cronometro(operatore, alfa, consulenza, "Stop", "00:20:00");
  cronometro(operatore, beta, consulenza, "Chiuso", "00:40:00");
  cronometro(altro, alfa, consulenza, "Stop", "00:10:00");
  const qint32 secondo = cronometro(operatore, beta, contabilita, "Pausa", "01:00:00");
  Cronometri *w = cronometri();
  // Only the operator's own rows that are not Chiuso are listed; the other operator's Stop row and
  // the Chiuso row are left out.
  EXPECT_EQ(listed(w->CList1), (QList<qint32>{mio, secondo}));

  w->CList1->setRecordID(mio);
  EXPECT_EQ(w->lblTempo->text(), "0:20:00");
  EXPECT_EQ(w->Cliente->GetValue(), alfa);
  // A Stop row shows Play, Rap and Del.
  EXPECT_EQ(pulsanti(w), "10011");
  EXPECT_EQ(recordButtons(), "1000");
  // No keeps the row; Yes then deletes it and hides the detail.
  boxes.answer(Ui::Answer::No);
  w->btnDel->click();
  expectBox("Eliminare il cronometro selezionato", "Conferma Eliminazione", Ui::Icon::Question);
  EXPECT_EQ(count("CRONOMETRI", QStringLiteral("ID=%1").arg(mio)), 1);
  boxes.answer(Ui::Answer::Yes);
  w->btnDel->click();
  boxes.clear();
  EXPECT_EQ(count("CRONOMETRI", QStringLiteral("ID=%1").arg(mio)), 0);
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(listed(w->CList1), QList<qint32>{secondo});

  // Deleted at another workstation after the list was read.
  db.exec(QStringLiteral("DELETE FROM CRONOMETRI WHERE ID=%1").arg(secondo));
  boxes.answer(Ui::Answer::Ok);
  // Selecting the row that no longer exists raises the box and removes it from the list.
  w->CList1->setRecordID(secondo);
  expectBox("Il cronometro selezionato è stato eliminato dall'amministratore del sistema",
            "Cronometro Eliminato");
  EXPECT_TRUE(listed(w->CList1).isEmpty());
}

TEST_F(CronometriTest, TheAdministrationShowsEveryStopwatchAndOnlyTheButtonsOfItsState) {
  const qint32 attivo = cronometro(altro, alfa, consulenza, "Attivo", "00:01:00");
  const qint32 pausa = cronometro(operatore, alfa, consulenza, "Pausa", "00:02:00");
  const qint32 stop = cronometro(altro, beta, contabilita, "Stop", "00:03:00");
  const qint32 chiuso = cronometro(operatore, beta, contabilita, "Chiuso", "00:04:00");
  start();
  auto *w = open<Amministrazione_Cronometri>("Amministrazione_Cronometri");
  ASSERT_TRUE(w);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(w->windowTitle(), "Gestione Cronometri");
  // Every state and every operator is listed, unlike the operator's own window.
  EXPECT_EQ(listed(w->CList1), (QList<qint32>{attivo, pausa, stop, chiuso}));
  EXPECT_EQ(w->CList1->ListItem(w->CList1->IndexOf(attivo)).Text(), "Bianchi");
  // The first column holds the operator's surname, and SubItems(3) holds the state.
  EXPECT_EQ(w->CList1->ListItem(w->CList1->IndexOf(chiuso)).SubItems(3), "Chiuso");

  const struct {
    qint32 id;
    bool rap, del;
  } cases[] = {{attivo, false, false}, {pausa, false, true}, {stop, true, true}, {chiuso, false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(stato(c.id).toStdString());
    w->CList1->setRecordID(c.id);
    EXPECT_EQ(w->btnRap->isVisibleTo(w->Dettaglio), c.rap);
    EXPECT_EQ(w->btnDel->isVisibleTo(w->Dettaglio), c.del);
    EXPECT_EQ(recordButtons(), "0000");
  }
  w->CList1->setRecordID(stop);
  w->btnRap->click();
  EXPECT_EQ(rapportini()->daCronometro, QList<int>{stop});
  w->CList1->setRecordID(chiuso);
  boxes.answer(Ui::Answer::Yes);
  w->btnDel->click();
  boxes.clear();
  EXPECT_EQ(listed(w->CList1), (QList<qint32>{attivo, pausa, stop}));
  EXPECT_TRUE(w->Dettaglio->isHidden());

  // No menu entry opens it, and only for a supervisor.
  for (const QString &name : main->menuItemNames()) EXPECT_NE(name, "Amministrazione_Cronometri");
  // Unloaded so that the next show builds it again under the new login.
  ASSERT_TRUE(WindowRegistry::instance().unload("Amministrazione_Cronometri"));
  login(altro, false);
  boxes.answer(Ui::Answer::Ok);
  // As a non-supervisor, show() returns null and raises the access box instead.
  EXPECT_EQ(WindowRegistry::instance().show("Amministrazione_Cronometri"), nullptr);
  expectBox("Funzione riservata al supervisore", "Accesso Negato");
}

// With the time-report window itself in place of its stand-in.
class CronometriRapportiniTest : public CronometriTest {
 protected:
  void SetUp() override {
    // Registering the time-report windows again replaces the RapportiniStub factory with the real
    // window. The current operator gets the hourly cost and division the report window reads.
    CronometriTest::SetUp();
    registerTimereportsWindows();
    OperatoreCorrente().setItem(QStringLiteral("Costo_Orario"), 30);
    OperatoreCorrente().setItem(QStringLiteral("Division_Id"), 1);
  }
};

TEST_F(CronometriRapportiniTest, TheReportOfAStoppedStopwatchIsPricedAndItsSaveClosesTheStopwatch) {
  const qint32 id = cronometro(operatore, alfa, consulenza, "Pausa", "00:00:00");
  Cronometri *w = cronometri();
  w->CList1->setRecordID(id);
  w->btnPlay->click();
  // 60 s between Play and Stop gives a report of 00:01:00.
  now = now.addSecs(60);
  boxes.answer(Ui::Answer::Yes);
  w->btnStop->click();
  expectBox("Cronometro arrestato,si desidera inserire il relativo rapportino?", "Arresto Cronometro",
            Ui::Icon::Question);
  auto *r = qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(r->Clienti_Id->GetValue(), alfa);
  EXPECT_EQ(r->Rapportini_Voci_Id->GetValue(), consulenza);
  EXPECT_EQ(r->Tempo_Impiegato->time(), QTime(0, 1));
  EXPECT_EQ(r->Importo_Fatturazione->text(), "1,2");  // 60 an hour for 00:01
  EXPECT_EQ(stato(id), "Stop");

  // A save with no box also closes the stopwatch, emptying the list.
  r->SaveRow();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(Main::ErrOnSave);
  // Stored as 1.2: 60 per hour times one sixtieth of an hour.
  EXPECT_EQ(count("RAPPORTINI", QStringLiteral("CLIENTI_ID=%1 AND RAPPORTINI_VOCI_ID=%2 AND "
                                               "TEMPO_IMPIEGATO='00:01:00' AND IMPORTO_FATTURAZIONE=1.2")
                                    .arg(alfa)
                                    .arg(consulenza)),
            1);
  EXPECT_EQ(stato(id), "Chiuso");
  EXPECT_TRUE(listed(w->CList1).isEmpty());
  EXPECT_TRUE(w->Dettaglio->isHidden());
}

// "Rapportino" again on the stopwatch whose report is being typed brings that report forward as
// typed, without a question; on another stopwatch it asks, and "No" keeps the report as typed.
// Either way Ctrl+S saves it and closes its own stopwatch.
TEST_F(CronometriRapportiniTest, RapportinoOnTheStopwatchWhoseReportIsBeingTypedBringsItForward) {
  // Only the first two entries of kReachedAgain run. c.other picks the second stopwatch, and
  // c.answer replies to the replace question.
  const ReachedAgain cases[] = {kReachedAgain[0], kReachedAgain[1]};
  for (const ReachedAgain &c : cases) {
    SCOPED_TRACE(c.how);
    const qint32 id = cronometro(operatore, alfa, consulenza, "Stop", "00:30:00");
    const qint32 altro = cronometro(operatore, beta, contabilita, "Stop", "00:10:00");
    Cronometri *w = cronometri();
    // Refresh re-reads rows inserted straight into the table; on the second pass the window is
    // already open from the first.
    w->CList1->Refresh();
    w->CList1->setRecordID(id);
    w->btnRap->click();
    auto *r = qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));
    ASSERT_TRUE(r);
    clickInText(r->Note_Estese, -1);
    typeInto(r->Note_Estese, "Bozza");
    // Snapshot of every field shown, compared once the report is reached again.
    const std::string typed = fieldsShown(r);

    bringForward(w);
    w->CList1->setRecordID(c.other ? altro : id);
    if (c.other) boxes.answer(c.answer);
    w->btnRap->click();
    expectReplaceAsked(c.other);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(fieldsShown(r), typed);
    EXPECT_EQ(recordButtons(), "0011");
    pressKey(r->Note_Estese, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RAPPORTINI", QStringLiteral("CLIENTI_ID=%1 AND NOTE_ESTESE='Bozza' AND "
                                                 "TEMPO_IMPIEGATO='00:30:00'")
                                      .arg(alfa)),
              1);
    EXPECT_EQ(stato(id), "Chiuso");
    EXPECT_EQ(stato(altro), "Stop");
    // Both tables are emptied so the second pass starts with no rows.
    db.exec("DELETE FROM RAPPORTINI");
    db.exec("DELETE FROM CRONOMETRI");
  }
}

TEST(DemoCronometri, EveryOperatorHasAPausedAndAStoppedStopwatchAndNoneRuns) {
  TestDb db;
  Schema::addDemoOffice(db.db(), QStringLiteral("demo"));
  // Counts are taken from ACCESSO, so the checks follow however many demo operators there are; at
  // least two are required.
  const qint64 operatori = db.scalar("SELECT COUNT(*) FROM ACCESSO").toLongLong();
  ASSERT_GT(operatori, 1);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM CRONOMETRI").toLongLong(), 2 * operatori);
  // Each operator must have exactly one Pausa and one Stop row. With the total fixed at 2 ×
  // operators, no row is left Attivo or Chiuso.
  EXPECT_EQ(
      db.scalar("SELECT COUNT(*) FROM ACCESSO A WHERE "
                "(SELECT COUNT(*) FROM CRONOMETRI WHERE OPERATORE=A.EMPLOYEE_ID AND STATO='Pausa')=1 AND "
                "(SELECT COUNT(*) FROM CRONOMETRI WHERE OPERATORE=A.EMPLOYEE_ID AND STATO='Stop')=1")
          .toLongLong(),
      operatori);
  // Every stopwatch is listed: its client and its item exist.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM CRONOMETRI Cr INNER JOIN CLIENTI C ON C.CLIENTI_ID=Cr.CLIENTE "
                      "INNER JOIN RAPPORTINI_VOCI RV ON RV.RAPPORTINI_VOCI_ID=Cr.PRESTAZIONE")
                .toLongLong(),
            2 * operatori);
}

}  // namespace
