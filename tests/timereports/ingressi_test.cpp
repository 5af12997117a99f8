/*
 * Exercises the time-report window (Rapportini) through the ways other windows open it: ExtNew and
 * extDetail invoked by name with an opener object, NewFromCronometro from a stopwatch id, and the
 * deadline pop-up flag OpenFromScadenze. Each test gets the window from rapportini() for a logged
 * operator, fills it, saves with the toolbar through click, then checks the stored rows, the boxes
 * shown and which callback counter of the opener went up. The Cronometri window is built and
 * registered in the test itself, so a report save can reach its stopwatch list and detail by
 * object name.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "timereports/rapportini.h"
#include "timereports_fixture.h"

namespace {

// A window of another library that shows a list and a detail, as the stopwatches do.
class Cronometri : public QWidget {
 public:
  // The object names are what the report window finds the stopwatch window and its parts by, so
  // the test can read the list row and the detail's visibility after a save.
  Cronometri() {
    setObjectName("Cronometri");
    list = new CList(this);
    list->setObjectName("CList1");
    // The row's text is read back as the state column, which a save from a stopwatch is expected
    // to turn into Chiuso.
    list->setBaseQuery("SELECT ID, STATO FROM CRONOMETRI");
    dettaglio = new QWidget(this);
    dettaglio->setObjectName("Dettaglio");
  }
  CList *list;
  QWidget *dettaglio;
};

class IngressiTest : public TimereportsTest {
 protected:
  // The time-report window as the frame preloads it, for the operator given.
  Rapportini *rapportini(qint32 employee = 0) {
    // Logging in before open makes the window load for that operator; 0 logs in as bianchi, the
    // operator the stopwatch rows are inserted for.
    as(employee ? employee : bianchi);
    return qobject_cast<Rapportini *>(WindowRegistry::instance().open("Rapportini"));
  }
  // Times are passed as QDateTime on the base day 1899-12-30: ora(1, 30) is expected to show as
  // 01:30 in Tempo_Impiegato, while a time on the day before that base is expected to leave 00:00.
  static QDateTime ora(int h, int m) { return QDateTime(QDate(1899, 12, 30), QTime(h, m)); }
  // Midnight of the fixed today, used as the date argument of ExtNew.
  static QDateTime oggi() { return QDateTime(Clock::today(), QTime(0, 0)); }
  // Completes the report and saves it from the toolbar.
  void completeAndSave(Rapportini *w) {
    // The client is set only when the opener left none, so a client preset by ExtNew survives; the
    // item is always set because a save without one is refused with a box.
    if (w->Clienti_Id->GetValue() == 0) w->Clienti_Id->SetValue(alfa);
    w->Rapportini_Voci_Id->SetValue(oraria);
    click("Salva");
  }
};

TEST_F(IngressiTest, ExtNewOpensTheShortLayoutPresetAndCallsTheOpenerBackAfterTheSave) {
  Caller agenda;
  WeekSheet settimana;
  QObject muto;  // offers no refresh: skipped silently
  const struct {
    QObject *opener;
    QDateTime data;
    int cliente;
    QDateTime tempo;
    QDate day;
    QTime time;
  } cases[] = {
      {&agenda, oggi(), beta, ora(0, 0), Clock::today(), QTime(0, 0)},
      {&settimana, QDateTime(Clock::today().addDays(-2), QTime(0, 0)), beta, ora(1, 30),
       Clock::today().addDays(-2), QTime(1, 30)},
      {&muto, QDateTime(QDate(1900, 1, 1), QTime(0, 0)), alfa, QDateTime(QDate(1899, 12, 29), QTime(6, 0)),
       Clock::today(), QTime(0, 0)},  // 1 January 1900 keeps today; a negative time keeps 00:00
  };
  // One window serves every case: each save hides it and the next ExtNew shows it again in the
  // short layout with a blank report.
  auto *w = rapportini();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.day.toString().toStdString());
    // The arguments go in the order opener, date, client, time, matching the Q_INVOKABLE signature
    // the window exposes.
    QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QObject *, c.opener), Q_ARG(QDateTime, c.data),
                              Q_ARG(int, c.cliente), Q_ARG(QDateTime, c.tempo));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isShortMode());
    EXPECT_TRUE(w->CList1->isHidden());
    EXPECT_TRUE(w->SearchBox->isHidden());
    EXPECT_FALSE(w->Dettaglio->isHidden());
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_FALSE(w->Note_Estese->isReadOnly());
    EXPECT_EQ(w->Data_Creazione->date(), c.day);
    EXPECT_EQ(w->Tempo_Impiegato->time(), c.time);
    EXPECT_EQ(w->Clienti_Id->GetValue(), c.cliente);
    completeAndSave(w);
    // No box after the save: the report was accepted with the preset date, time and client plus
    // the item set by completeAndSave.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(w->isVisible());
    // The row is found by client, date and time together; the third case lands on today at 00:00
    // for alfa, which no other case matches, so each query expects exactly one row.
    EXPECT_EQ(count("RAPPORTINI", QString("CLIENTI_ID=%1 AND DATA_CREAZIONE=%2 AND TEMPO_IMPIEGATO='%3'")
                                      .arg(c.cliente)
                                      .arg(DAL::SqlDate(c.day))
                                      .arg(c.time.toString("HH:mm:ss"))),
              1);
  }
  // Each opener offering a refresh is called back once per save: the Caller through agendaRefresh,
  // the week sheet through refreshWeek; the plain QObject offered neither and its save still
  // showed no box.
  EXPECT_EQ(agenda.agendaRefresh, 1);
  EXPECT_EQ(settimana.refreshWeek, 1);

  // Shown again on one report for the opener, which is called back after a change too.
  const qint32 id = db.scalar("SELECT MIN(RAPPORTINI_ID) FROM RAPPORTINI").toInt();
  // The smallest id is the first case's report, saved for beta; opened on it the report starts
  // read-only, and only Modifica makes the notes editable.
  QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, id), Q_ARG(QObject *, &agenda));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Rapportini_Id(), id);
  EXPECT_EQ(w->Clienti_Id->GetValue(), beta);
  EXPECT_TRUE(w->Note_Estese->isReadOnly());
  EXPECT_EQ(recordButtons(), "0100");
  click("Modifica");
  w->Note_Estese->setText("rivisto");
  click("Salva");
  EXPECT_EQ(column("NOTE_ESTESE", id).toString(), "rivisto");
  // The second callback on the same Caller, this time after saving a changed report rather than a
  // new one.
  EXPECT_EQ(agenda.agendaRefresh, 2);
  EXPECT_FALSE(w->isVisible());

  // A destroyed opener is no failure either.
  {
    // The scope ends right after ExtNew, so the save below runs with its opener already destroyed
    // and is expected to show no box.
    Caller gone;
    QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QObject *, &gone), Q_ARG(QDateTime, oggi()),
                              Q_ARG(int, alfa), Q_ARG(QDateTime, ora(0, 0)));
  }
  completeAndSave(w);
  EXPECT_EQ(boxes.count(), 0);
  // Three reports from the loop plus this one.
  EXPECT_EQ(count("RAPPORTINI"), 4);

  // Id 0 only hides the window.
  w->show();
  // The window is shown first so that hiding by extDetail with id 0 can be seen.
  QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, 0), Q_ARG(QObject *, &agenda));
  EXPECT_FALSE(w->isVisible());
  // Id 0 loads nothing: the current record is still the last one saved.
  EXPECT_EQ(w->Rapportini_Id(), db.scalar("SELECT MAX(RAPPORTINI_ID) FROM RAPPORTINI").toInt());
}

TEST_F(IngressiTest, ForTheBillingWizardAReportIsToBillMarkedAndFreeOfTheBillingLock) {
  Wizard wizard;
  auto *w = rapportini();
  QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QObject *, &wizard), Q_ARG(QDateTime, oggi()),
                            Q_ARG(int, alfa), Q_ARG(QDateTime, ora(0, 0)));
  // With the billing wizard as opener the window carries CreatoDaParcellazione as -1 and keeps
  // da_fatturare ticked: unticking it is undone at once.
  EXPECT_EQ(w->property("CreatoDaParcellazione").toInt(), -1);
  EXPECT_TRUE(w->da_fatturare->isChecked());
  w->da_fatturare->setChecked(false);
  EXPECT_TRUE(w->da_fatturare->isChecked());
  completeAndSave(w);
  EXPECT_EQ(boxes.count(), 0);
  const qint32 id = db.scalar("SELECT MAX(RAPPORTINI_ID) FROM RAPPORTINI").toInt();
  // Both flags are stored as -1, and the save itself creates no row in FATTURE_RAPPORTINI_RT.
  EXPECT_EQ(count("RAPPORTINI",
                  QString("RAPPORTINI_ID=%1 AND CREATO_DA_PARCELLAZIONE=-1 AND DA_FATTURARE=-1").arg(id)),
            1);
  EXPECT_EQ(count("FATTURE_RAPPORTINI_RT"), 0);
  EXPECT_EQ(wizard.refreshList, 1);
  // After the save the property is back to 0, so a later opener does not inherit it.
  EXPECT_EQ(w->property("CreatoDaParcellazione").toInt(), 0);

  // The wizard's document took it in: the wizard may still change it, nobody else.
  db.exec(QString("INSERT INTO FATTURE_RAPPORTINI_RT (FATTURA,RAPPORTINO) VALUES (3,%1)").arg(id));
  // With the report now linked in FATTURE_RAPPORTINI_RT, opening it for the wizard still lets
  // EditRow start and the save go through, with a second callback to the wizard.
  QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, id), Q_ARG(QObject *, &wizard));
  ASSERT_TRUE(w->EditRow());
  w->Note_Estese->setText("dal wizard");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(column("NOTE_ESTESE", id).toString(), "dal wizard");
  EXPECT_EQ(wizard.refreshList, 2);

  Caller altro;
  // Any other opener meets the lock: EditRow returns false and two boxes are shown, the first
  // titled Blocco Fatturazione.
  QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, id), Q_ARG(QObject *, &altro));
  boxes.allowAny();
  EXPECT_FALSE(w->EditRow());
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.shown()[0].title, "Blocco Fatturazione");
}

TEST_F(IngressiTest, AReportFromAStopwatchClosesItInTheSameWrite) {
  // The factory returns this very instance, so the report window reaches the test's list and
  // detail when it closes a stopwatch.
  auto *cronometri = new Cronometri;
  WindowRegistry::instance().registerWindow("Cronometri", [cronometri] { return cronometri; });
  WindowRegistry::instance().create("Cronometri");
  // Each call inserts a stopped stopwatch of bianchi for alfa and the hourly item, 01:10 long, and
  // returns its id.
  const auto stopwatch = [&] {
    return insert(QString("INSERT INTO CRONOMETRI (OPERATORE,CLIENTE,PRESTAZIONE,STATO,TEMPO_IMPIEGATO) "
                          "VALUES (%1,%2,%3,'Stop','01:10:00')")
                      .arg(bianchi)
                      .arg(alfa)
                      .arg(oraria));
  };
  const qint32 primo = stopwatch();
  auto *w = rapportini();

  // A write that fails leaves both the report and the stopwatch as they were.
  db.refuseWrites("UPDATE", "CRONOMETRI", "bloccato");
  // Only the stopwatch UPDATE is refused, yet no report row is left either: the report insert and
  // the stopwatch close are expected to succeed or fail as one write. The report is prefilled from
  // the stopwatch with client, item, time and billing amount.
  QMetaObject::invokeMethod(w, "NewFromCronometro", Q_ARG(int, primo));
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Clienti_Id->GetValue(), alfa);
  EXPECT_EQ(w->Rapportini_Voci_Id->GetValue(), oraria);
  EXPECT_EQ(w->Tempo_Impiegato->time(), QTime(1, 10));
  EXPECT_EQ(w->Importo_Fatturazione->text(), "70,2");
  // Answers the single box the refused statement raises.
  boxes.answer(Ui::Answer::Ok);  // the failed statement
  click("Salva");
  EXPECT_EQ(boxes.count(), 1);
  boxes.clear();
  // Main::ErrOnSave is set and the window stays open and editable, so the same report can be saved
  // again once writes are allowed.
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(count("RAPPORTINI"), 0);
  EXPECT_EQ(count("CRONOMETRI", "STATO='Stop'"), 1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->Note_Estese->isReadOnly());

  db.allowWrites();
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", "IMPORTO_FATTURAZIONE=70.2 AND TEMPO_IMPIEGATO='01:10:00'"), 1);
  // The second save closes the stopwatch row, updates that row in the stopwatch list and hides its
  // detail.
  EXPECT_EQ(count("CRONOMETRI", QString("ID=%1 AND STATO='Chiuso'").arg(primo)), 1);
  EXPECT_EQ(cronometri->list->ListItem(1).Text(), "Chiuso");
  EXPECT_TRUE(cronometri->dettaglio->isHidden());
  EXPECT_FALSE(w->isVisible());

  // Begun from a stopwatch and cancelled: a later report leaves that stopwatch alone.
  const qint32 secondo = stopwatch();
  // Begun from the second stopwatch, then cancelled: the cancel must drop the link to it, so the
  // report saved after ExtNew leaves it Stop.
  QMetaObject::invokeMethod(w, "NewFromCronometro", Q_ARG(int, secondo));
  click("Annulla");
  Caller agenda;
  QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QObject *, &agenda), Q_ARG(QDateTime, oggi()),
                            Q_ARG(int, alfa), Q_ARG(QDateTime, ora(0, 0)));
  completeAndSave(w);
  EXPECT_EQ(count("RAPPORTINI"), 2);
  EXPECT_EQ(count("CRONOMETRI", QString("ID=%1 AND STATO='Stop'").arg(secondo)), 1);
}

TEST_F(IngressiTest, TheDeadlineGridWaitsWhileAReportIsOpenForTheDeadlinePopUp) {
  // A bare widget named Analisi_Scadenze holding a table named DG is enough for the report window
  // to find the deadline grid by name.
  auto *analisi = new QWidget;
  analisi->setObjectName("Analisi_Scadenze");
  auto *dg = new QTableWidget(analisi);
  dg->setObjectName("DG");
  WindowRegistry::instance().registerWindow("Analisi_Scadenze", [analisi] { return analisi; });
  WindowRegistry::instance().create("Analisi_Scadenze");
  QObject popup;

  auto *w = rapportini();
  // The flag is set before each ExtNew; the menu entry at the end is expected to clear it.
  const auto fromPopUp = [&] {
    w->setProperty("OpenFromScadenze", true);
    QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QObject *, &popup), Q_ARG(QDateTime, oggi()),
                              Q_ARG(int, alfa), Q_ARG(QDateTime, ora(0, 0)));
    // While a report opened this way is shown, the grid is disabled.
    EXPECT_FALSE(dg->isEnabled());
  };
  fromPopUp();
  click("Annulla");
  EXPECT_TRUE(dg->isEnabled());

  fromPopUp();
  boxes.answer(Ui::Answer::Ok);
  click("Salva");  // refused: no item
  EXPECT_EQ(boxes.count(), 1);
  // A refused save already gives the grid back, before the report is completed and saved.
  EXPECT_TRUE(dg->isEnabled());
  completeAndSave(w);
  EXPECT_EQ(count("RAPPORTINI"), 1);

  fromPopUp();
  // Unloading the report window gives the grid back too.
  ASSERT_TRUE(WindowRegistry::instance().unload("Rapportini"));
  EXPECT_TRUE(dg->isEnabled());

  // The menu opens the full window, for nobody.
  as(bianchi);
  // The menu entry opens the full layout even right after a pop-up ExtNew: the flag is cleared and
  // the list and search box are shown again.
  main->menuItem("InserimentoRapportino")->trigger();
  w = qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));
  ASSERT_TRUE(w);
  fromPopUp();
  main->menuItem("InserimentoRapportino")->trigger();
  EXPECT_FALSE(w->property("OpenFromScadenze").toBool());
  EXPECT_FALSE(w->isShortMode());
  EXPECT_FALSE(w->CList1->isHidden());
  EXPECT_FALSE(w->SearchBox->isHidden());
}

}  // namespace
