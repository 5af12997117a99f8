/*
 * Tests the agenda's call-center window against the ACTIVITY rows it lists and saves. Each test
 * inserts 'Telefonata' rows through the fixture and opens the window from its menu entry. It then
 * drives the window by clicking buttons by caption, invoking its extDetail slot or choosing filter
 * options. Finally it checks the list, the detail fields, recordButtons() and the rows in the
 * database. Rows must be inserted before open(), which refreshes the list once.
 */
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

#include "agenda/attivitacallcenter.h"
#include "agenda_fixture.h"
#include "controls/clist.h"
#include "controls/help.h"
#include "controls/lookup.h"

namespace {

class CallCenterTest : public AgendaTest {
 protected:
  // The frame loaded the window with itself: the rows made since are listed once it reloads.
  Attivita_call_center *open() {
    auto *w = openFromMenu<Attivita_call_center>("CallCenter", "Attivita_call_center");
    // A null window is returned without a refresh, so the caller's ASSERT_TRUE reports it.
    if (w) w->CList1->Refresh();
    return w;
  }
  qint32 call(const QString &titolo, qint32 employee, qint32 creataDa, const QString &stato) {
    // The first arg() fills %1 and %2 with title and state, the next two fill %3 and %4. The text
    // is pasted into the SQL, so a title must not hold a single quote.
    return insert(QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,CREATA_DA,DATA_PIANIFICATA) "
                          "VALUES ('%1','Telefonata','%2',%3,%4,'2024-03-01')")
                      .arg(titolo, stato)
                      .arg(employee)
                      .arg(creataDa));
  }
  static QStringList listed(CList *list) {
    QStringList titles;
    for (const CListItem &i : list->Items())
      if (i.Id() != 0) titles << i.Text();
    titles.sort();
    return titles;
  }
};

// The open calls of one day are listed in the order they were entered, whoever they were given to.
TEST_F(CallCenterTest, TheCallsOfADayAreListedInTheOrderOfEntry) {
  QList<qint32> entrate;
  // The operator is the author of all five, while the assignees alternate between colleagues and
  // the operator. Comparing ids in list order then shows that entry order alone decides.
  for (qint32 assegnata : {employees[2], op, employees[1], op, employees[2]})
    entrate << call(QString("Chiamata %1").arg(entrate.size()), assegnata, op, "Pianificata");
  Attivita_call_center *w = open();
  ASSERT_TRUE(w);
  QList<qint32> elencate;
  for (const CListItem &i : w->CList1->Items())
    if (i.Id() != 0) elencate << i.Id();
  EXPECT_EQ(elencate, entrate);
}

TEST_F(CallCenterTest, ANewCallIsSavedAsACallOfTodayByTheOperator) {
  Attivita_call_center *w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Call Center");
  click("Nuovo");
  EXPECT_EQ(w->Stato->GetValue(), "In Corso");
  EXPECT_EQ(w->Employee_Id->GetValue(), 0);
  w->Titolo->setText("Richiamare il notaio");
  // The first save has employee 0, so the required-fields box is queued to be answered Ok.
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBox("L'oggetto dell'attività e il dipendente sono campi obbligatori", "Campi Obbligaotri");
  EXPECT_TRUE(Main::ErrOnSave);
  // After the refused save the buttons keep the same pattern they show in editing.
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(count("ACTIVITY"), 0);

  w->Employee_Id->SetValue(employees[1]);
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  const qint32 id = w->activityId();
  EXPECT_EQ(count("ACTIVITY", QString("ACTIVITY_ID=%1 AND TIPO='Telefonata' AND STATO='In Corso' AND "
                                      "DATA_PIANIFICATA='2024-03-11' AND DATA_CREAZIONE='2024-03-11' AND "
                                      "CREATA_DA=%2 AND EMPLOYEE_ID=%3 AND ORA_PIANIFICATA IS NULL")
                                  .arg(id)
                                  .arg(op)
                                  .arg(employees[1])),
            1);
  // Listed (entered by the operator) and shown again after the save.
  EXPECT_EQ(w->CList1->RecordID(), id);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_EQ(recordButtons(), "1100");

  // Saving an existing call moves it to today and makes the saving operator its author.
  const qint32 old = call("Vecchia", op, employees[2], "Sospesa");
  // extDetail is called by name, so it must stay an invokable method taking an int id.
  QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, old));
  EXPECT_EQ(listed(w->CList1), QStringList{"Vecchia"});
  EXPECT_EQ(w->Titolo->text(), "Vecchia");
  click("Modifica");
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  // The call keeps its state 'Sospesa' but gets today's date and the saving operator as author.
  EXPECT_EQ(count("ACTIVITY", QString("ACTIVITY_ID=%1 AND DATA_PIANIFICATA='2024-03-11' AND CREATA_DA=%2 AND "
                                      "STATO='Sospesa' AND TIPO='Telefonata'")
                                  .arg(old)
                                  .arg(op)),
            1);
}

// The desktop opening a call while one is being typed: the same one comes forward as typed, another
// only once the user lets the typing go.
TEST_F(CallCenterTest, ACallBeingTypedIsKeptOrAskedForWhenTheDesktopOpensOne) {
  const qint32 typed = call("Notaio", op, op, "Pianificata");
  const qint32 other = call("Banca", op, op, "Pianificata");
  Attivita_call_center *w = open();
  ASSERT_TRUE(w);
  // Each case states whether another call is requested and which answer is queued for the replace
  // question.
  for (const ReachedAgain &c : kReachedAgain) {
    SCOPED_TRACE(c.how);
    QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, typed));
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    clickInText(w->Titolo, -1);
    typeInto(w->Titolo, " da richiamare");
    // An answer is queued only when another call is asked for, because reopening the same call
    // must not ask.
    if (c.other) boxes.answer(c.answer);
    QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, c.other ? other : typed));
    expectReplaceAsked(c.other);
    if (c.answer == Ui::Answer::Yes) {
      EXPECT_EQ(w->activityId(), other);
      EXPECT_EQ(w->Titolo->text(), "Banca");
      EXPECT_TRUE(w->Titolo->isReadOnly());
      EXPECT_EQ(recordButtons(), "1100");
      EXPECT_EQ(count("ACTIVITY", "TITOLO LIKE '% da richiamare'"), 0);
      // With Yes the typed text is dropped without a save, so there is nothing to restore for this
      // case.
      continue;
    }
    EXPECT_EQ(w->activityId(), typed);
    EXPECT_EQ(w->Titolo->text(), "Notaio da richiamare");
    EXPECT_FALSE(w->Titolo->isReadOnly());
    EXPECT_EQ(recordButtons(), "0011");
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("ACTIVITY", QString("ACTIVITY_ID=%1 AND TITOLO='Notaio da richiamare'").arg(typed)), 1);
    // The saved title is put back so the next case starts from 'Notaio' again.
    db.exec(QString("UPDATE ACTIVITY SET TITOLO='Notaio' WHERE ACTIVITY_ID=%1").arg(typed));
  }
}

TEST_F(CallCenterTest, TheOptionsFilterTheOperatorsCalls) {
  const qint32 collega = employees[1];
  call("Assegnata in corso", op, collega, "In Corso");
  call("Inserita per un collega", collega, op, "Pianificata");
  call("Assegnata eseguita", op, collega, "Eseguita");
  call("Inserita annullata", collega, op, "Annullata");
  call("Di altri", collega, employees[2], "In Corso");
  activity("Non una telefonata", op, QDate(2024, 3, 1));
  Attivita_call_center *w = open();
  // By default only the open calls the operator was given or entered are listed. Other employees'
  // calls and activities that aren't calls never appear.
  EXPECT_EQ(listed(w->CList1), (QStringList{"Assegnata in corso", "Inserita per un collega"}));
  EXPECT_EQ(w->Eseguite->checkedId(), 1);

  // Option 0 lists done and cancelled calls, 1 open ones and 2 all of them. Option 3 lists those
  // the operator entered for a colleague.
  const struct {
    int option;
    QStringList expected;
  } cases[] = {
      {0, {"Assegnata eseguita", "Inserita annullata"}},
      {1, {"Assegnata in corso", "Inserita per un collega"}},
      {2, {"Assegnata eseguita", "Assegnata in corso", "Inserita annullata", "Inserita per un collega"}},
      {3, {"Inserita annullata", "Inserita per un collega"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.option);
    w->Eseguite->button(c.option)->click();
    // An option takes effect through Search, which also hides the detail panel.
    w->Search->click();
    EXPECT_EQ(listed(w->CList1), c.expected);
    EXPECT_TRUE(w->Dettaglio->isHidden());
  }
  EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
