/*
 * Exercises the periodic alert check, Polling1_Timer, which tells the current operator about new
 * mail, about activities and phone calls assigned by others, and about reminders whose alarm
 * minute has come. The fixture stops the clock at 9:00 on a fixed day, sets the operator, installs
 * the alert handlers, registers the windows the boxes can open, and shows the frame so that
 * reminders are loaded. Each test then writes rows, calls the tick by hand, and reads the boxes
 * and the flags left in the tables. Writes through anotherDesk play the part of other desks. On a
 * server the tests also wait for the change announcement, and read the server's activity view to
 * see which ticks send queries.
 */
#include <sqlite3.h>

#include <QThread>
#include <functional>

#include "alerts/alerts.h"
#include "dal/clock.h"
#include "startup_fixture.h"
#include "ui/runstate.h"

namespace {

const QDate kToday(2024, 3, 10);
// Employee ids of the operator at this desk and of a colleague; the SQL in the cases below uses
// the same numbers as literals.
constexpr qint32 kOperatore = 7;
constexpr qint32 kCollega = 8;

// Runs a step while the box is shown, then records and answers like RecordingBoxes.
class BoxWithStep : public Ui::MessageBoxService {
 public:
  // Installs itself as the box service and puts the previous one back in its destructor. It must
  // therefore be destroyed before any later box is expected on the recorder.
  explicit BoxWithStep(std::function<void()> step) : step_(std::move(step)) {
    previous_ = Ui::setMessageBoxService(this);
  }
  ~BoxWithStep() override { Ui::setMessageBoxService(previous_); }
  Ui::Answer show(const Ui::MessageBoxRequest &request) override {
    titles << request.title;
    // exchange clears step_ before calling it, so a box shown from inside the step does not run
    // the step again.
    if (step_) std::exchange(step_, nullptr)();
    // Every box is answered No, so no window is opened from it.
    return Ui::Answer::No;
  }
  bool input(const QString &, const QString &, QString &) override { return false; }
  QStringList titles;

 private:
  std::function<void()> step_;
  Ui::MessageBoxService *previous_;
};

class AlertsTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    setNow(QTime(9, 0));
    OperatoreCorrente().setItem("Employee_Id", kOperatore);
    installAlertHandlers();
    for (const char *window : {"Posta_Ricevuta", "Attivita", "Attivita_call_center", "Agenda"})
      WindowRegistry::instance().registerWindow(window, [] { return new ListWindow; });
    Main::instance()->show();  // loads the reminders
  }
  void TearDown() override {
    // The base teardown runs first and the alert handlers are cleared after it.
    StartupTest::TearDown();
    Main::setAlertHandlers({}, {});
  }
  void setNow(QTime t, QDate d = kToday) {
    // The lambda captures the values, so the clock stays at that instant until the next setNow.
    Clock::setOverride([d, t] { return QDateTime(d, t); });
  }
  void addMessage(qint32 recipient) {
    db.exec("INSERT INTO NEWS (OGGETTO) VALUES ('x')");
    // SHOWALERT -1 reads as true in the WHERE SHOWALERT counts below. The row is tied to the
    // newest NEWS id.
    db.exec(
        QString("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,SHOWALERT) VALUES ((SELECT MAX(NEWS_ID) "
                "FROM NEWS),%1,-1)")
            .arg(recipient));
  }
  // Assigned to the operator unless told otherwise. The id returned is the largest ACTIVITY_ID, so
  // nothing else may insert between the two statements.
  qint32 addActivity(const QString &tipo, qint32 creator, qint32 assignee = kOperatore) {
    db.exec(QString("INSERT INTO ACTIVITY (TIPO,CREATA_DA,EMPLOYEE_ID,SHOWALERT) VALUES ('%1',%2,%3,-1)")
                .arg(tipo)
                .arg(creator)
                .arg(assignee));
    return db.scalar("SELECT MAX(ACTIVITY_ID) FROM ACTIVITY").toInt();
  }
  // SHOWALERT 0 keeps the reminder out of the assignment check, and TEMPO_ANTICIPO is the lead in
  // minutes. For example, 10:30 with 15 gives an alarm at 10:15, as the test below checks.
  qint32 addReminder(const char *ora, int anticipo, QDate day = kToday) {
    db.exec(
        QString("INSERT INTO ACTIVITY (TIPO,CREATA_DA,EMPLOYEE_ID,SHOWALERT,DATA_PIANIFICATA,ORA_PIANIFICATA,"
                "AVVISO,TEMPO_ANTICIPO) VALUES ('Appuntamento',%1,%1,0,'%2','%3',-1,%4)")
            .arg(kOperatore)
            .arg(day.toString(Qt::ISODate), ora)
            .arg(anticipo));
    return db.scalar("SELECT MAX(ACTIVITY_ID) FROM ACTIVITY").toInt();
  }
  int flagged(const QString &sql) { return db.scalar(sql).toInt(); }
  // Another desk's writes to a table; on a server, once their announcement has reached this desk
  // (moments after the other's commit).
  void otherDeskWrites(const QString &table, const QStringList &statements) {
    // The mark is read before writing. The loop then waits up to about five seconds, one
    // millisecond at a time, for it to change. A null mark skips the wait.
    const auto before = db.db().changeMark(table);
    // exec returns false on success, so any error fails the test with the statement that caused
    // it.
    for (const QString &sql : statements) ASSERT_FALSE(db.anotherDesk().exec(sql)) << sql.toStdString();
    for (int i = 0; before && i < 5000 && db.db().changeMark(table) == before; ++i) QThread::msleep(1);
  }
  // The server's record of the last statement this desk sent it.
  QString lastStatementSent() {
    // The server process id is fetched once through this desk's own connection and cached in pid_.
    // Fetching it is itself a statement, which is why the quiet-ticks test calls this once before
    // the ticks it measures.
    const int pid = pid_ ? pid_ : (pid_ = db.scalar("SELECT pg_backend_pid()").toInt());
    // Read over the other connection so that the lookup does not itself become this desk's last
    // statement.
    DAL::Recordset rs = db.anotherDesk().queryNative(
        QString("SELECT query_start::text || ' ' || query FROM pg_stat_activity WHERE pid = %1").arg(pid));
    // query_start is prefixed so that the same query sent again later still reads as a different
    // record.
    return rs.Eof() ? QString() : rs.Fields(0).toString();
  }
  int pid_ = 0;
  bool shown(const char *window) {
    QWidget *w = WindowRegistry::instance().existing(window);
    return w && w->isVisible();
  }
};

TEST_F(AlertsTest, MessagesGiveOneBoxAndLoseTheirFlag) {
  addMessage(kOperatore);
  addMessage(kOperatore);
  addMessage(kCollega);
  // A top-level window open before the tick, to check that opening Posta_Ricevuta hides it.
  WindowRegistry::instance().registerWindow(
      "HelpDialog", [] { return new ListWindow; }, WindowRegistry::Kind::TopLevel);
  QWidget *picker = WindowRegistry::instance().show("HelpDialog");
  ASSERT_TRUE(picker && picker->isVisible());

  boxes.answer(Ui::Answer::Yes);
  // Two unread messages for the operator give a single box; the colleague's message stays flagged.
  Polling1_Timer();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Nuovo Messaggio Di Posta");
  EXPECT_EQ(boxes.last().text,
            "Sono stati rilevati nuovi messaggi di posta per lei, desidera leggerne il contenuto?");
  EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
  EXPECT_EQ(boxes.last().icon, Ui::Icon::None);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_TRUE(shown("Posta_Ricevuta"));
  EXPECT_EQ(flagged(QString("SELECT COUNT(*) FROM NEWS_EMPLOYEE_RT WHERE SHOWALERT AND EMPLOYEE_ID=%1")
                        .arg(kOperatore)),
            0);
  EXPECT_EQ(
      flagged(
          QString("SELECT COUNT(*) FROM NEWS_EMPLOYEE_RT WHERE SHOWALERT AND EMPLOYEE_ID=%1").arg(kCollega)),
      1);
  // The flags are cleared, so a second tick finds nothing.
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 1);
}

TEST_F(AlertsTest, AssignmentsByOthersOnly) {
  // An activity the operator created for themselves is never announced.
  const qint32 propria = addActivity("Telefonata", kOperatore);
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 0);

  const qint32 telefonata = addActivity("Telefonata", kCollega);
  const qint32 attivita = addActivity("Appuntamento", kCollega);
  const qint32 altrui = addActivity("Appuntamento", kOperatore, kCollega);
  boxes.answer(Ui::Answer::Yes);  // activities
  boxes.answer(Ui::Answer::No);   // phone calls
  Polling1_Timer();
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.shown()[0].title, QString::fromUtf8("Nuova Attività"));
  EXPECT_EQ(
      boxes.shown()[0].text,
      QString::fromUtf8("Sono state rilevate nuove attività per lei, desidera aprire la finestra attività?"));
  EXPECT_EQ(boxes.shown()[1].title, "Nuova Telefonata");
  EXPECT_EQ(boxes.shown()[1].text,
            "Sono state rilevate nuove telefonate per lei, aprire la finestra telefonate?");
  EXPECT_TRUE(shown("Attivita"));
  EXPECT_FALSE(shown("Attivita_call_center"));
  const auto flag = [&](qint32 id) {
    return db.scalar(QString("SELECT SHOWALERT FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(id)).toBool();
  };
  EXPECT_FALSE(flag(telefonata));
  EXPECT_FALSE(flag(attivita));
  EXPECT_TRUE(flag(altrui));   // someone else's
  EXPECT_TRUE(flag(propria));  // never announced, so left as it is
}

// What another desk writes reaches this desk's next check, on the file as on a server, where the
// checks that found nothing ask again only once the server has announced a write.
TEST_F(AlertsTest, AnotherDesksWritesReachTheNextCheck) {
  // Where a case writes a "before" row first, the check reads that table once with nothing to
  // tell. This shows that a later update, or the row that completes a message, still reaches the
  // next tick. The table named is the one whose change mark is awaited.
  const struct {
    const char *what;
    const char *table;
    QStringList before;  // written first, announcing nothing to the operator
    QStringList write;
    const char *title;
  } cases[] = {
      {"an activity assigned", "ACTIVITY", {},
       {"INSERT INTO ACTIVITY (TIPO,CREATA_DA,EMPLOYEE_ID,SHOWALERT) VALUES ('Appuntamento',8,7,-1)"},
       "Nuova Attività"},
      {"a phone call assigned", "ACTIVITY", {},
       {"INSERT INTO ACTIVITY (TIPO,CREATA_DA,EMPLOYEE_ID,SHOWALERT) VALUES ('Telefonata',8,7,-1)"},
       "Nuova Telefonata"},
      {"a colleague's activity handed over", "ACTIVITY",
       {"INSERT INTO ACTIVITY (TIPO,CREATA_DA,EMPLOYEE_ID,SHOWALERT) VALUES ('Riunione',8,8,-1)"},
       {"UPDATE ACTIVITY SET EMPLOYEE_ID=7 WHERE TIPO='Riunione'"}, "Nuova Attività"},
      {"a message", "NEWS_EMPLOYEE_RT", {"INSERT INTO NEWS (NEWS_ID,OGGETTO) VALUES (900,'x')"},
       {"INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,SHOWALERT) VALUES (900,7,-1)"},
       "Nuovo Messaggio Di Posta"},
      {"a message whose flag came first", "NEWS",
       {"INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,SHOWALERT) VALUES (901,7,-1)"},
       {"INSERT INTO NEWS (NEWS_ID,OGGETTO) VALUES (901,'x')"}, "Nuovo Messaggio Di Posta"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Ticking after the preparatory write records the quiet state, so the following write is what
    // must wake the check.
    if (!c.before.isEmpty()) otherDeskWrites(c.table, c.before);
    Polling1_Timer();
    ASSERT_EQ(boxes.count(), 0);
    otherDeskWrites(c.table, c.write);
    boxes.answer(Ui::Answer::No);
    Polling1_Timer();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QString::fromUtf8(c.title));
    // Answering No still clears the flags, as the box test below shows, so earlier cases do not
    // ring again.
    boxes.clear();
  }
}

// Another operator at the desk is asked for, whatever the checks found for the one before.
TEST_F(AlertsTest, AnotherOperatorIsAskedForAtOnce) {
  // Created by the operator for the colleague, so it means nothing to the operator, and the check
  // may then stay quiet.
  addActivity("Appuntamento", kOperatore, kCollega);
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 0);
  // Changing the operator makes the next tick ask again, with no table written in between.
  OperatoreCorrente().setItem("Employee_Id", kCollega);
  boxes.answer(Ui::Answer::No);
  Polling1_Timer();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, QString::fromUtf8("Nuova Attività"));
}

// The checks run every few seconds on every desk: on a server, once they have found nothing,
// they send nothing until one of the tables they read is written.
TEST_F(AlertsTest, OnAServerQuietTicksSendNothing) {
  if (TestDb::engine() != DAL::Engine::Postgres) GTEST_SKIP() << "sul file ogni controllo interroga";
  lastStatementSent();  // the desk's own process on the server, asked before the checks
  Polling1_Timer();
  const QString asked = lastStatementSent();
  ASSERT_FALSE(asked.isEmpty());
  // Three quiet ticks leave the server's last statement unchanged. Thanks to the timestamp prefix,
  // even the same query sent again would show as a change.
  for (int i = 0; i < 3; ++i) Polling1_Timer();
  EXPECT_EQ(lastStatementSent().toStdString(), asked.toStdString());
  // A write elsewhere in the office is no news for them.
  ASSERT_FALSE(db.anotherDesk().exec("INSERT INTO CLIENTI (RAGIONE_SOCIALE) VALUES ('Rossi')"));
  Polling1_Timer();
  EXPECT_EQ(lastStatementSent().toStdString(), asked.toStdString());
  // One the activity checks read makes them, and only them, ask once.
  otherDeskWrites("ACTIVITY", {"UPDATE ACTIVITY SET SHOWALERT=0 WHERE ACTIVITY_ID=0"});
  Polling1_Timer();
  const QString again = lastStatementSent();
  EXPECT_NE(again, asked);
  EXPECT_TRUE(again.contains("activity", Qt::CaseInsensitive)) << again.toStdString();
  Polling1_Timer();
  // After asking once it is quiet again until the next write.
  EXPECT_EQ(lastStatementSent().toStdString(), again.toStdString());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AlertsTest, OnTheFileEveryTickAsks) {
  if (TestDb::engine() != DAL::Engine::SQLite) GTEST_SKIP() << "sul server si interroga solo dopo un avviso";
  int statements = 0;
  // With SQLITE_TRACE_STMT the callback runs as each statement starts, counting every statement on
  // this connection.
  sqlite3_trace_v2(
      db.db().handle(), SQLITE_TRACE_STMT,
      [](unsigned, void *count, void *, void *) {
        ++*static_cast<int *>(count);
        return 0;
      },
      &statements);
  Polling1_Timer();
  const int each = statements;
  // Every tick sends the same number of statements, and at least three of them.
  EXPECT_GE(each, 3);
  Polling1_Timer();
  Polling1_Timer();
  // Tracing is removed before the counter goes out of scope.
  sqlite3_trace_v2(db.db().handle(), 0, nullptr, nullptr);
  EXPECT_EQ(statements, 3 * each);
}

// A desk cut off by the server hears nothing of what is written meanwhile: once it has
// reconnected, its checks ask again.
TEST_F(AlertsTest, AfterAReconnectTheChecksAskAgain) {
  if (TestDb::engine() != DAL::Engine::Postgres) GTEST_SKIP() << "il file non si disconnette";
  Polling1_Timer();
  const auto mark = db.db().changeMark("ACTIVITY");
  // Non-null after a tick on the server, which the wait below relies on.
  ASSERT_TRUE(mark);
  const int pid = db.scalar("SELECT pg_backend_pid()").toInt();
  // Ends this desk's server process from the other connection, cutting this desk off.
  db.anotherDesk().queryNative(QString("SELECT pg_terminate_backend(%1)").arg(pid));
  ASSERT_FALSE(db.anotherDesk().exec(
      "INSERT INTO ACTIVITY (TIPO,CREATA_DA,EMPLOYEE_ID,SHOWALERT) VALUES ('Appuntamento',8,7,-1)"));
  // Waits until the mark turns null, which is how the lost connection shows here. The insert above
  // was made while nothing could reach this desk.
  for (int i = 0; i < 5000 && db.db().changeMark("ACTIVITY"); ++i) QThread::msleep(1);
  boxes.answer(Ui::Answer::No);
  // The tick must reconnect and ask again to find the new activity.
  Polling1_Timer();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, QString::fromUtf8("Nuova Attività"));
}

TEST_F(AlertsTest, NoTickDuringABoxAndLateArrivalsComeNextTick) {
  addMessage(kOperatore);
  int nested = 0;
  {
    // The step runs inside the first box: it adds a second message and ticks. Since the box ends
    // with one title, that nested tick showed nothing.
    BoxWithStep box([&] {
      addMessage(kOperatore);  // arrives while the box waits
      Polling1_Timer();        // a tick meanwhile does nothing
      nested = 1;
    });
    Polling1_Timer();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(box.titles, QStringList({"Nuovo Messaggio Di Posta"}));
  }
  // The message added while the box waited is still flagged: clearing after the first box did not
  // cover it.
  EXPECT_EQ(flagged("SELECT COUNT(*) FROM NEWS_EMPLOYEE_RT WHERE SHOWALERT"), 1);
  boxes.answer(Ui::Answer::No);
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_EQ(flagged("SELECT COUNT(*) FROM NEWS_EMPLOYEE_RT WHERE SHOWALERT"), 0);

  // Nor while a forced password change is pending.
  addMessage(kOperatore);
  // While ForzaAccesso is set, a tick shows nothing even with a message waiting.
  Main::ForzaAccesso = true;
  Polling1_Timer();
  Main::ForzaAccesso = false;
  EXPECT_EQ(boxes.count(), 1);
}

TEST_F(AlertsTest, ReminderFiresAtItsAlarmMinuteInOneBox) {
  const qint32 a = addReminder("10:30:00", 15);
  const qint32 b = addReminder("10:15:00", 0);
  const qint32 later = addReminder("11:00:00", 0);
  // Loaded in id order, which here is also the order of insertion.
  CaricaPromemoria();
  ASSERT_EQ(Promemoria().Keys(),
            QStringList({QString::number(a), QString::number(b), QString::number(later)}));
  // The stored value is the alarm time: 10:30 less 15 minutes is 10:15.
  EXPECT_EQ(Promemoria().Item(QString::number(a)).toDateTime(), QDateTime(kToday, QTime(10, 15)));

  // One second before the alarm minute nothing rings and all three reminders stay listed.
  setNow(QTime(10, 14, 59));
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(Promemoria().Count(), 3);

  // At 10:15, a (alarm 10:15) and b (10:15 with no lead) ring together in one box.
  setNow(QTime(10, 15));
  boxes.answer(Ui::Answer::Yes);
  Polling1_Timer();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, QString::fromUtf8("Nuova Attività"));
  EXPECT_EQ(
      boxes.last().text,
      QString::fromUtf8("Sono stati rilevati dei promemoria sulle attività,si desidera aprire l'agenda?"));
  EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
  EXPECT_TRUE(shown("Agenda"));
  const auto avviso = [&](qint32 id) {
    return db.scalar(QString("SELECT AVVISO FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(id)).toBool();
  };
  // Rung reminders lose AVVISO and leave the list; the 11:00 one keeps both.
  EXPECT_FALSE(avviso(a));
  EXPECT_FALSE(avviso(b));
  EXPECT_TRUE(avviso(later));
  EXPECT_EQ(Promemoria().Keys(), QStringList({QString::number(later)}));
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 1);
}

TEST_F(AlertsTest, RemindersFollowTheDay) {
  const QDate tomorrow = kToday.addDays(1);
  const qint32 domani = addReminder("09:00:00", 0, tomorrow);
  const qint32 ieri = addReminder("08:00:00", 0);  // today's, still pending tomorrow
  addReminder("00:05:00", 10, tomorrow);           // its alarm falls before tomorrow's midnight
  setNow(QTime(23, 0));
  CaricaPromemoria();
  // Only reminders planned for today are loaded. That leaves out tomorrow's 00:05 one, though its
  // alarm, 10 minutes earlier, falls at 23:55 today.
  EXPECT_EQ(Promemoria().Keys(), QStringList({QString::number(ieri)}));
  boxes.answer(Ui::Answer::No);
  Polling1_Timer();  // the 08:00 reminder is late: it rings now
  EXPECT_EQ(boxes.count(), 1);

  // At midnight the tick reloads for the new day. The 00:05 reminder's alarm has already passed,
  // so it rings in this tick and only the 09:00 one remains.
  setNow(QTime(0, 0), tomorrow);
  boxes.answer(Ui::Answer::No);
  Polling1_Timer();  // the new day's list: the 00:05 one, 10 minutes early, rings at once
  EXPECT_EQ(boxes.count(), 2);
  EXPECT_EQ(Promemoria().Keys(), QStringList({QString::number(domani)}));
  setNow(QTime(8, 59), tomorrow);
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 2);
  setNow(QTime(9, 0), tomorrow);
  boxes.answer(Ui::Answer::No);
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 3);
  EXPECT_EQ(Promemoria().Count(), 0);
}

// A reminder another desk writes for the operator, or moves to another time, rings at its minute
// here, though this desk read its reminders before.
TEST_F(AlertsTest, RemindersWrittenOrMovedByAnotherDeskRingAtTheirMinute) {
  const QString testo =
      QString::fromUtf8("Sono stati rilevati dei promemoria sulle attività,si desidera aprire l'agenda?");
  const qint32 spostata = addReminder("10:00:00", 0);
  CaricaPromemoria();
  ASSERT_EQ(Promemoria().Keys(), QStringList{QString::number(spostata)});
  const auto avviso = [&](const QString &where) {
    return db.scalar("SELECT COUNT(*) FROM ACTIVITY WHERE AVVISO AND " + where).toInt();
  };

  // Written by a supervisor elsewhere for 09:02, with Promemoria ticked.
  otherDeskWrites("ACTIVITY",
                  {QString("INSERT INTO ACTIVITY (TITOLO,TIPO,CREATA_DA,EMPLOYEE_ID,SHOWALERT,DATA_PIANIFICATA,"
                           "ORA_PIANIFICATA,AVVISO,TEMPO_ANTICIPO) VALUES ('Altrui','Appuntamento',%1,%2,0,'%3',"
                           "'09:02:00',-1,0)")
                       .arg(kCollega)
                       .arg(kOperatore)
                       .arg(kToday.toString(Qt::ISODate))});
  // The reminder was written after CaricaPromemoria ran, and half a minute before its minute it is
  // still silent.
  setNow(QTime(9, 1, 30));
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 0);
  setNow(QTime(9, 2));
  boxes.answer(Ui::Answer::No);
  // At 9:02 it rings, so the tick picked up the other desk's write.
  Polling1_Timer();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, testo);
  boxes.clear();
  EXPECT_EQ(avviso("TITOLO='Altrui'"), 0);

  // The 10:00 one moved to 11:00 elsewhere: silent at 10:00, rings at 11:00.
  otherDeskWrites("ACTIVITY",
                  {QString("UPDATE ACTIVITY SET ORA_PIANIFICATA='11:00:00' WHERE ACTIVITY_ID=%1").arg(spostata)});
  // At the old time the moved reminder is silent, and its AVVISO is still set.
  setNow(QTime(10, 0));
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(avviso(QString("ACTIVITY_ID=%1").arg(spostata)), 1);
  setNow(QTime(11, 0));
  boxes.answer(Ui::Answer::No);
  Polling1_Timer();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, testo);
  EXPECT_EQ(avviso(QString("ACTIVITY_ID=%1").arg(spostata)), 0);
  // Once rung it is gone, so another tick adds no box.
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 1);  // once
}

}  // namespace
