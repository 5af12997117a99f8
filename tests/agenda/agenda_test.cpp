// The agenda: the day grid, the week lists and the calendar of one employee, and what a double
// click opens; the day list it opens on a crowded half hour; the week print.

#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "agenda/agenda.h"
#include "agenda/agendastampa.h"
#include "agenda/attivita.h"
#include "agenda/attivitalistapopup.h"
#include "agenda_fixture.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "dal/literals.h"
#include "registries/attesasincronizzazione.h"
#include "registries/esportazione.h"
#include "report/presenter.h"
#include "seam_fakes.h"

namespace {

// The meeting window the agenda opens by name: records the meetings asked for.
class AgendaMeetingStub : public QWidget {
  Q_OBJECT
 public:
  QList<int> asked;
  // Q_INVOKABLE so it can be called by name through Qt's meta-object system, on whatever window
  // the registry makes under the meeting window's name.
  Q_INVOKABLE bool extDetail(int riunioniId) {
    asked << riunioniId;
    return true;
  }
};

class AgendaWindowTest : public AgendaTest {
 protected:
  void SetUp() override {
    AgendaTest::SetUp();
    // The operator's surname and name are set to match the first employee row, Rossi X.
    OperatoreCorrente().setItem("Cognome", "Rossi");
    OperatoreCorrente().setItem("Nome", "X");
    // The cast yields null, and the assert stops the test, if the registry holds another kind of
    // window under that name.
    agenda = qobject_cast<Agenda *>(WindowRegistry::instance().show("Agenda"));
    ASSERT_TRUE(agenda);
  }

  // The calendar moved to that day as the user does: the whole window refreshed.
  void goTo(const QDate &d) { agenda->Mese1->setSelectedDate(d); }

  // Each row of one weekday's list as title@time from its first two columns; day 0 is Monday, so
  // day 2 is the Wednesday of `day`.
  QStringList weekRows(int day) const {
    QStringList rows;
    QTreeWidget *list = agenda->GiornoSettimana[day];
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      rows << list->topLevelItem(i)->text(0) + "@" + list->topLevelItem(i)->text(1);
    return rows;
  }
  QStringList listTitles(CList *list) const {
    QStringList t;
    for (const CListItem &item : list->Items()) t << item.Text();
    return t;
  }

  Agenda *agenda = nullptr;
  // Its week runs from Monday 22 to Sunday 28 April, as the captions test checks.
  const QDate day{2024, 4, 24};  // a Wednesday
};

TEST_F(AgendaWindowTest, SlotsAndHiddenBox) {
  // Boxes are half hours from 8:00, and the cases fit (minutes since 8:00) / 30: 14:30 gives 390 /
  // 30 = 13 and 20:29 gives 749 / 30 = 24. From 20:30 on, or before 8:00, the box is 25.
  for (const auto &[ora, box] : std::initializer_list<std::pair<const char *, int>>{{"8:00", 0},
                                                                                    {"8:29", 0},
                                                                                    {"8:30", 1},
                                                                                    {"14:30", 13},
                                                                                    {"20:00", 24},
                                                                                    {"20:29", 24},
                                                                                    {"20:30", 25},
                                                                                    {"21:15", 25},
                                                                                    {"7:45", 25},
                                                                                    {"0:00", 25}}) {
    SCOPED_TRACE(ora);
    QTime t;
    ASSERT_TRUE(DAL::parseTime(ora, t));
    EXPECT_EQ(Agenda::GetSlot(t), box);
  }
  EXPECT_EQ(Agenda::GetSlot(QTime()), Agenda::kHidden);  // a phone call has no time

  // One activity after the last box and one before the first both go to box 25, which has no hour
  // label and stays hidden; they still reach Wednesday's week list and leave every visible box
  // white.
  activity("Tardi", op, day, "Pianificata", "20:30:00", "1:00");
  activity("Prima", op, day, "Pianificata", "7:45:00", "0:30");
  goTo(day);
  EXPECT_TRUE(agenda->TxtAttivita[25]->isHidden());
  EXPECT_EQ(agenda->lblOra.size(), 25);
  EXPECT_EQ(agenda->lblOra[0]->text(), "8:00");
  EXPECT_EQ(agenda->lblOra[24]->text(), "20:00");
  EXPECT_EQ(agenda->crowdingMap().value(25), 25);  // both counted there
  EXPECT_TRUE(agenda->slotMap().contains(25));
  EXPECT_NE(agenda->slotMap().value(25), 0);
  EXPECT_EQ(weekRows(2).size(), 2);
  EXPECT_TRUE(weekRows(2).contains("Tardi@20:30"));
  EXPECT_TRUE(weekRows(2).contains("Prima@7:45"));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(agenda->boxColor(i), Agenda::kBianco) << i;
}

TEST_F(AgendaWindowTest, DurationAndStateColourTheBoxes) {
  // Each case places one activity at 10:00 (box 4). A half hour tints nothing, 0:45 tints box 4,
  // 1:15 boxes 4 and 5, 1:45 boxes 4 to 6. Eseguita has its own colour; the other states share
  // kAltroStato.
  const struct {
    const char *stato, *durata;
    QList<int> tinted;
    QColor colour;
  } cases[] = {
      {"Pianificata", "1:15", {4, 5}, Agenda::kAltroStato}, {"Eseguita", "1:15", {4, 5}, Agenda::kEseguita},
      {"In Corso", "0:30", {}, Agenda::kAltroStato},        {"Pianificata", "0:45", {4}, Agenda::kAltroStato},
      {"Sospesa", "1:45", {4, 5, 6}, Agenda::kAltroStato},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.stato) + " " + c.durata);
    // Each case starts from an empty table, so only its own activity colours the grid.
    db.exec("DELETE FROM ACTIVITY");
    activity("Bilancio", op, day, c.stato, "10:00:00", c.durata);
    // Moving to the next day and back changes the calendar's selection twice, so the grid is read
    // again with the row just written.
    goTo(day.addDays(1));
    goTo(day);
    EXPECT_EQ(agenda->TxtAttivita[4]->text(), "Bilancio");
    for (int i = 0; i < Agenda::kBoxes; ++i)
      EXPECT_EQ(agenda->boxColor(i), c.tinted.contains(i) ? c.colour : Agenda::kBianco) << i;
  }
  // AdjustDurata gives 0 for a null time and 47 for 23:59.
  EXPECT_EQ(Agenda::AdjustDurata(QTime()), 0);
  EXPECT_EQ(Agenda::AdjustDurata(QTime(23, 59)), 47);
}

TEST_F(AgendaWindowTest, CrowdedBoxOpensTheDayList) {
  // Two of the operator's activities start in box 4 (10:00 and 10:20). A cancelled one at 10:10
  // and another employee's at 10:00 are added; the box shows Secondo and counts as crowded.
  activity("Primo", op, day, "Pianificata", "10:00:00", "0:30");
  activity("Secondo", op, day, "Pianificata", "10:20:00", "0:30");
  activity("Annullato", op, day, "Annullata", "10:10:00", "0:30");
  activity("Di Bianchi", employees[1], day, "Pianificata", "10:00:00", "0:30");
  goTo(day);
  EXPECT_EQ(agenda->TxtAttivita[4]->text(), "Secondo");
  EXPECT_EQ(agenda->boxColor(4), Agenda::kAffollato);
  EXPECT_EQ(agenda->crowdingMap().value(4), 4);

  QMouseEvent dblClick(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
  // The event goes straight to the box widget, so the box's own double-click handling decides what
  // opens.
  QCoreApplication::sendEvent(agenda->TxtAttivita[4], &dblClick);
  auto *lista =
      qobject_cast<Attivita_Lista_PopUp *>(WindowRegistry::instance().existing("Attivita_Lista_PopUp"));
  ASSERT_TRUE(lista);
  EXPECT_TRUE(lista->isVisible());
  EXPECT_EQ(lista->windowTitle(), "Attivita in Giornata");
  QStringList titles = listTitles(lista->CList1);
  titles.sort();
  // By employee the day list shows the cancelled one too.
  EXPECT_EQ(titles, QStringList({"Annullato", "Primo", "Secondo"}));
  // A crowded box opens the list and not the activity window.
  EXPECT_FALSE(WindowRegistry::instance().existing("Attivita") &&
               WindowRegistry::instance().existing("Attivita")->isVisible());
}

TEST_F(AgendaWindowTest, DoubleClickOpensMeetingActivityOrNewActivity) {
  AgendaMeetingStub *meeting = nullptr;
  // The factory keeps a pointer to the stub it makes, so the test can read what the agenda asked
  // of it.
  WindowRegistry::instance().registerWindow(
      "Riunioni_Da_Agenda", [&meeting] { return meeting = new AgendaMeetingStub; },
      WindowRegistry::Kind::TopLevel);
  // A meeting at 9:00 (box 2) tied to meeting 77, a meeting with no RIUNIONI_ID set at 11:00 (box
  // 6), and an ordinary activity at 16:00 (box 16).
  const qint32 riunione = activity("Riunione soci", op, day, "Pianificata", "9:00:00", "1:00", "Riunione");
  db.exec(QString("UPDATE ACTIVITY SET RIUNIONI_ID=77 WHERE ACTIVITY_ID=%1").arg(riunione));
  activity("Riunione senza sala", op, day, "Pianificata", "11:00:00", "0:30", "Riunione");
  activity("Visita", op, day, "Pianificata", "16:00:00", "0:30");
  goTo(day);

  // Only the activity that has a RIUNIONI_ID reaches the meeting window, and it passes that id.
  agenda->TxtAttivita_DblClick(2);
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->asked, QList<int>{77});

  // The window is opened once, so the loop can hold one pointer to it across the double clicks.
  auto *attivita = qobject_cast<Attivita *>(WindowRegistry::instance().open("Attivita"));
  ASSERT_TRUE(attivita);
  for (const auto &[box, titolo] :
       std::initializer_list<std::pair<int, const char *>>{{6, "Riunione senza sala"}, {16, "Visita"}}) {
    SCOPED_TRACE(titolo);
    agenda->TxtAttivita_DblClick(box);
    EXPECT_TRUE(attivita->isVisible());
    EXPECT_EQ(attivita->Titolo->text(), titolo);
    EXPECT_EQ(attivita->opener(), agenda);
    click("Annulla");
  }
  // Neither the meeting without RIUNIONI_ID nor Visita reached the meeting window.
  EXPECT_EQ(meeting->asked.size(), 1);

  // An empty box, and one only covered by an earlier activity, make a new activity at its time.
  activity("Lunga", op, day, "Pianificata", "17:00:00", "2:00");
  // Lunga runs from 17:00 to 19:00, so box 19 (17:30) starts nothing of its own but lies inside
  // Lunga.
  goTo(day.addDays(1));
  goTo(day);
  // Wednesday's week list before the saves, to compare with after them.
  const QStringList weekBefore = weekRows(2);
  for (const auto &[box, ora] :
       std::initializer_list<std::pair<int, const char *>>{{13, "14:30:00"}, {19, "17:30:00"}}) {
    SCOPED_TRACE(ora);
    agenda->TxtAttivita_DblClick(box);
    ASSERT_TRUE(attivita->isVisible());
    EXPECT_TRUE(attivita->isShortMode());
    EXPECT_EQ(attivita->Data_Pianificata->date(), day);
    attivita->Titolo->setText(QString("Nuova %1").arg(box));
    // Only the save at 17:30 overlaps Lunga. It raises one question, answered Yes; the save at
    // 14:30 raises none.
    const bool overlaps = box == 19;
    if (overlaps) boxes.answer(Ui::Answer::Yes);
    click("Salva");
    EXPECT_EQ(boxes.count(), overlaps ? 1 : 0);
    boxes.clear();
    EXPECT_EQ(count("ACTIVITY", QString("TITOLO='Nuova %1' AND DATA_PIANIFICATA='2024-04-24' AND "
                                        "ORA_PIANIFICATA='%2' AND EMPLOYEE_ID=%3")
                                    .arg(box)
                                    .arg(ora)
                                    .arg(op)),
              1);
    // The save refreshed the day grid, not the week.
    EXPECT_EQ(agenda->TxtAttivita[box]->text(), QString("Nuova %1").arg(box));
  }
  EXPECT_EQ(weekRows(2), weekBefore);
}

// The agenda opens an activity (a double click on its half hour, or on its row of the week), the
// user presses "Modifica", types, clicks on the agenda and double-clicks an activity again: the one
// being typed comes forward with its typing, nothing asked or read again; another one is asked for
// first, and "No" keeps the typing, still to save.
TEST_F(AgendaWindowTest, ADoubleClickOnTheActivityBeingTypedBringsItForwardAsTyped) {
  const qint32 undici = activity("Alle undici", op, day, "Pianificata", "11:00:00", "0:30");
  const qint32 sedici = activity("Alle sedici", op, day, "Pianificata", "16:00:00", "0:30");
  goTo(day);
  // 11:00 falls in box 6 and 16:00 in box 16.
  const QMap<qint32, int> box{{undici, 6}, {sedici, 16}};
  QTreeWidget *week = agenda->GiornoSettimana[2];  // Wednesday
  // The user's double click on the activity, where `how` says.
  const auto doubleClick = [&](bool inWeek, qint32 id) {
    // The frame is made the active window before each double click, as it would be for a user's
    // click.
    QApplication::setActiveWindow(main);
    if (!inWeek) return QTest::mouseDClick(agenda->TxtAttivita[box[id]], Qt::LeftButton);
    // A week row is found by the activity id held in its first column's UserRole data. A single
    // click selects it before the double click at the same point.
    for (int i = 0; i < week->topLevelItemCount(); ++i)
      if (week->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id) {
        const QPoint at = week->visualItemRect(week->topLevelItem(i)).center();
        QTest::mouseClick(week->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(week->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return;
      }
    ADD_FAILURE() << "activity " << id << " not in the week";
  };
  // Each kReachedAgain case runs from both the half-hour box and the week row. c.other picks the
  // other activity or the same one, and c.answer is what the question box will answer.
  for (const bool inWeek : {false, true}) {
    for (const ReachedAgain &c : kReachedAgain) {
      SCOPED_TRACE(QString("%1, %2").arg(inWeek ? "the week's row" : "the half hour", c.how).toStdString());
      doubleClick(inWeek, undici);
      auto *w = qobject_cast<Attivita *>(WindowRegistry::instance().existing("Attivita"));
      ASSERT_TRUE(w && w->isVisible());
      ASSERT_EQ(w->activityId(), undici);
      click("Modifica");
      // The record buttons right after Modifica; the same string later shows the typing is still
      // unsaved.
      ASSERT_EQ(recordButtons(), "0011");
      // Puts the cursor at the end of the title before typing.
      clickInText(w->Titolo, -1);
      typeInto(w->Titolo, " XA2");

      QTest::mouseClick(agenda->TxtAttivita[0], Qt::LeftButton);  // the agenda comes forward
      QCoreApplication::processEvents();
      // Checked so the double click below starts from the agenda, with the activity window behind
      // it.
      ASSERT_EQ(WindowRegistry::instance().activeChild(), agenda);
      // An answer is queued only for the other activity; for the same one no question may come.
      if (c.other) boxes.answer(c.answer);
      doubleClick(inWeek, c.other ? sedici : undici);
      QCoreApplication::processEvents();
      expectReplaceAsked(c.other);
      EXPECT_TRUE(w->isVisible());
      // Yes puts the 16:00 activity in place of the typed one, shown read-only, and drops the
      // typing.
      if (c.answer == Ui::Answer::Yes) {
        EXPECT_EQ(w->activityId(), sedici);
        EXPECT_EQ(w->Titolo->text(), "Alle sedici");
        EXPECT_TRUE(w->Titolo->isReadOnly());
        click("Annulla");
        continue;
      }
      EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
      EXPECT_EQ(w->activityId(), undici);
      EXPECT_EQ(w->Titolo->text(), "Alle undici XA2");
      EXPECT_FALSE(w->Titolo->isReadOnly());
      EXPECT_EQ(recordButtons(), "0011");
      // Ctrl+S saves the kept typing without a question, and the new title reaches the table.
      pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_EQ(count("ACTIVITY", QString("ACTIVITY_ID=%1 AND TITOLO='Alle undici XA2'").arg(undici)), 1);
      // The title is put back and the agenda refreshed, so each case starts from the same rows.
      db.exec(QString("UPDATE ACTIVITY SET TITOLO='Alle undici' WHERE ACTIVITY_ID=%1").arg(undici));
      agenda->Agenda_Refresh(true);
    }
  }
}

// An activity being typed, then a double click on an empty box of the agenda: the question comes
// before the new activity; "No" keeps the one being typed as typed, to be saved; "Sì" starts the
// new one at the box's time.
TEST_F(AgendaWindowTest, AnEmptyBoxAsksBeforeANewActivityTakesThePlaceOfTheOneBeingTyped) {
  const qint32 id = activity("Visita", op, day, "Pianificata", "16:00:00", "0:30");
  goTo(day);
  auto *attivita = qobject_cast<Attivita *>(WindowRegistry::instance().open("Attivita"));
  ASSERT_TRUE(attivita);
  // The first pass answers No and saves the typed title Visita bis; the second pass answers Yes.
  for (const Ui::Answer answer : {Ui::Answer::No, Ui::Answer::Yes}) {
    SCOPED_TRACE(answer == Ui::Answer::No ? "No" : "Sì");
    agenda->TxtAttivita_DblClick(16);
    ASSERT_EQ(attivita->activityId(), id);
    click("Modifica");
    clickInText(attivita->Titolo, -1);
    typeInto(attivita->Titolo, " bis");
    // Every shown field as one string, compared after the question to show that No left all of
    // them as typed.
    const std::string typed = fieldsShown(attivita);
    const QString titolo = attivita->Titolo->text();

    boxes.answer(answer);
    agenda->TxtAttivita_DblClick(13);  // 14:30, empty
    expectReplaceAsked(true);
    EXPECT_TRUE(attivita->isVisible());
    // After Yes the window holds a new activity (id 0) at 14:30. The table still reads Visita bis
    // from the first pass, not Visita bis bis, so the second pass's typing was dropped unsaved.
    if (answer == Ui::Answer::Yes) {
      EXPECT_EQ(attivita->activityId(), 0);
      EXPECT_EQ(attivita->Ora_Pianificata->time(), QTime(14, 30));
      EXPECT_EQ(column("TITOLO", id).toString(), "Visita bis");
      click("Annulla");
      continue;
    }
    EXPECT_EQ(attivita->activityId(), id);
    EXPECT_EQ(fieldsShown(attivita), typed);
    EXPECT_EQ(recordButtons(), "0011");
    pressKey(attivita->Titolo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(column("TITOLO", id).toString(), titolo);
  }
  // Yes followed by Annulla saved nothing new; only Visita is in the table.
  EXPECT_EQ(count("ACTIVITY"), 1);
}

// A meeting sharing its half hour with another entry is reached through the day list or the week
// list; both open it as the agenda's box does for a lone meeting, where "Conferma" is.
TEST_F(AgendaWindowTest, MeetingRowsOfTheDayAndWeekListsOpenTheMeeting) {
  AgendaMeetingStub *meeting = nullptr;
  WindowRegistry::instance().registerWindow(
      "Riunioni_Da_Agenda", [&meeting] { return meeting = new AgendaMeetingStub; },
      WindowRegistry::Kind::TopLevel);
  const qint32 riunione = activity("Riunione soci", op, day, "Pianificata", "10:00:00", "1:00", "Riunione");
  db.exec(QString("UPDATE ACTIVITY SET RIUNIONI_ID=77 WHERE ACTIVITY_ID=%1").arg(riunione));
  // The meeting and Visita both start at 10:00, so box 4 is crowded and its double click opens the
  // day list, not the meeting.
  const qint32 visita = activity("Visita", op, day, "Pianificata", "10:00:00", "0:30");
  goTo(day);
  ASSERT_EQ(agenda->boxColor(4), Agenda::kAffollato);
  agenda->TxtAttivita_DblClick(4);
  auto *lista =
      qobject_cast<Attivita_Lista_PopUp *>(WindowRegistry::instance().existing("Attivita_Lista_PopUp"));
  ASSERT_TRUE(lista && lista->isVisible());

  // The selection is set through the activity's id, and DoubleClick acts on the selected row.
  lista->CList1->setSelIndex(lista->CList1->IndexOf(riunione));
  lista->CList1->DoubleClick();
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->asked, QList<int>{77});
  lista->CList1->setSelIndex(lista->CList1->IndexOf(visita));
  lista->CList1->DoubleClick();  // an ordinary row: no meeting
  EXPECT_EQ(meeting->asked, QList<int>{77});

  // The week list: the meeting's row opens the meeting, not the activity window.
  const QStringList rows = weekRows(2);
  // indexOf gives -1 when the meeting's row is missing, and the assert then prints the rows found.
  const int row = static_cast<int>(rows.indexOf("Riunione soci@10:00"));
  ASSERT_GE(row, 0) << rows.join(',').toStdString();
  agenda->GiornoSettimana_DblClick(2, row);
  EXPECT_EQ(meeting->asked, (QList<int>{77, 77}));
  QWidget *attivita = WindowRegistry::instance().existing("Attivita");
  // The week row reached the meeting a second time and left the activity window closed.
  EXPECT_FALSE(attivita && attivita->isVisible());
}

// The day list goes with Esc, and with the agenda that opened it.
TEST_F(AgendaWindowTest, TheDayListClosesWithEscAndWithItsOpener) {
  activity("Primo", op, day, "Pianificata", "10:00:00", "0:30");
  activity("Secondo", op, day, "Pianificata", "10:20:00", "0:30");
  goTo(day);
  agenda->TxtAttivita_DblClick(4);
  // A QPointer, since the list may be deleted once closed; the checks pass whether it is hidden or
  // gone.
  QPointer<QWidget> lista = WindowRegistry::instance().existing("Attivita_Lista_PopUp");
  ASSERT_TRUE(lista && lista->isVisible());
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(lista, &esc);
  // Deferred deletions run now, so a window closed through deleteLater is already gone at the
  // check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(lista && lista->isVisible());

  agenda->TxtAttivita_DblClick(4);
  lista = WindowRegistry::instance().existing("Attivita_Lista_PopUp");
  ASSERT_TRUE(lista && lista->isVisible());
  agenda->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(lista && lista->isVisible());
}

TEST_F(AgendaWindowTest, CaptionsWeekListsAndCancelledActivities) {
  // Around Wednesday: Monday 22, Sunday 28, a cancelled activity on Thursday 25, and one on Monday
  // 29, in the next week.
  activity("Nove e cinque", op, day, "Pianificata", "09:05:00", "0:30");
  activity("Alle nove", op, day.addDays(-2), "Pianificata", "09:00:00", "0:30");
  activity("Domenica", op, day.addDays(4), "Pianificata", "18:00:00", "0:30");
  activity("Cancellata", op, day.addDays(1), "Annullata", "10:00:00", "1:00");
  activity("Settimana dopo", op, day.addDays(5), "Pianificata", "10:00:00", "1:00");
  goTo(day);
  EXPECT_EQ(agenda->Frame1->title(), "Attivita in Data 24/04/2024");
  EXPECT_EQ(agenda->Agenda_Settimanale->title(), "Attivita Della Settimana Dal 22/04/2024 Al 28/04/2024");
  EXPECT_EQ(agenda->DataRiferimento, day);
  EXPECT_EQ(weekRows(0), QStringList{"Alle nove@9:00"});
  EXPECT_EQ(weekRows(2), QStringList{"Nove e cinque@9:05"});
  EXPECT_TRUE(weekRows(3).isEmpty());
  EXPECT_EQ(weekRows(6), QStringList{"Domenica@18:00"});
  // A day is bold when it holds an activity that is not cancelled, the next week's Monday
  // included.
  EXPECT_TRUE(agenda->isBold(day));
  EXPECT_TRUE(agenda->isBold(day.addDays(-2)));
  EXPECT_FALSE(agenda->isBold(day.addDays(1)));  // only the cancelled one
  EXPECT_TRUE(agenda->isBold(day.addDays(5)));

  // A click on Thursday's list shows Thursday in the grid and keeps the week as it was.
  agenda->GiornoSettimana_Click(3);
  // The calendar moves to Thursday. The grid stays empty because Thursday's only activity is
  // cancelled, while the frame caption and the week lists stay as they were.
  EXPECT_EQ(agenda->calendarDate(), day.addDays(1));
  for (int i = 0; i < Agenda::kBoxes; ++i) EXPECT_TRUE(agenda->TxtAttivita[i]->text().isEmpty()) << i;
  EXPECT_EQ(agenda->Frame1->title(), "Attivita in Data 24/04/2024");
  EXPECT_EQ(weekRows(6), QStringList{"Domenica@18:00"});

  // A double click on a week row opens that activity.
  agenda->GiornoSettimana_DblClick(2, 0);
  auto *attivita = qobject_cast<Attivita *>(WindowRegistry::instance().existing("Attivita"));
  ASSERT_TRUE(attivita);
  EXPECT_TRUE(attivita->isVisible());
  EXPECT_EQ(attivita->Titolo->text(), "Nove e cinque");
  agenda->GiornoSettimana_DblClick(2, 5);  // no such row: nothing
}

TEST_F(AgendaWindowTest, EmployeeListAndBoldRangeOfJanuary) {
  // Hidden first, so the toolbar's Agenda button is seen to show it again.
  agenda->hide();
  click("Agenda");
  EXPECT_TRUE(agenda->isVisible());
  EXPECT_EQ(agenda->windowTitle(), "Agenda");
  // The record buttons and Cerca as the agenda leaves them.
  EXPECT_EQ(recordButtons(), "0000");
  EXPECT_FALSE(on("Cerca"));

  // Only Verdi is flagged. The list then holds the operator and Verdi but not Bianchi, each with
  // the employee id as item data.
  db.exec(QString("UPDATE EMPLOYEE SET AGENDA_PUBBLICA=-1 WHERE EMPLOYEE_ID=%1").arg(employees[2]));
  agenda->CaricaTendinaEmployee();
  ASSERT_EQ(agenda->Employee_Id->count(), 2);
  EXPECT_EQ(agenda->Employee_Id->itemText(0), "Rossi X");
  EXPECT_EQ(agenda->Employee_Id->itemData(0).toInt(), op);
  EXPECT_EQ(agenda->Employee_Id->itemText(1), "Verdi X");

  activity("Di Verdi", employees[2], day, "Pianificata", "10:00:00", "1:00");
  goTo(day);
  EXPECT_TRUE(agenda->TxtAttivita[4]->text().isEmpty());
  // Choosing Verdi redraws both the grid and the week list with Verdi's activities.
  agenda->Employee_Id->setCurrentIndex(1);
  EXPECT_EQ(agenda->TxtAttivita[4]->text(), "Di Verdi");
  EXPECT_EQ(weekRows(2), QStringList{"Di Verdi@10:00"});

  // January shows the end of December; bold runs from there to the end of February.
  activity("Fine anno", employees[2], QDate(2024, 12, 30), "Pianificata", "10:00:00", "1:00");
  activity("Febbraio", employees[2], QDate(2025, 2, 28), "Pianificata", "10:00:00", "1:00");
  goTo(QDate(2025, 1, 15));
  // January 2025's calendar starts on Monday 30 December 2024.
  EXPECT_EQ(agenda->firstVisibleDay(), QDate(2024, 12, 30));
  EXPECT_TRUE(agenda->isBold(QDate(2024, 12, 30)));
}

TEST_F(AgendaWindowTest, ExportButtonAsksThenRunsOrSwitchesOff) {
  // The calendar path lies under a plain file named blocco, so no folder can be made there and the
  // export fails.
  FakeSettingsStore settings;
  QFile blocco(db.dir() + "/blocco");
  ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
  blocco.close();
  settings.put(Esportazione::kOrganizzazione, Esportazione::kApplicazione, Esportazione::kValoreCalendario,
               db.dir() + "/blocco/calendario");
  WindowRegistry::instance().registerWindow(
      "Attesa_Sincronizzazione", [] { return new Attesa_Sincronizzazione; }, WindowRegistry::Kind::TopLevel);
  EXPECT_EQ(agenda->Sincronizza->text(), "Esporta agenda");
  EXPECT_EQ(agenda->Stampa->text(), "Stampa Agenda");

  // No shows only the question: no waiting window is made and the button stays enabled.
  boxes.answer(Ui::Answer::No);
  agenda->Sincronizza_Click();
  expectBox("Esportare nel calendario le attività in agenda ?", "Sincronizzazione Agenda", Ui::Icon::None);
  EXPECT_FALSE(WindowRegistry::instance().existing("Attesa_Sincronizzazione"));
  EXPECT_TRUE(agenda->Sincronizza->isEnabled());

  // Yes starts the export. Ok answers the error box that follows, shown with the Critical icon,
  // and the button is left disabled.
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  agenda->Sincronizza_Click();
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.shown()[1].icon, Ui::Icon::Critical);
  EXPECT_FALSE(agenda->Sincronizza->isEnabled());
}

class AgendaDayListTest : public AgendaWindowTest {};

TEST_F(AgendaDayListTest, FiltersAndEveryShowListsAgain) {
  const qint32 sala = insert("INSERT INTO SALE_RIUNIONI (DESCRIZIONE) VALUES ('Sala')");
  const qint32 a = activity("In sala", op, day, "Pianificata", "10:00:00", "1:00");
  const qint32 b = activity("In sala annullata", op, day, "Annullata", "11:00:00", "1:00");
  activity("Telefonata", op, day, "Eseguita", "12:00:00", "0:10", "Telefonata");
  const qint32 c = activity("Sala altro dipendente", employees[1], day, "Pianificata", "12:00:00", "1:00");
  activity("Altro giorno", op, day.addDays(1), "Pianificata", "12:00:00", "1:00");
  // The room is set after insertion because activity() writes no room column.
  db.exec(QString("UPDATE ACTIVITY SET SALE_RIUNIONI_ID=%1 WHERE ACTIVITY_ID IN (%2,%3,%4)")
              .arg(sala)
              .arg(a)
              .arg(b)
              .arg(c));
  auto *lista = qobject_cast<Attivita_Lista_PopUp *>(WindowRegistry::instance().open("Attivita_Lista_PopUp"));
  ASSERT_TRUE(lista);
  // Each case sets the list's properties, with 0 meaning no filter. By employee, the cancelled
  // activity and the phone call appear; with a room set, the cancelled one does not. A day with
  // nothing shows the single row Nessun Record Trovato.
  const struct {
    const char *label;
    int employee, room;
    QDate data;
    QStringList titles;
  } cases[] = {
      {"employee", op, 0, day, {"In sala", "In sala annullata", "Telefonata"}},
      {"room", 0, sala, day, {"In sala", "Sala altro dipendente"}},
      {"both", op, sala, day, {"In sala"}},
      {"anyone", 0, 0, day, {"In sala", "In sala annullata", "Sala altro dipendente", "Telefonata"}},
      {"another day, window still open", op, 0, day.addDays(1), {"Altro giorno"}},
      {"empty day", op, 0, day.addDays(2), {"Nessun Record Trovato"}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.label);
    lista->setProperty("Data", k.data);
    lista->setProperty("Employee_Id", k.employee);
    lista->setProperty("Sale_Riunioni_Id", k.room);
    // Showing the already open list lists again with the new properties.
    WindowRegistry::instance().show("Attivita_Lista_PopUp");
    QStringList titles = listTitles(lista->CList1);
    titles.sort();
    EXPECT_EQ(titles, k.titles);
  }
  // Row 1 is selected so DoubleClick has a row to act on.
  lista->CList1->setSelIndex(1);
  lista->CList1->DoubleClick();  // no record operations: nothing happens
  EXPECT_EQ(boxes.count(), 0);
}

class AgendaStampaTest : public AgendaWindowTest {
 protected:
  // Records each widget print with whether it was printed; acceptPrinterDialog sets the printer
  // dialog's answer.
  Report::RecordingPreviewService printer;
};

TEST_F(AgendaStampaTest, StampaPrintsTheWeekOnce) {
  const QDate monday(2024, 10, 14);
  // Nine Wednesday activities on the hour from 8:00 to 16:00, a cancelled one on Friday, and one
  // on the following Monday, outside the printed week.
  for (int i = 0; i < 9; ++i)
    activity(QString("Impegno %1").arg(i), op, monday.addDays(2), "Pianificata",
             QString("%1:00:00").arg(8 + i), "1:00");
  activity("Annullata", op, monday.addDays(4), "Annullata", "9:30:00", "1:00");
  activity("Altra settimana", op, monday.addDays(7), "Pianificata", "9:30:00", "1:00");
  // The calendar is on Thursday, yet the print starts from the week's Monday.
  goTo(monday.addDays(3));
  agenda->Stampa_Click();

  auto *stampa = qobject_cast<Agenda_Stampa *>(WindowRegistry::instance().existing("Agenda_Stampa"));
  ASSERT_TRUE(stampa);
  // Events are processed so the print started by the click has run.
  QCoreApplication::processEvents();
  ASSERT_EQ(printer.widgetPrints.size(), 1);
  EXPECT_TRUE(printer.widgetPrints[0].printed);
  EXPECT_EQ(printer.widgetPrints[0].objectName, "Agenda_Stampa");
  EXPECT_EQ(stampa->windowTitle(), "Stampa Agenda settimanale");
  EXPECT_EQ(stampa->Data, monday);
  EXPECT_EQ(stampa->Employee_Id, op);
  EXPECT_EQ(stampa->Intestazione->text(), "Attivita per Rossi X\n settimana dal 14/10/2024 a 21/10/2024");
  EXPECT_TRUE(stampa->isVisible());

  // Seven of Wednesday's nine and Friday's cancelled one, besides the template.
  ASSERT_EQ(stampa->lblAttivita.size(), 1 + 7 + 1);
  // Counts Wednesday's labels, skipping the template at index 0; each one sits 3 pixels inside
  // Wednesday's frame.
  int mercoledi = 0;
  for (int i = 1; i < stampa->lblAttivita.size(); ++i) {
    QLabel *l = stampa->lblAttivita[i];
    EXPECT_TRUE(l->isVisible());
    if (l->text().startsWith("Impegno")) {
      ++mercoledi;
      EXPECT_EQ(l->x(), stampa->Riquadro[2]->x() + 3);
      EXPECT_TRUE(l->text().contains(" alle ore: "));
    }
  }
  EXPECT_EQ(mercoledi, 7);
  // The cancelled activity is printed too, as the last label.
  EXPECT_TRUE(stampa->lblAttivita.last()->text().startsWith("Annullata alle ore: 09:30:00"));
  EXPECT_TRUE(stampa->Intestazione_Giorno[2]->text().endsWith(" 16"));
  EXPECT_TRUE(stampa->Intestazione_Giorno[0]->text().endsWith(" 14"));

  // Rebuilt from scratch, not added to; a cancelled printer dialog hides the window.
  stampa->RefreshData();
  // Still 9 labels (template, seven and the cancelled one), not 17.
  EXPECT_EQ(stampa->lblAttivita.size(), 9);
  // With the printer dialog refused, the print is recorded as not printed and the window stays
  // hidden.
  printer.acceptPrinterDialog = false;
  stampa->hide();
  agenda->Stampa_Click();
  QCoreApplication::processEvents();
  ASSERT_EQ(printer.widgetPrints.size(), 2);
  EXPECT_FALSE(printer.widgetPrints[1].printed);
  EXPECT_FALSE(stampa->isVisible());

  // An employee without a row: an empty name, the week all the same.
  stampa->Employee_Id = 999;
  stampa->RefreshData();
  EXPECT_EQ(stampa->Intestazione->text(), "Attivita per  \n settimana dal 14/10/2024 a 21/10/2024");
}

}  // namespace

#include "agenda_test.moc"
