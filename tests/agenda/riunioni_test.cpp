#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "agenda/agenda.h"
#include "agenda/attivita.h"
#include "agenda/riunioni.h"
#include "agenda/riunionipicker.h"
#include "agenda_fixture.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "dal/dal.h"
#include "faultydisk.h"

namespace {

// The office of the agenda's fixture, its employees named Mario Rossi (the operator), Laura
// Bianchi and Gino Verdi, with the meetings window open from the menu.
class RiunioniTest : public AgendaTest {
 protected:
  void SetUp() override {
    AgendaTest::SetUp();
    const char *nomi[] = {"Mario", "Laura", "Gino"};
    for (int i = 0; i < 3; ++i)
      db.exec(QString("UPDATE EMPLOYEE SET NOME='%1' WHERE EMPLOYEE_ID=%2").arg(nomi[i]).arg(employees[i]));
  }

  Riunioni *open() {
    Riunioni *w = openFromMenu<Riunioni>("mnRiunioni", "Riunioni");
    if (w) w->CList1->Refresh();
    return w;
  }
  qint32 room(const QString &descrizione, int posti = 4) {
    return insert(QString("INSERT INTO SALE_RIUNIONI (DESCRIZIONE,POSTI_DISPONIBILI) VALUES ('%1',%2)")
                      .arg(descrizione)
                      .arg(posti));
  }
  // A stored meeting on the fixture's Monday; participants as (employee, confirmed).
  qint32 meeting(const QString &argomento, qint32 creator, const QList<std::pair<qint32, bool>> &who = {},
                 const QString &sala = "NULL") {
    const qint32 id =
        insert(QString("INSERT INTO RIUNIONI (ARGOMENTO,DATA,ORA,DURATA_PREVISTA,SALE_RIUNIONI_ID,"
                       "CREATA_DA) VALUES ('%1','2024-03-11','15:00','01:00',%2,%3)")
                   .arg(argomento, sala, QString::number(creator)));
    for (const auto &[employee, confermato] : who) {
      db.exec(
          QString("INSERT INTO RIUNIONI_EMPLOYEE_RT (RIUNIONI_ID,EMPLOYEE_ID,CONFERMATO) VALUES (%1,%2,%3)")
              .arg(id)
              .arg(employee)
              .arg(confermato ? 1 : 0));
      db.exec(
          QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,CREATA_DA,DATA_PIANIFICATA,"
                  "ORA_PIANIFICATA,TEMPO_STIMATO,RIUNIONI_ID) VALUES ('Riunione:%1','Riunione','Pianificata',"
                  "%2,%3,'2024-03-11','15:00','01:00',%4)")
              .arg(argomento, QString::number(employee), QString::number(creator), QString::number(id)));
    }
    return id;
  }
  void select(Riunioni *w, qint32 id) {
    w->CList1->Refresh();
    w->CList1->setSelIndex(w->CList1->IndexOf(id));
  }
  // Participants of a meeting as "employee:confirmed", by employee.
  QStringList partecipanti(qint32 id) {
    QStringList out;
    DAL::Recordset rs = db.db().query(QString("SELECT EMPLOYEE_ID,CONFERMATO FROM RIUNIONI_EMPLOYEE_RT WHERE "
                                              "RIUNIONI_ID=%1 ORDER BY EMPLOYEE_ID")
                                          .arg(id));
    for (; !rs.Eof(); rs.MoveNext())
      out << QString("%1:%2").arg(rs.Fields(0).toInt()).arg(rs.Fields(1).toBool() ? 1 : 0);
    return out;
  }
  // A meeting's agenda entries as "key:employee:day time:state".
  QStringList entries(qint32 id) {
    QStringList out;
    DAL::Recordset rs =
        db.db().query(QString("SELECT ACTIVITY_ID,EMPLOYEE_ID,DATA_PIANIFICATA,ORA_PIANIFICATA,"
                              "STATO FROM ACTIVITY WHERE RIUNIONI_ID=%1 ORDER BY EMPLOYEE_ID")
                          .arg(id));
    for (; !rs.Eof(); rs.MoveNext())
      out << QString("%1:%2:%3 %4:%5")
                 .arg(rs.Fields(0).toInt())
                 .arg(rs.Fields(1).toInt())
                 .arg(rs.Fields(2).toDate().toString(Qt::ISODate), rs.Fields(3).toTime().toString("HH:mm"),
                      rs.Fields(4).toString());
    return out;
  }

  // Shows the room picker from the meetings window, notes its entries as "room|seats" and picks
  // the one named with "Ok" (none when no entry bears that name).
  QStringList pickRoom(Riunioni *w, const QString &entry) {
    QStringList shown;
    boxes.answer(Ui::Answer::Ok);  // the check of day and time
    QTimer::singleShot(0, [&shown, entry] {
      auto *p = qobject_cast<Selezione_Sala_Riunioni *>(
          WindowRegistry::instance().existing("Selezione_Sala_Riunioni"));
      if (!p || !p->isVisible()) {
        ADD_FAILURE() << "the room picker is not shown";
        return;
      }
      EXPECT_EQ(p->windowTitle(), "Selezione Sala Riunioni");
      for (int i = 0; i < p->Lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = p->Lista->topLevelItem(i);
        shown << item->text(0) + "|" + item->text(1);
        if (item->text(0) != entry) continue;
        // A click marks the room and leaves the picker open; "Ok" takes it.
        p->Lista->setCurrentItem(item);
        emit p->Lista->itemClicked(item, 0);
        EXPECT_TRUE(p->isVisible()) << "closed on a single click";
        p->btnOk->click();
      }
      if (p->isVisible()) p->close();
    });
    w->Command1->click();
    boxes.clear();
    return shown;
  }

  // Answers the next opening of the participant picker: notes its rows as
  // "surname:confirmed:free:ticked", ticks the surnames in `tick` (all others unticked unless
  // keep) and presses "Ok"; a picker still open afterwards is closed with "Annulla".
  void onPartecipanti(const QStringList &tick, bool keep = false, QStringList *rows = nullptr,
                      bool *stayedOpen = nullptr) {
    QTimer::singleShot(0, [=] {
      auto *p =
          qobject_cast<Riunioni_Partecipanti *>(WindowRegistry::instance().existing("Riunioni_Partecipanti"));
      if (!p || !p->isVisible()) {
        ADD_FAILURE() << "the participant picker is not shown";
        return;
      }
      for (int i = 0; i < p->Lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = p->Lista->topLevelItem(i);
        if (rows)
          *rows << QStringList{item->text(0), item->text(2), item->text(3),
                               item->checkState(0) == Qt::Checked ? "x" : ""}
                       .join(':');
        if (!keep) item->setCheckState(0, tick.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
      }
      p->Command1->click();
      if (stayedOpen) *stayedOpen = p->isVisible();
      if (p->isVisible()) p->Command2->click();
    });
  }
};

TEST_F(RiunioniTest, RoomsNeedADescriptionAndWholeSeats) {
  auto *w = openFromMenu<Sale_Riunioni>("SaleRiunioni", "Sale_Riunioni");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Sale Riunioni");
  struct Case {
    const char *descrizione, *posti, *text, *title;
  } cases[] = {
      {"", "4", "Il Campo \"Descrizione\" è Obbligatorio", "Campo Obbligatorio"},
      {"Sala Grande", "abc", "Il valore del campo \"Posti\" non è valido", "Dato non valido"},
      {"Sala Grande", "4.5", "Il valore del campo \"Posti\" non è valido", "Dato non valido"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.posti);
    click("Nuovo");
    w->Descrizione->setText(c.descrizione);
    w->Posti_Disponibili->setText(c.posti);
    boxes.answer(Ui::Answer::Ok);
    click("Salva");
    expectBox(c.text, c.title);
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_TRUE(w->Dettaglio->isVisible());
    EXPECT_EQ(w->Posti_Disponibili->text(), c.posti);
    EXPECT_EQ(count("SALE_RIUNIONI"), 0);
    click("Annulla");
  }
  // Empty seats are no seats; a stored room is edited in place, never deleted.
  click("Nuovo");
  w->Descrizione->setText("Saletta");
  click("Salva");
  EXPECT_TRUE(w->Dettaglio->isVisible());  // the saved room shown, locked
  EXPECT_TRUE(w->Descrizione->isReadOnly());
  EXPECT_TRUE(db.scalar("SELECT POSTI_DISPONIBILI FROM SALE_RIUNIONI WHERE DESCRIZIONE='Saletta'").isNull());
  w->CList1->setSelIndex(w->CList1->IndexOf(
      static_cast<qint32>(db.scalar("SELECT SALE_RIUNIONI_ID FROM SALE_RIUNIONI").toInt())));
  click("Modifica");
  w->Posti_Disponibili->setText("6");
  click("Salva");
  EXPECT_EQ(db.scalar("SELECT POSTI_DISPONIBILI FROM SALE_RIUNIONI").toInt(), 6);
  EXPECT_EQ(count("SALE_RIUNIONI"), 1);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RiunioniTest, DetailShowsRoomParticipantsAndConfirmation) {
  const qint32 sala = room("Sala Grande");
  struct Case {
    const char *argomento;
    QList<std::pair<qint32, bool>> who;
    bool withRoom;
    const char *confermata, *sala, *partecipanti;
  } cases[] = {
      {"Nessuno", {}, false, "No", "Nessuna sala", ""},
      {"Tutti",
       {{employees[2], true}, {employees[0], true}, {employees[1], true}},
       true,
       "Si",
       "Sala Grande",
       "Laura Bianchi;Mario Rossi;Gino Verdi;"},
      {"Uno no",
       {{employees[0], true}, {employees[1], false}},
       false,
       "No",
       "Nessuna sala",
       "Laura Bianchi;Mario Rossi;"},
      // Gino without a first name: his surname alone, no blank before it.
      {"Senza nome", {{employees[2], true}, {employees[0], true}}, false, "Si", "Nessuna sala", "Mario Rossi;Verdi;"},
  };
  Riunioni *w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Riunioni");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.argomento);
    if (QString(c.argomento) == "Senza nome")
      db.exec(QString("UPDATE EMPLOYEE SET NOME=NULL WHERE EMPLOYEE_ID=%1").arg(employees[2]));
    const qint32 id = meeting(c.argomento, op, c.who, c.withRoom ? QString::number(sala) : "NULL");
    select(w, id);
    w->CList1->Click();
    EXPECT_TRUE(w->Dettaglio->isVisible());
    EXPECT_EQ(w->Argomento->text(), c.argomento);
    EXPECT_TRUE(w->Argomento->isReadOnly());
    EXPECT_EQ(w->Confermata->text(), c.confermata);
    EXPECT_EQ(w->Sala->text(), c.sala);
    EXPECT_EQ(w->Partecipanti->text(), c.partecipanti);
    EXPECT_FALSE(w->Command1->isEnabled() || w->Command2->isEnabled() || w->Annullamento->isEnabled());
  }

  // "Nuovo" after a full meeting: an hour long, no room, nobody yet.
  click("Nuovo");
  EXPECT_EQ(w->Durata_Prevista->time(), QTime(1, 0));
  EXPECT_EQ(w->Sala->text(), "");
  EXPECT_EQ(w->Partecipanti->text(), "");
  EXPECT_EQ(w->Confermata->text(), "");
  EXPECT_EQ(w->Sale_Riunioni_Id->text(), "");
  EXPECT_TRUE(w->Command1->isEnabled() && w->Command2->isEnabled());
  EXPECT_FALSE(w->Annullamento->isEnabled());
  const qint64 before = count("RIUNIONI");
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBox("Il Campo \"Argomento\" è Obbligatorio", "Campo Obbligatorio");
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(count("RIUNIONI"), before);

  // Saved without a room or anyone: the meeting alone, its room NULL, its creator the operator.
  w->Argomento->setText("Da solo");
  click("Salva");
  EXPECT_EQ(count("RIUNIONI", "ARGOMENTO='Da solo' AND SALE_RIUNIONI_ID IS NULL AND CREATA_DA=" +
                                  QString::number(op) + " AND DURATA_PREVISTA='01:00:00'"),
            1);
  EXPECT_EQ(count("RIUNIONI_EMPLOYEE_RT",
                  "RIUNIONI_ID=(SELECT RIUNIONI_ID FROM RIUNIONI WHERE ARGOMENTO='Da solo')"),
            0);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RiunioniTest, NewMeetingStoresTheParticipantsTickedBeforeItsFirstSave) {
  // Another operator's meeting lands right after ours: the participants still go to ours. Its key
  // is given, as this desk never drew it.
  db.followWrites("INSERT", "RIUNIONI",
                  QString("INSERT INTO RIUNIONI (RIUNIONI_ID,ARGOMENTO,CREATA_DA) VALUES "
                          "(NEW.RIUNIONI_ID+1,'Altrui',%1)")
                      .arg(employees[1]),
                  "NEW.ARGOMENTO='Budget'");
  Riunioni *w = open();
  ASSERT_TRUE(w);
  click("Nuovo");
  w->Argomento->setText("Budget");
  w->Annotazioni->setText("Conti del trimestre");
  w->Data->setValue(QDate(2024, 3, 14));
  w->Ora->setValue(QTime(11, 30));

  boxes.answer(Ui::Answer::Ok);  // the check of day and time
  QStringList rows;
  onPartecipanti({"Rossi", "Bianchi", "Verdi"}, false, &rows);
  w->Command2->click();
  expectBox("Controllare che la data,l'ora e la durata della riunione sia stata indicata correttamente",
            "Controllo Dati", Ui::Icon::None);
  EXPECT_EQ(rows.size(), 3);
  EXPECT_EQ(w->Partecipanti->text(), "Laura Bianchi;Mario Rossi;Gino Verdi;");
  EXPECT_EQ(count("RIUNIONI_EMPLOYEE_RT"), 0);  // kept until the save

  // Reopened before the save, the picker shows the same ticks.
  rows.clear();
  boxes.answer(Ui::Answer::Ok);
  onPartecipanti({}, true, &rows);
  w->Command2->click();
  boxes.clear();
  for (const QString &r : rows) EXPECT_TRUE(r.endsWith(":x")) << r.toStdString();

  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  const qint32 id = db.scalar("SELECT RIUNIONI_ID FROM RIUNIONI WHERE ARGOMENTO='Budget'").toInt();
  EXPECT_EQ(partecipanti(id),
            (QStringList{QString("%1:0").arg(employees[0]), QString("%1:0").arg(employees[1]),
                         QString("%1:0").arg(employees[2])}));
  EXPECT_EQ(count("ACTIVITY", QString("RIUNIONI_ID=%1 AND TITOLO='Riunione:Budget' AND TIPO='Riunione' AND "
                                      "STATO='Pianificata' AND TEMPO_STIMATO='01:00:00' AND "
                                      "DATA_PIANIFICATA='2024-03-14' AND ORA_PIANIFICATA='11:30:00' AND "
                                      "DESCRIZIONE_ESTESA='Conti del trimestre' AND CREATA_DA=%2")
                                  .arg(id)
                                  .arg(op)),
            3);
  EXPECT_EQ(count("ACTIVITY"), 3);

  // The next new meeting starts with nobody ticked.
  click("Nuovo");
  rows.clear();
  boxes.answer(Ui::Answer::Ok);
  onPartecipanti({}, true, &rows);
  w->Command2->click();
  boxes.clear();
  for (const QString &r : rows) EXPECT_FALSE(r.endsWith(":x")) << r.toStdString();
}

TEST_F(RiunioniTest, OnlyTheCreatorChangesAMeeting) {
  for (const bool supervisore : {true, false}) {
    SCOPED_TRACE(supervisore);
    OperatoreCorrente().setItem("Supervisore", supervisore);
    const qint32 id = meeting(supervisore ? "Di Bianchi" : "Sempre di Bianchi", employees[1]);
    Riunioni *w = open();
    ASSERT_TRUE(w);
    select(w, id);
    boxes.answer(Ui::Answer::Ok);
    click("Modifica");
    expectBox("Impossibile modificare questa riunione", "Errore di protezione", Ui::Icon::None);
    EXPECT_TRUE(w->Argomento->isReadOnly());
    EXPECT_FALSE(w->Annullamento->isEnabled());

    // The toolbar lets "Salva" through: the write is refused all the same.
    w->Argomento->setText("Cambiata");
    boxes.answer(Ui::Answer::Ok);
    click("Salva");
    expectBox("Impossibile modificare questa riunione", "Errore di protezione", Ui::Icon::None);
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_TRUE(on("Salva") && on("Annulla"));
    EXPECT_EQ(
        count("RIUNIONI",
              QString("RIUNIONI_ID=%1 AND ARGOMENTO<>'Cambiata' AND CREATA_DA=%2").arg(id).arg(employees[1])),
        1);
    click("Annulla");
  }
}

TEST_F(RiunioniTest, TheCreatorsSaveMovesTheEntriesToTheNewRoomOnly) {
  const qint32 sala = room("Sala Grande");
  const qint32 id = meeting("Budget", op, {{employees[0], true}, {employees[1], false}});
  const QStringList prima = entries(id);
  Riunioni *w = open();
  select(w, id);
  click("Modifica");
  EXPECT_FALSE(w->Argomento->isReadOnly());
  EXPECT_TRUE(w->Annullamento->isEnabled());
  w->Argomento->setText("Budget annuale");
  w->Ora->setValue(QTime(16, 0));
  w->Sale_Riunioni_Id->setText(QString::number(sala));
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(w->Dettaglio->isVisible());
  EXPECT_EQ(count("RIUNIONI",
                  QString("ARGOMENTO='Budget annuale' AND ORA='16:00:00' AND SALE_RIUNIONI_ID=%1").arg(sala)),
            1);
  QStringList spostate = prima;
  spostate.replaceInStrings(" 15:00:", " 16:00:");
  EXPECT_EQ(entries(id), spostate);  // the entries follow the meeting's new time
  EXPECT_EQ(count("ACTIVITY", QString("SALE_RIUNIONI_ID=%1").arg(sala)), 2);

  // "NULL" from the picker's "Nessuna Sala" clears the room of the meeting and of its entries.
  select(w, id);
  click("Modifica");
  w->Sale_Riunioni_Id->setText("NULL");
  click("Salva");
  EXPECT_EQ(count("ACTIVITY", "SALE_RIUNIONI_ID IS NULL"), 2);
  EXPECT_TRUE(
      db.scalar(QString("SELECT SALE_RIUNIONI_ID FROM RIUNIONI WHERE RIUNIONI_ID=%1").arg(id)).isNull());
}

// The time typed over "Ora" (selected whole after a click anywhere in it) is the meeting's time.
TEST_F(RiunioniTest, TheTimeTypedAfterAClickAnywhereInOraIsTheTimeStored) {
  const qint32 id = meeting("Budget", op);
  Riunioni *w = open();
  ASSERT_TRUE(w);
  const struct {
    const char *where;
    int at;       // the character of "8:45" the click lands before; -1 right of the text
    bool byKey;   // saved with Ctrl+S, else the toolbar's button
    const char *typed;
    const char *stored;
  } clicks[] = {{"right of the text", -1, false, "10:00", "10:00:00"},
                {"after the hour", 1, true, "10:00", "10:00:00"},
                {"in the minutes", 3, false, "10:00", "10:00:00"},
                {"before the hour", 0, true, "10:00", "10:00:00"},
                {"right of the text", -1, true, "09:30", "09:30:00"},
                {"in the minutes", 2, false, "09:30", "09:30:00"}};
  for (const auto &c : clicks) {
    SCOPED_TRACE(std::string(c.typed) + " " + c.where);
    select(w, id);
    click("Modifica");
    w->Ora->setValue(QTime(8, 45));
    QDateTimeEdit *ora = w->Ora->editor();
    clickInText(ora, c.at);
    pressKey(ora, Qt::Key_A, Qt::ControlModifier);  // typed over whole
    typeInto(ora, c.typed);  // Shift pressed alone before ':'
    if (c.byKey)
      pressKey(ora, Qt::Key_S, Qt::ControlModifier);
    else
      main->Toolbar1()->button("Salva")->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RIUNIONI", QString("RIUNIONI_ID=%1 AND ORA='%2'").arg(id).arg(c.stored)), 1);
    db.exec(QString("UPDATE RIUNIONI SET ORA='15:00' WHERE RIUNIONI_ID=%1").arg(id));
  }

  // A time that is none is said so and stored not at all.
  select(w, id);
  click("Modifica");
  w->Ora->setValue(QTime(9, 30));
  clickInText(w->Ora->editor(), -1);
  pressKey(w->Ora->editor(), Qt::Key_A, Qt::ControlModifier);
  typeInto(w->Ora->editor(), "25:00");
  boxExpected();
  main->Toolbar1()->button("Salva")->trigger();
  expectBox("\"25:00\" non è un'ora: scriverla come hh:mm.", "Errore Immissione Ora");
  EXPECT_EQ(count("RIUNIONI", QString("RIUNIONI_ID=%1 AND ORA='15:00:00'").arg(id)), 1);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Ora->editor()->findChild<QLineEdit *>()->text(), "25:00");
  w->Ora->setValue(QTime(9, 30));  // a time shown drops the typing
}

// A click on the right half of "Ora", the focus elsewhere, selects the hour shown: the hour then
// typed replaces it and is the meeting's.
TEST_F(RiunioniTest, TheHourTypedAfterAClickIntoOraReplacesTheOneShown) {
  const qint32 id = meeting("Budget", op);
  Riunioni *w = open();
  ASSERT_TRUE(w);
  for (const char *typed : {"16:45", "09:30"}) {
    SCOPED_TRACE(typed);
    select(w, id);
    click("Modifica");
    w->Ora->setValue(QTime(8, 45));
    QDateTimeEdit *ora = w->Ora->editor();
    QApplication::setActiveWindow(main);
    w->Argomento->setFocus(Qt::MouseFocusReason);
    clickInText(ora, -1);
    typeInto(ora, typed);  // Shift pressed alone before ':'
    main->Toolbar1()->button("Salva")->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RIUNIONI", QString("RIUNIONI_ID=%1 AND ORA='%2:00'").arg(id).arg(typed)), 1);
  }
}

// A day or an hour half typed in a meeting stays as typed while the window is without the keyboard
// (another program in front, minimised, a menu, the program's own box): the rest typed then makes
// the value the meeting stores.
TEST_F(RiunioniTest, AValueHalfTypedWhileTheWindowWasAwayIsTheOneStoredWhenFinished) {
  const qint32 id = meeting("Budget", op);
  Riunioni *w = open();
  ASSERT_TRUE(w);
  const struct {
    bool time;
    const char *before, *after, *stored;
  } values[] = {
      {false, "18/03", "/2025", "DATA='2025-03-18'"},
      {true, "9", ":45", "ORA='09:45:00'"},
  };
  for (const auto &v : values) {
    for (const Interruption &i : kFrameInterruptions) {
      SCOPED_TRACE(QString("%1, %2").arg(v.before, i.name).toStdString());
      select(w, id);
      click("Modifica");
      typeInterrupted((v.time ? w->Ora : w->Data)->editor(), v.before, i.how, v.after);
      click("Salva");
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_EQ(count("RIUNIONI", QString("RIUNIONI_ID=%1 AND %2").arg(id).arg(v.stored)), 1);
      db.exec(QString("UPDATE RIUNIONI SET DATA='2024-03-11',ORA='15:00' WHERE RIUNIONI_ID=%1").arg(id));
      boxes.clear();
    }
  }
}

// Participants go where the meeting is: a stored meeting moved in day, time or length moves
// every participant's entry in the same save, also after the picker rebuilt them at the old time.
TEST_F(RiunioniTest, AMovedMeetingMovesItsParticipantsEntries) {
  const qint32 id = meeting("Bilancio", op, {{employees[0], true}, {employees[1], false}});
  const qint32 altra = meeting("Altra", op, {{employees[0], true}});
  db.exec(QString("UPDATE ACTIVITY SET DATA_SCADENZA='2024-03-11' WHERE RIUNIONI_ID=%1").arg(id));
  Riunioni *w = open();
  select(w, id);
  click("Modifica");
  w->Data->setValue(QDate(2024, 3, 12));
  w->Ora->setValue(QTime(9, 30));
  w->Durata_Prevista->setValue(QTime(2, 0));
  boxes.answer(Ui::Answer::Ok);  // "Controllare che la data…"
  onPartecipanti({}, true);
  w->Command2->click();
  click("Salva");
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_EQ(count("RIUNIONI", QString("RIUNIONI_ID=%1 AND DATA='2024-03-12' AND ORA='09:30:00'").arg(id)), 1);
  EXPECT_EQ(count("ACTIVITY", QString("RIUNIONI_ID=%1").arg(id)), 2);
  EXPECT_EQ(count("ACTIVITY", QString("RIUNIONI_ID=%1 AND DATA_PIANIFICATA='2024-03-12' AND "
                                      "ORA_PIANIFICATA='09:30:00' AND TEMPO_STIMATO='02:00:00' AND "
                                      "DATA_SCADENZA='2024-03-12'")
                                  .arg(id)),
            2);
  EXPECT_EQ(count("ACTIVITY", QString("RIUNIONI_ID=%1 AND DATA_PIANIFICATA='2024-03-11' AND "
                                      "ORA_PIANIFICATA='15:00:00'")
                                  .arg(altra)),
            1)
      << "another meeting's entries stay";

  // Saved again unmoved: an entry its owner set to another time keeps it.
  db.exec(QString("UPDATE ACTIVITY SET ORA_PIANIFICATA='10:00' WHERE RIUNIONI_ID=%1 AND EMPLOYEE_ID=%2")
              .arg(id)
              .arg(employees[1]));
  select(w, id);
  click("Modifica");
  w->Argomento->setText("Bilancio 2024");
  click("Salva");
  EXPECT_EQ(count("ACTIVITY", QString("RIUNIONI_ID=%1 AND ORA_PIANIFICATA='10:00:00'").arg(id)), 1);
}

// What is typed in a record window is not lost to a stray click: the list keeps still while a
// record is edited, and the close box asks first when something was typed.
TEST_F(RiunioniTest, TypedDataSurvivesAClickOnTheListAndAsksBeforeTheCloseBox) {
  const qint32 esistente = meeting("Esistente", op);
  Riunioni *w = open();
  ASSERT_TRUE(w);
  auto clickRow = [&](bool twice) {
    auto *view = w->CList1->findChild<QTableView *>();
    ASSERT_TRUE(view);
    QWidget *vp = view->viewport();
    const QPoint row = view->visualRect(view->model()->index(w->CList1->IndexOf(esistente) - 1, 0)).center();
    for (QEvent::Type type : twice ? QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                                         QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}
                                   : QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, row, vp->mapToGlobal(row), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(vp, &e);
    }
  };

  click("Nuovo");
  w->Argomento->setText("Nuova riunione");
  for (bool twice : {false, true}) {
    SCOPED_TRACE(twice ? "double click" : "click");
    clickRow(twice);
    EXPECT_EQ(w->Argomento->text(), "Nuova riunione");
    EXPECT_FALSE(w->Argomento->isReadOnly());
    EXPECT_EQ(recordButtons(), "0011");
  }
  EXPECT_EQ(boxes.count(), 0);

  // The close box: "No" keeps the window as it was, "Sì" drops what was typed.
  const QString domanda = "Le modifiche non salvate andranno perse. Chiudere comunque la finestra?";
  boxes.answer(Ui::Answer::No);
  EXPECT_FALSE(w->close());
  expectBox(domanda, "Riunioni", Ui::Icon::Question);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Argomento->text(), "Nuova riunione");

  // Once saved, the list answers clicks again.
  click("Salva");
  EXPECT_EQ(count("RIUNIONI", "ARGOMENTO='Nuova riunione'"), 1);
  clickRow(false);
  EXPECT_EQ(w->Argomento->text(), "Esistente");

  // A new record left as the window preset it is closed without a question.
  click("Nuovo");
  EXPECT_TRUE(w->close());
  EXPECT_EQ(boxes.count(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  w = open();
  ASSERT_TRUE(w);
  click("Nuovo");
  w->Annotazioni->setText("appunti");
  boxes.answer(Ui::Answer::Yes);
  EXPECT_TRUE(w->close());
  expectBox(domanda, "Riunioni", Ui::Icon::Question);
  EXPECT_EQ(count("RIUNIONI", "ANNOTAZIONI='appunti'"), 0);
}

// After "Salva" the meetings window stays in front of the frame's other windows.
TEST_F(RiunioniTest, TheSavedMeetingStaysInFront) {
  QApplication::setActiveWindow(main);
  ASSERT_TRUE(WindowRegistry::instance().show("Sale_Riunioni"));
  Riunioni *w = open();
  ASSERT_TRUE(w);
  ASSERT_EQ(WindowRegistry::instance().activeChild(), w);
  for (const char *step : {"Salva", "Annulla"}) {
    SCOPED_TRACE(step);
    click("Nuovo");
    w->Argomento->setText(QString("In primo piano %1").arg(step));
    w->Argomento->setFocus();
    ASSERT_TRUE(w->Argomento->hasFocus());
    click(step);
    EXPECT_FALSE(w->Dettaglio->isVisible());
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
    EXPECT_TRUE(w->isAncestorOf(QApplication::focusWidget()));
  }
  EXPECT_EQ(count("RIUNIONI", "ARGOMENTO='In primo piano Salva'"), 1);
}

TEST_F(RiunioniTest, CancellationWarnsEveryParticipantAtOnceOrNotAtAll) {
  struct Case {
    const char *motivo;
    bool fallisce;
  } cases[] = {{"Malattia", false}, {"", false}, {"Malattia", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.motivo) + (c.fallisce ? " failing" : ""));
    db.exec("DELETE FROM NEWS");
    db.exec("DELETE FROM NEWS_EMPLOYEE_RT");
    const qint32 id =
        meeting("Budget", op, {{employees[0], true}, {employees[1], false}, {employees[2], false}});
    db.exec("UPDATE ACTIVITY SET DOWNLOAD=0");  // as after an export to the calendars
    if (c.fallisce) db.refuseWrites("DELETE", "RIUNIONI", "bloccata");
    Riunioni *w = open();
    select(w, id);
    click("Modifica");
    boxes.answer(Ui::Answer::Yes);
    boxes.inputAnswer(c.motivo);
    if (c.fallisce) boxes.answer(Ui::Answer::Ok);
    w->Annullamento->click();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "L'operazione è irreversibile,continuare?");
    EXPECT_EQ(boxes.shown()[0].title, "Annullamento Riunione");
    EXPECT_EQ(boxes.shown()[0].buttons, Ui::Buttons::YesNo);
    ASSERT_GE(boxes.count(), 2);
    EXPECT_EQ(boxes.shown()[1].text, "Inserire la motivazione dell'annullamento");
    EXPECT_EQ(boxes.shown()[1].title, "Descrizione Annullamento");

    if (c.fallisce) {
      ASSERT_EQ(boxes.count(), 3);
      EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query"))
          << boxes.last().text.toStdString();
      EXPECT_EQ(count("NEWS"), 0);
      EXPECT_EQ(count("NEWS_EMPLOYEE_RT"), 0);
      EXPECT_EQ(partecipanti(id).size(), 3);
      EXPECT_EQ(count("ACTIVITY", QString("RIUNIONI_ID=%1 AND STATO='Pianificata'").arg(id)), 3);
      EXPECT_EQ(count("RIUNIONI", QString("RIUNIONI_ID=%1").arg(id)), 1);
      db.allowWrites();
      boxes.clear();
      continue;
    }
    EXPECT_EQ(boxes.count(), 2);
    boxes.clear();
    // One message to each participant, each with its own recipient row; no alert for oneself.
    QStringList messaggi;
    DAL::Recordset rs = db.db().query(
        "SELECT N.EMPLOYEE_ID,N.SHOWALERT,N.TESTO,N.MITTENTE FROM NEWS N INNER JOIN NEWS_EMPLOYEE_RT RT ON "
        "RT.NEWS_ID=N.NEWS_ID AND RT.EMPLOYEE_ID=N.EMPLOYEE_ID WHERE N.OGGETTO='Annullamento "
        "Riunione:Budget' "
        "AND N.DATA_PUB='2024-03-11' AND N.DATA_SCADENZA='2024-03-11' ORDER BY N.EMPLOYEE_ID");
    for (; !rs.Eof(); rs.MoveNext())
      messaggi << QString("%1:%2:%3:%4")
                      .arg(rs.Fields(0).toInt())
                      .arg(rs.Fields(1).toBool() ? 1 : 0)
                      .arg(rs.Fields(2).isNull() ? "NULL" : rs.Fields(2).toString())
                      .arg(rs.Fields(3).toInt());
    const QString testo = *c.motivo ? QString(c.motivo) : QString("NULL");
    EXPECT_EQ(messaggi, (QStringList{QString("%1:0:%2:%1").arg(employees[0]).arg(testo),
                                     QString("%1:1:%2:%3").arg(employees[1]).arg(testo).arg(op),
                                     QString("%1:1:%2:%3").arg(employees[2]).arg(testo).arg(op)}));
    EXPECT_EQ(count("NEWS"), 3);
    EXPECT_EQ(count("NEWS_EMPLOYEE_RT"), 3);
    EXPECT_EQ(count("RIUNIONI_EMPLOYEE_RT"), 0);
    EXPECT_EQ(count("ACTIVITY", "STATO='Annullata' AND RIUNIONI_ID IS NULL AND TITOLO='Riunione:Budget'"), 3);
    // The next export shows the cancellation in the participants' calendars.
    EXPECT_EQ(count("ACTIVITY", "STATO='Annullata' AND DOWNLOAD"), 3);
    EXPECT_EQ(count("RIUNIONI"), 0);
    EXPECT_FALSE(w->Dettaglio->isVisible());
    EXPECT_EQ(recordButtons(), "1001");
    db.exec("DELETE FROM ACTIVITY");
  }
}

// A topic or a reason typed with "%1" or "%3" reaches every participant's message as typed.
TEST_F(RiunioniTest, CancellationSendsTopicAndReasonAsTypedWhateverTheyHold) {
  for (const char *argomento : {"Sconto 10%1 ai clienti", "Rif. %3 bilancio"}) {
    SCOPED_TRACE(argomento);
    db.exec("DELETE FROM NEWS");
    const qint32 id = meeting(argomento, op, {{employees[0], true}, {employees[1], false}});
    Riunioni *w = open();
    select(w, id);
    click("Modifica");
    boxes.answer(Ui::Answer::Yes);
    boxes.inputAnswer("Rinvio %2 %1");
    w->Annullamento->click();
    EXPECT_EQ(boxes.count(), 2);  // the question and the reason: no query error
    boxes.clear();
    EXPECT_EQ(count("RIUNIONI", QString("RIUNIONI_ID=%1").arg(id)), 0);
    EXPECT_EQ(count("NEWS", QString("OGGETTO='Annullamento Riunione:") + argomento + "' AND TESTO='Rinvio %2 %1'"),
              2);
    EXPECT_EQ(count("NEWS"), 2);
  }
}

// With the disk full, the meeting's save and the participants' "Ok" fail at their commit: the
// query box after the rollback, nothing changed, the window and the picker still there.
TEST_F(RiunioniTest, SaveAndParticipantsOkOnAFullDiskAreShownAndUndone) {
  const qint32 id = meeting("Budget", op, {{employees[0], true}, {employees[1], false}});
  Riunioni *w = open();
  const QStringList prima = entries(id);
  const struct {
    const char *what;
    std::function<void()> write;
  } cases[] = {
      {"Salva", [&] {
         w->Ora->setValue(QTime(9, 30));
         click("Salva");
         EXPECT_TRUE(Main::ErrOnSave);
         EXPECT_EQ(recordButtons().right(2), "11");  // still editing
         click("Annulla");
       }},
      {"Ok", [&] {
         bool stayedOpen = false;
         onPartecipanti({"Rossi", "Verdi"}, false, nullptr, &stayedOpen);
         w->Command2->click();
         EXPECT_TRUE(stayedOpen);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    select(w, id);
    click("Modifica");
    DAL::ChiudiConnessione();
    FaultyDisk disk;
    DAL::connection();
    disk.setFull(true);
    boxes.answer(Ui::Answer::Ok);
    if (QLatin1String(c.what) == QLatin1String("Ok")) boxes.answer(Ui::Answer::Ok);  // the check of the date
    c.write();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : Spazio su disco esaurito"))
        << boxes.last().text.toStdString();
    boxes.clear();
    disk.setFull(false);
    EXPECT_EQ(entries(id), prima);
    EXPECT_EQ(partecipanti(id),
              (QStringList{QString("%1:1").arg(employees[0]), QString("%1:0").arg(employees[1])}));
    EXPECT_EQ(db.scalar(QString("SELECT ORA FROM RIUNIONI WHERE RIUNIONI_ID=%1").arg(id)).toTime(), QTime(15, 0));
  }
}

// Another desk deletes the meeting while it is edited here: the save, the participants' "Ok" and
// the attendance's confirmation say so and write nothing for it.
TEST_F(RiunioniTest, AMeetingDeletedByAnotherDeskGetsNothingWritten) {
  Riunioni *w = open();
  Riunioni_Da_Agenda *agenda = nullptr;
  const struct {
    const char *what;
    std::function<void(qint32)> edit;
    std::function<void()> save;
  } cases[] = {
      {"Salva",
       [&](qint32 id) {
         select(w, id);
         click("Modifica");
         w->Argomento->setText("Cambiata");
       },
       [&] {
         click("Salva");
         EXPECT_EQ(recordButtons().right(2), "11");  // still editing
         EXPECT_EQ(w->Argomento->text(), "Cambiata");
         click("Annulla");
       }},
      {"Ok",
       [&](qint32 id) {
         select(w, id);
         click("Modifica");
       },
       [&] {
         bool stayedOpen = false;
         boxes.answer(Ui::Answer::Ok);  // the check of the date
         onPartecipanti({"Rossi", "Verdi"}, false, nullptr, &stayedOpen);
         w->Command2->click();
         EXPECT_TRUE(stayedOpen);
         click("Annulla");
       }},
      {"Conferma",
       [&](qint32 id) {
         agenda = qobject_cast<Riunioni_Da_Agenda *>(WindowRegistry::instance().open("Riunioni_Da_Agenda"));
         ASSERT_TRUE(agenda);
         QMetaObject::invokeMethod(agenda, "extDetail", Qt::DirectConnection, Q_ARG(int, id));
         click("Modifica");
         agenda->Confermato->setChecked(false);
       },
       [&] {
         click("Salva");
         EXPECT_TRUE(agenda->Confermato->isEnabled());
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Main::ErrOnSave = false;
    const qint32 id = meeting("Budget", op, {{employees[0], true}, {employees[1], false}});
    c.edit(id);
    for (const char *sql : {"DELETE FROM ACTIVITY WHERE RIUNIONI_ID=%1",
                            "DELETE FROM RIUNIONI_EMPLOYEE_RT WHERE RIUNIONI_ID=%1",
                            "DELETE FROM RIUNIONI WHERE RIUNIONI_ID=%1"})
      ASSERT_FALSE(db.anotherDesk().exec(QString(sql).arg(id)));
    boxExpected();
    c.save();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Record eliminato");
    boxes.clear();
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(count("RIUNIONI", QString("RIUNIONI_ID=%1").arg(id)), 0);
    EXPECT_EQ(partecipanti(id), QStringList());
    EXPECT_EQ(entries(id), QStringList());
  }
}

TEST_F(RiunioniTest, RoomPickerListsTheFreeRoomsThenNessunaSala) {
  const qint32 occupata = room("Occupata", 10);
  const qint32 libera = room("Libera", 6);
  const qint32 annullata = room("Solo annullate", 3);
  const QDate day(2024, 3, 11);
  db.exec(QString("UPDATE ACTIVITY SET SALE_RIUNIONI_ID=%1 WHERE ACTIVITY_ID=%2")
              .arg(occupata)
              .arg(activity("Cliente", employees[1], day, "Pianificata", "10:00", "1:00")));
  db.exec(QString("UPDATE ACTIVITY SET SALE_RIUNIONI_ID=%1 WHERE ACTIVITY_ID=%2")
              .arg(annullata)
              .arg(activity("Saltata", employees[1], day, "Annullata", "10:00", "1:00")));
  Riunioni *w = open();
  click("Nuovo");
  w->Data->setValue(day);
  w->Ora->setValue(QTime(10, 30));
  w->Durata_Prevista->setValue(QTime(0, 30));

  const auto pick = [&](const QString &entry) { return pickRoom(w, entry); };
  EXPECT_EQ(pick("Libera"), (QStringList{"Libera|6", "Solo annullate|3", "Nessuna Sala|"}));
  EXPECT_EQ(w->Sale_Riunioni_Id->text(), QString::number(libera));
  EXPECT_EQ(w->Sala->text(), "Libera");
  pick("Nessuna Sala");
  EXPECT_EQ(w->Sale_Riunioni_Id->text(), "NULL");
  EXPECT_EQ(w->Sala->text(), "Nessuna Sala");

  // At 11:00 the busy room is free again.
  w->Ora->setValue(QTime(11, 0));
  EXPECT_EQ(pick("").size(), 4);

  db.exec("DELETE FROM SALE_RIUNIONI");
  EXPECT_EQ(pick("Nessuna sala disponibile"), QStringList{"Nessuna sala disponibile|"});
  EXPECT_EQ(w->Sale_Riunioni_Id->text(), "");
  EXPECT_EQ(w->Sala->text(), "Nessuna sala disponibile");
}

TEST_F(RiunioniTest, TheActivitysRoomButtonPicksForTheActivity) {
  const qint32 sala = room("Saletta");
  auto *a = openFromMenu<Attivita>("ListaAttività", "Attivita");
  ASSERT_TRUE(a);
  click("Nuovo");
  a->Titolo->setText("Colloquio");
  a->Data_Pianificata->setValue(QDate(2024, 3, 12));
  a->Ora_Pianificata->setValue(QTime(9, 0));
  a->Tempo_Stimato->setValue(QTime(1, 0));
  QTimer::singleShot(0, [] {
    auto *p = qobject_cast<Selezione_Sala_Riunioni *>(
        WindowRegistry::instance().existing("Selezione_Sala_Riunioni"));
    ASSERT_TRUE(p && p->isVisible());
    EXPECT_EQ(p->Tipo, 1);
    EXPECT_EQ(p->Data, QDate(2024, 3, 12));
    emit p->Lista->itemDoubleClicked(p->Lista->topLevelItem(0), 0);  // a double click picks too
  });
  a->btnSala->click();
  EXPECT_EQ(a->Sale_Riunioni_Id->text(), QString::number(sala));
  EXPECT_EQ(a->Sala->text(), "Saletta");
  click("Salva");
  EXPECT_EQ(count("ACTIVITY", QString("TITOLO='Colloquio' AND SALE_RIUNIONI_ID=%1").arg(sala)), 1);
}

TEST_F(RiunioniTest, PickerOkRebuildsEntriesFromTheStoredMeetingAllOrNothing) {
  const qint32 id = meeting("Budget", op, {{employees[0], true}, {employees[1], false}});
  activity("Altro impegno", employees[1], QDate(2024, 3, 11), "Pianificata", "8:00", "0:30");
  Riunioni *w = open();
  select(w, id);
  click("Modifica");
  // Rossi's only open entry that day is the meeting's own: free. Bianchi has another: busy.
  QStringList rows;
  boxes.answer(Ui::Answer::Ok);
  onPartecipanti({}, true, &rows);
  w->Command2->click();
  boxes.clear();
  EXPECT_EQ(rows, (QStringList{"Rossi:Si:Si:x", "Bianchi:No:No:x", "Verdi:No:Si:"}));
  EXPECT_EQ(w->Partecipanti->text(), "Laura Bianchi;Mario Rossi;");

  // Day and time changed and saved: the entries move with the meeting.
  select(w, id);
  click("Modifica");
  w->Data->setValue(QDate(2024, 3, 13));
  w->Ora->setValue(QTime(9, 30));
  click("Salva");
  const QStringList prima = entries(id);
  ASSERT_EQ(prima.size(), 2);
  EXPECT_TRUE(prima[0].contains("2024-03-13 09:30"));
  EXPECT_TRUE(prima[1].contains("2024-03-13 09:30"));

  // A failure on the second entry leaves participants and entries as they were.
  db.refuseWrites("INSERT", "ACTIVITY", "disco pieno",
                  "(SELECT COUNT(*) FROM ACTIVITY WHERE RIUNIONI_ID=NEW.RIUNIONI_ID)>=1");
  select(w, id);
  click("Modifica");
  bool stayedOpen = false;
  boxes.answer(Ui::Answer::Ok);
  boxes.answer(Ui::Answer::Ok);
  onPartecipanti({}, true, nullptr, &stayedOpen);
  w->Command2->click();
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query"));
  boxes.clear();
  EXPECT_EQ(entries(id), prima);
  EXPECT_EQ(partecipanti(id),
            (QStringList{QString("%1:1").arg(employees[0]), QString("%1:0").arg(employees[1])}));
  db.allowWrites();

  // "Ok" with nothing changed: new entries on the stored day and time, confirmations kept.
  boxes.answer(Ui::Answer::Ok);
  onPartecipanti({}, true);
  w->Command2->click();
  boxes.clear();
  const QStringList dopo = entries(id);
  ASSERT_EQ(dopo.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(dopo[i].section(':', 0, 0), prima[i].section(':', 0, 0));  // new keys
    EXPECT_EQ(dopo[i].section(':', 1), QString("%1:2024-03-13 09:30:Pianificata").arg(employees[i]));
  }
  EXPECT_EQ(partecipanti(id),
            (QStringList{QString("%1:1").arg(employees[0]), QString("%1:0").arg(employees[1])}));

  // Unticking Bianchi and ticking Verdi: his row and entry go, Verdi's come unconfirmed.
  boxes.answer(Ui::Answer::Ok);
  onPartecipanti({"Rossi", "Verdi"});
  w->Command2->click();
  boxes.clear();
  EXPECT_EQ(partecipanti(id),
            (QStringList{QString("%1:1").arg(employees[0]), QString("%1:0").arg(employees[2])}));
  EXPECT_EQ(count("ACTIVITY", QString("RIUNIONI_ID=%1 AND EMPLOYEE_ID=%2").arg(id).arg(employees[1])), 0);
  EXPECT_EQ(entries(id).size(), 2);
}

TEST_F(RiunioniTest, FromTheAgendaTheOperatorConfirmsOnlyHisOwnAttendance) {
  const qint32 id = meeting("Budget", employees[1], {{employees[0], true}, {employees[1], true}});
  const qint32 altra = meeting("Senza di me", employees[1], {{employees[1], true}});
  auto *w = qobject_cast<Riunioni_Da_Agenda *>(WindowRegistry::instance().open("Riunioni_Da_Agenda"));
  ASSERT_TRUE(w);
  struct Case {
    qint32 riunione;
    bool mostrata;  // the box as shown: the operator's stored answer
    bool spunta;
    QStringList atteso;
  } cases[] = {
      {id, true, false, {QString("%1:0").arg(employees[0]), QString("%1:1").arg(employees[1])}},
      {id, false, true, {QString("%1:1").arg(employees[0]), QString("%1:1").arg(employees[1])}},
      {altra, false, true, {QString("%1:1").arg(employees[1])}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.riunione);
    QMetaObject::invokeMethod(w, "extDetail", Qt::DirectConnection, Q_ARG(int, c.riunione));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Riunione");
    EXPECT_EQ(w->Confermato->isChecked(), c.mostrata);
    EXPECT_FALSE(w->Confermato->isEnabled());
    EXPECT_TRUE(w->Argomento->isReadOnly());
    EXPECT_EQ(w->Sala->text(), "Nessuna sala");
    click("Modifica");
    EXPECT_TRUE(w->Confermato->isEnabled());
    w->Confermato->setChecked(c.spunta);
    click("Salva");
    EXPECT_FALSE(w->Confermato->isEnabled());
    EXPECT_EQ(w->Confermato->isChecked(), c.spunta);
    EXPECT_EQ(partecipanti(c.riunione), c.atteso);
  }
  EXPECT_EQ(boxes.count(), 0);
}

// An answer changed and not saved, then a meeting opened from the agenda or the desktop: the same
// meeting comes forward with the answer as changed, another only once the user lets the change go;
// closing the window asks too.
TEST_F(RiunioniTest, AnAnswerBeingChangedIsKeptOrAskedForWhenAMeetingIsOpened) {
  const qint32 id = meeting("Budget", employees[1], {{employees[0], false}, {employees[1], true}});
  const qint32 altra = meeting("Piano ferie", employees[1], {{employees[0], false}});
  auto *w = qobject_cast<Riunioni_Da_Agenda *>(WindowRegistry::instance().open("Riunioni_Da_Agenda"));
  ASSERT_TRUE(w);
  for (const ReachedAgain &c : kReachedAgain) {
    SCOPED_TRACE(c.how);
    QMetaObject::invokeMethod(w, "extDetail", Qt::DirectConnection, Q_ARG(int, id));
    click("Modifica");
    pressKey(w->Confermato, Qt::Key_Space);
    ASSERT_TRUE(w->Confermato->isChecked());
    if (c.other) boxes.answer(c.answer);
    QMetaObject::invokeMethod(w, "extDetail", Qt::DirectConnection, Q_ARG(int, c.other ? altra : id));
    expectReplaceAsked(c.other);
    if (c.answer == Ui::Answer::Yes) {
      EXPECT_EQ(w->currentId(), altra);
      EXPECT_EQ(w->Argomento->text(), "Piano ferie");
      EXPECT_FALSE(w->Confermato->isChecked());
      EXPECT_FALSE(w->Confermato->isEnabled());
      EXPECT_EQ(count("RIUNIONI_EMPLOYEE_RT", "CONFERMATO<>0"), 1);  // only the creator's
      continue;
    }
    EXPECT_EQ(w->currentId(), id);
    EXPECT_TRUE(w->Confermato->isChecked());
    EXPECT_TRUE(w->Confermato->isEnabled());
    click("Salva");
    EXPECT_EQ(partecipanti(id), (QStringList{QString("%1:1").arg(employees[0]), QString("%1:1").arg(employees[1])}));
    db.exec(QString("UPDATE RIUNIONI_EMPLOYEE_RT SET CONFERMATO=0 WHERE EMPLOYEE_ID=%1").arg(employees[0]));
  }

  // ✕ asks before the change goes; "No" keeps it.
  QMetaObject::invokeMethod(w, "extDetail", Qt::DirectConnection, Q_ARG(int, id));
  click("Modifica");
  pressKey(w->Confermato, Qt::Key_Space);
  boxes.answer(Ui::Answer::No);
  EXPECT_FALSE(w->close());
  expectBox("Le modifiche non salvate andranno perse. Chiudere comunque la finestra?", "Riunione",
            Ui::Icon::Question);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->Confermato->isChecked());
}

// "Conferma" ticked after "Modifica", then the agenda: a double click on the same meeting brings it
// forward, on another one asks and "No" keeps it; either way it is still being changed, "Salva" and
// "Annulla" on, and Ctrl+S stores the answer.
TEST_F(RiunioniTest, AnAnswerKeptFromTheAgendaIsSavedWithCtrlS) {
  const qint32 id = meeting("Budget", employees[1], {{employees[0], false}, {employees[1], true}});
  const qint32 altra = meeting("Piano ferie", employees[1], {{employees[0], false}});
  db.exec(QString("UPDATE ACTIVITY SET ORA_PIANIFICATA='16:00' WHERE RIUNIONI_ID=%1").arg(altra));
  auto *agenda = qobject_cast<Agenda *>(WindowRegistry::instance().show("Agenda"));
  ASSERT_TRUE(agenda);
  const int box = 14, boxAltra = 16;  // 15:00 and 16:00
  agenda->Agenda_Refresh(true);       // the frame loaded it before the meetings were written
  const ReachedAgain cases[] = {kReachedAgain[0], kReachedAgain[1]};
  for (const ReachedAgain &c : cases) {
    SCOPED_TRACE(c.how);
    agenda->TxtAttivita_DblClick(box);
    auto *w = qobject_cast<Riunioni_Da_Agenda *>(WindowRegistry::instance().existing("Riunioni_Da_Agenda"));
    ASSERT_TRUE(w && w->isVisible());
    ASSERT_EQ(w->currentId(), id);
    click("Modifica");
    pressKey(w->Confermato, Qt::Key_Space);
    ASSERT_TRUE(w->Confermato->isChecked());

    bringForward(agenda);
    if (c.other) boxes.answer(c.answer);
    agenda->TxtAttivita_DblClick(c.other ? boxAltra : box);
    expectReplaceAsked(c.other);
    EXPECT_EQ(w->currentId(), id);
    EXPECT_TRUE(w->Confermato->isChecked());
    EXPECT_EQ(recordButtons(), "0011");
    pressKey(w->Confermato, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(partecipanti(id),
              (QStringList{QString("%1:1").arg(employees[0]), QString("%1:1").arg(employees[1])}));
    EXPECT_FALSE(w->Confermato->isEnabled());
    db.exec(QString("UPDATE RIUNIONI_EMPLOYEE_RT SET CONFERMATO=0 WHERE EMPLOYEE_ID=%1").arg(employees[0]));
  }
}

// Opening a meeting one has confirmed and saving it as it stands keeps the confirmation; only a
// change of the box is written.
TEST_F(RiunioniTest, SavingTheMeetingUnchangedKeepsTheStoredConfirmation) {
  const qint32 id = meeting("Budget", employees[1], {{employees[0], true}, {employees[1], false}});
  auto *w = qobject_cast<Riunioni_Da_Agenda *>(WindowRegistry::instance().open("Riunioni_Da_Agenda"));
  ASSERT_TRUE(w);
  const QStringList confermata{QString("%1:1").arg(employees[0]), QString("%1:0").arg(employees[1])};
  QMetaObject::invokeMethod(w, "extDetail", Qt::DirectConnection, Q_ARG(int, id));
  EXPECT_TRUE(w->Confermato->isChecked());
  click("Modifica");
  click("Salva");
  EXPECT_FALSE(w->Confermato->isEnabled());
  EXPECT_EQ(partecipanti(id), confermata);

  // Another desk clears it meanwhile: an unchanged save does not put it back either.
  QMetaObject::invokeMethod(w, "extDetail", Qt::DirectConnection, Q_ARG(int, id));
  click("Modifica");
  db.exec(QString("UPDATE RIUNIONI_EMPLOYEE_RT SET CONFERMATO=0 WHERE RIUNIONI_ID=%1").arg(id));
  click("Salva");
  EXPECT_EQ(partecipanti(id), (QStringList{QString("%1:0").arg(employees[0]), QString("%1:0").arg(employees[1])}));
  EXPECT_EQ(boxes.count(), 0);
}

// A meeting another desk books while this desk's meeting is being typed: the save of the second
// is checked again against what the first stored, and refused naming what clashes, nothing
// written and the typing kept. Two desks on the same room at overlapping times, and the same
// participant in two rooms.
TEST_F(RiunioniTest, TheSecondDeskBookingARoomOrAParticipantAlreadyTakenIsRefused) {
  const qint32 saletta = room("Saletta Clienti");
  const qint32 grande = room("Sala Grande");
  const QDate day(2024, 12, 17);
  // The other desk's meeting, 15:00-16:00, as its save writes it: the meeting, then its
  // participants and their entries in its room.
  const auto altraScrivania = [&](qint32 sala, const QList<qint32> &chi) {
    DAL::Connection &b = db.anotherDesk();
    ASSERT_FALSE(b.exec(QString("INSERT INTO RIUNIONI (ARGOMENTO,DATA,ORA,DURATA_PREVISTA,SALE_RIUNIONI_ID,"
                                "CREATA_DA) VALUES ('Budget','2024-12-17','15:00','01:00',%1,%2)")
                            .arg(sala)
                            .arg(employees[2])));
    const auto id = static_cast<qint32>(b.lastInsertId());
    for (const qint32 e : chi) {
      ASSERT_FALSE(b.exec(QString("INSERT INTO RIUNIONI_EMPLOYEE_RT (RIUNIONI_ID,EMPLOYEE_ID,CONFERMATO) "
                                  "VALUES (%1,%2,0)")
                              .arg(id)
                              .arg(e)));
      ASSERT_FALSE(b.exec(QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,CREATA_DA,"
                                  "DATA_PIANIFICATA,ORA_PIANIFICATA,TEMPO_STIMATO,RIUNIONI_ID,SALE_RIUNIONI_ID) "
                                  "VALUES ('Riunione:Budget','Riunione','Pianificata',%1,%2,'2024-12-17','15:00',"
                                  "'01:00',%3,%4)")
                              .arg(e)
                              .arg(employees[2])
                              .arg(id)
                              .arg(sala)));
    }
  };
  const QString rifiuto = "\n\nLa riunione non è stata salvata: cambiare data, ora, sala o partecipanti.";
  const struct {
    const char *what;
    qint32 salaAltrui;
    QList<qint32> partecipantiAltrui;
    const char *sala;     // picked here
    QStringList tick;     // ticked here
    QString conflitto;
  } cases[] = {
      {"the room, by a meeting without participants", saletta, {}, "Saletta Clienti", {},
       "La sala \"Saletta Clienti\" è già occupata: riunione \"Budget\" (17/12/2024, 15:00-16:00)."},
      {"the room, by a meeting and its entries", saletta, {employees[2]}, "Saletta Clienti", {},
       "La sala \"Saletta Clienti\" è già occupata: riunione \"Budget\" (17/12/2024, 15:00-16:00)."},
      {"a participant, in another room", grande, {employees[1]}, "Saletta Clienti", {"Bianchi", "Rossi"},
       "Laura Bianchi ha già un impegno: riunione \"Budget\" (17/12/2024, 15:00-16:00)."},
      {"room and participant", saletta, {employees[1]}, "Saletta Clienti", {"Bianchi"},
       "La sala \"Saletta Clienti\" è già occupata: riunione \"Budget\" (17/12/2024, 15:00-16:00).\n"
       "Laura Bianchi ha già un impegno: riunione \"Budget\" (17/12/2024, 15:00-16:00)."},
  };
  Riunioni *w = open();
  ASSERT_TRUE(w);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    db.exec("DELETE FROM ACTIVITY");
    db.exec("DELETE FROM RIUNIONI_EMPLOYEE_RT");
    db.exec("DELETE FROM RIUNIONI");
    click("Nuovo");
    w->Argomento->setText("Clienti");
    w->Data->setValue(day);
    w->Ora->setValue(QTime(15, 30));
    w->Durata_Prevista->setValue(QTime(1, 0));
    // Both free when picked here.
    pickRoom(w, c.sala);
    ASSERT_EQ(w->Sala->text(), c.sala);
    if (!c.tick.isEmpty()) {
      boxes.answer(Ui::Answer::Ok);
      onPartecipanti(c.tick);
      w->Command2->click();
      boxes.clear();
    }
    altraScrivania(c.salaAltrui, c.partecipantiAltrui);
    Main::ErrOnSave = false;
    boxExpected();
    click("Salva");
    expectBox(c.conflitto + rifiuto, "Riunione in conflitto");
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(count("RIUNIONI"), 1);  // the other desk's only
    EXPECT_EQ(count("RIUNIONI", "ARGOMENTO='Clienti'"), 0);
    EXPECT_EQ(count("ACTIVITY", "TITOLO='Riunione:Clienti'"), 0);
    EXPECT_EQ(recordButtons().right(2), "11");  // still editing what was typed
    EXPECT_EQ(w->Argomento->text(), "Clienti");
    EXPECT_EQ(w->Sala->text(), c.sala);

    // Moved to 16:00, where the other meeting has ended, the same typing is stored.
    w->Ora->setValue(QTime(16, 0));
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RIUNIONI", QString("ARGOMENTO='Clienti' AND ORA='16:00:00' AND SALE_RIUNIONI_ID=%1")
                                    .arg(saletta)),
              1);
    EXPECT_EQ(count("ACTIVITY", "TITOLO='Riunione:Clienti'"), c.tick.size());
  }
}

// Two desks saving at the same moment: the second waits for the first's transaction and is then
// checked against what it stored.
TEST_F(RiunioniTest, TwoDesksSavingAtOnceAreCheckedOneAfterTheOther) {
  const qint32 saletta = room("Saletta Clienti");
  Riunioni *w = open();
  ASSERT_TRUE(w);
  click("Nuovo");
  w->Argomento->setText("Clienti");
  w->Data->setValue(QDate(2024, 12, 17));
  w->Ora->setValue(QTime(15, 30));
  pickRoom(w, "Saletta Clienti");
  ASSERT_EQ(w->Sale_Riunioni_Id->text(), QString::number(saletta));

  // The other desk's save is under way: its meeting written, not yet committed.
  DAL::Connection &b = db.anotherDesk();
  auto altrui = std::make_unique<DAL::Transaction>(b);
  ASSERT_FALSE(b.exec(QString("UPDATE SALE_RIUNIONI SET SALE_RIUNIONI_ID=SALE_RIUNIONI_ID WHERE "
                              "SALE_RIUNIONI_ID=%1")
                          .arg(saletta)));
  ASSERT_FALSE(b.exec(QString("INSERT INTO RIUNIONI (ARGOMENTO,DATA,ORA,DURATA_PREVISTA,SALE_RIUNIONI_ID,"
                              "CREATA_DA) VALUES ('Budget','2024-12-17','15:00','01:00',%1,%2)")
                          .arg(saletta)
                          .arg(employees[2])));
  std::unique_ptr<QThread> commit(QThread::create([&altrui] {
    QThread::msleep(800);
    altrui->commit();
  }));
  commit->start();
  boxExpected();
  click("Salva");
  commit->wait();
  altrui.reset();
  expectBox("La sala \"Saletta Clienti\" è già occupata: riunione \"Budget\" (17/12/2024, 15:00-16:00).\n\n"
            "La riunione non è stata salvata: cambiare data, ora, sala o partecipanti.",
            "Riunione in conflitto");
  EXPECT_EQ(count("RIUNIONI"), 1);
  EXPECT_EQ(count("RIUNIONI", "ARGOMENTO='Budget'"), 1);
  EXPECT_EQ(w->Argomento->text(), "Clienti");
}

// "Modifica" on a booked meeting: its own booking leaves its room free for it, in the picker and
// in the save that moves it within its old time; another meeting still counts.
TEST_F(RiunioniTest, AMeetingsOwnBookingIsNoClashWithItself) {
  const qint32 saletta = room("Saletta Clienti");
  room("Sala Grande");
  const qint32 id =
      meeting("Budget", op, {{employees[0], true}, {employees[1], false}}, QString::number(saletta));
  db.exec(QString("UPDATE ACTIVITY SET SALE_RIUNIONI_ID=%1 WHERE RIUNIONI_ID=%2").arg(saletta).arg(id));
  Riunioni *w = open();
  select(w, id);
  click("Modifica");
  EXPECT_EQ(pickRoom(w, "Saletta Clienti"),
            (QStringList{"Saletta Clienti|4", "Sala Grande|4", "Nessuna Sala|"}));
  EXPECT_EQ(w->Sale_Riunioni_Id->text(), QString::number(saletta));
  w->Ora->setValue(QTime(15, 15));
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RIUNIONI", QString("ORA='15:15:00' AND SALE_RIUNIONI_ID=%1").arg(saletta)), 1);
  EXPECT_EQ(count("ACTIVITY", QString("ORA_PIANIFICATA='15:15:00' AND SALE_RIUNIONI_ID=%1").arg(saletta)), 2);

  // A new meeting at that time finds the room taken; so does the participant picker's "Ok" that
  // adds to another meeting someone already there.
  click("Nuovo");
  w->Argomento->setText("Altra");
  w->Data->setValue(QDate(2024, 3, 11));
  w->Ora->setValue(QTime(15, 45));
  EXPECT_EQ(pickRoom(w, ""), (QStringList{"Sala Grande|4", "Nessuna Sala|"}));
  click("Annulla");
  const qint32 altra = meeting("Altra", op, {{employees[2], false}});
  select(w, altra);
  click("Modifica");
  bool stayedOpen = false;
  boxes.answer(Ui::Answer::Ok);  // the check of day and time
  boxExpected();
  onPartecipanti({"Verdi", "Bianchi"}, false, nullptr, &stayedOpen);
  w->Command2->click();
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.last().title, "Riunione in conflitto");
  EXPECT_TRUE(boxes.last().text.startsWith(
      "Laura Bianchi ha già un impegno: riunione \"Budget\" (11/03/2024, 15:15-16:15)."))
      << boxes.last().text.toStdString();
  boxes.clear();
  EXPECT_EQ(partecipanti(altra), QStringList{QString("%1:0").arg(employees[2])});
  click("Annulla");
}

}  // namespace
