#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "agenda/attivita.h"
#include "agenda_fixture.h"
#include "alerts/alerts.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "forms/registryeditor.h"
#include "timereports/pratiche.h"
#include "timereports/timereportswindows.h"
#include "ui/program.h"

namespace {

// The opener of a compact activity: counts its refreshes.
class Opener : public QWidget {
  Q_OBJECT
 public:
  int refreshed = 0;
  Q_INVOKABLE void Agenda_Refresh() { ++refreshed; }
};

class AttivitaTest : public AgendaTest {
 protected:
  // The frame loaded the window with itself: the rows made since are listed once it reloads.
  Attivita *open() {
    Attivita *w = openFromMenu<Attivita>("ListaAttività", "Attivita");
    if (w) w->CList1->Refresh();
    return w;
  }
  // A new activity for the operator with a subject, on a day at a time lasting some minutes.
  void fill(Attivita *w, const QString &titolo, const QDate &day, const QTime &ora, const QTime &durata) {
    w->Titolo->setText(titolo);
    w->Data_Pianificata->setValue(day);
    w->Ora_Pianificata->setValue(ora);
    w->Tempo_Stimato->setValue(durata);
  }
  const QDate today{2024, 3, 11};
};

TEST_F(AttivitaTest, OpensFromMenuAndToolbarOnTheOperatorsPlannedActivities) {
  activity("Mia pianificata", op, today);
  activity("Mia eseguita", op, today, "Eseguita");
  activity("Di un collega", employees[1], today);
  activity("Mia telefonata", op, today, "Pianificata", "9:00", "1:00", "Telefonata");
  Attivita *w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Lista Attivita");
  QStringList titles;
  for (const CListItem &i : w->CList1->Items()) titles << i.Text();
  EXPECT_EQ(titles, QStringList{"Mia pianificata"});
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->flStato->isChecked());
  EXPECT_EQ(w->Dipendente->GetValue(), op);
  EXPECT_EQ(w->extData_Pianificata, QDateTime(today, QTime(0, 0)));

  // The search shows every employee's activities of that state unless one is chosen.
  w->Dipendente->SetValue(0);
  w->LkStato->SetValue("Pianificata");
  w->Search->click();
  EXPECT_EQ(w->CList1->count(), 2);
  w->flStato->setChecked(false);
  w->Dipendente->SetValue(op);
  w->Search->click();
  EXPECT_EQ(w->CList1->count(), 2);  // both of the operator's, calls left out

  // The compact layout lasts until the toolbar button puts the full one back.
  w->SetShortMode();
  EXPECT_TRUE(w->isShortMode());
  EXPECT_TRUE(w->CList1->isHidden());
  EXPECT_TRUE(w->SearchBox->isHidden());
  click("attività");
  EXPECT_FALSE(w->isShortMode());
  EXPECT_FALSE(w->CList1->isHidden());
  EXPECT_FALSE(w->SearchBox->isHidden());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AttivitaTest, SubjectAndAssigneeAreRequiredAlsoBeforeARecurrence) {
  StubWindow *ricorrenze = nullptr;
  Attivita *w = open();
  // Without the recurrence window its button stays off; the room picker is the agenda's own.
  click("Nuovo");
  EXPECT_FALSE(w->btnRicorrenza->isEnabled());
  EXPECT_TRUE(w->btnSala->isEnabled());
  click("Annulla");

  ricorrenze = stub("Attivita_Ricorrenti", {"Activity_id"});
  StubWindow *sale = stub("Selezione_Sala_Riunioni", {"Tipo"});
  w->Restore_Object_Position();
  click("Nuovo");
  EXPECT_TRUE(w->btnRicorrenza->isEnabled());
  EXPECT_TRUE(w->btnSala->isEnabled());
  EXPECT_EQ(w->Employee_Id->GetValue(), op);
  EXPECT_EQ(w->Stato->GetValue(), "Pianificata");
  EXPECT_EQ(w->Sale_Riunioni_Id->text(), "NULL");
  w->btnSala->click();
  EXPECT_EQ(sale->shown, 1);
  EXPECT_EQ(sale->seen.value("Tipo").toInt(), 1);

  const QString required = "\"Oggetto\" e \"Dipendente\" sono campi obbligatori";
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBox(required, "Campi Obbligatori");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "0011");
  boxes.answer(Ui::Answer::Ok);
  w->btnRicorrenza->click();
  expectBox(required, "Campi Obbligatori");
  EXPECT_EQ(ricorrenze->shown, 0);
  EXPECT_EQ(count("ACTIVITY"), 0);

  // A subject without assignee is refused too.
  w->Titolo->setText("Bilancio");
  w->Employee_Id->SetValue(0);
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBox(required, "Campi Obbligatori");
  EXPECT_FALSE(w->Titolo->isReadOnly());

  // Saved, then handed to the recurrence window.
  w->Employee_Id->SetValue(employees[1]);
  w->btnRicorrenza->click();
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("ACTIVITY"), 1);
  EXPECT_EQ(ricorrenze->shown, 1);
  EXPECT_EQ(ricorrenze->seen.value("Activity_id").toInt(), w->activityId());
  EXPECT_EQ(column("EMPLOYEE_ID", w->activityId()).toInt(), employees[1]);
}

TEST_F(AttivitaTest, AVerifiedActivityIsNeverRewritten) {
  const qint32 id = activity("Verificata", op, today);
  const qint32 other = activity("Da verificare", op, today.addDays(1));
  db.exec(QString("UPDATE ACTIVITY SET VERIFICATA_DA=%1 WHERE ACTIVITY_ID=%2").arg(employees[1]).arg(id));
  Attivita *w = open();
  const QString text = "L'attività è stata verificata,modifica impossibile";

  w->CList1->setRecordID(id);
  boxes.answer(Ui::Answer::Ok);
  click("Modifica");
  expectBox(text, "Blocco Modifica");
  EXPECT_TRUE(w->Titolo->isReadOnly());
  w->Titolo->setText("Cambiata");
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBox(text, "Blocco Modifica");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_TRUE(on("Salva") && on("Annulla"));
  EXPECT_EQ(column("TITOLO", id).toString(), "Verificata");

  // Verified while being edited: the write finds it so and writes nothing.
  w->CList1->setRecordID(other);
  click("Modifica");
  EXPECT_FALSE(w->Titolo->isReadOnly());
  w->Titolo->setText("Cambiata");
  db.exec(QString("UPDATE ACTIVITY SET VERIFICATA_DA=%1 WHERE ACTIVITY_ID=%2").arg(employees[1]).arg(other));
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBox(text, "Blocco Modifica");
  EXPECT_EQ(column("TITOLO", other).toString(), "Da verificare");
  EXPECT_EQ(recordButtons(), "0011");
}

TEST_F(AttivitaTest, AChildsStateIsLockedWhileItsParentIsNotDone) {
  const struct {
    const char *parent;  // nullptr: no parent; "deleted": a parent deleted since
    bool locked;
  } cases[] = {{"In Corso", true}, {"eseguita", false}, {"deleted", false}, {nullptr, false}};
  Attivita *w = open();
  int hour = 14;  // each child in an hour of its own: the children never overlap
  for (const auto &c : cases) {
    SCOPED_TRACE(c.parent ? c.parent : "none");
    const qint32 child = activity("Figlia", op, today, "Pianificata", QString("%1:00").arg(++hour), "0:30");
    if (c.parent) {
      const bool deleted = QString(c.parent) == "deleted";
      const qint32 parent = activity("Padre", op, today.addDays(-5), deleted ? "In Corso" : c.parent);
      db.exec(
          QString("UPDATE ACTIVITY SET PARENT_ACTIVITY_ID=%1 WHERE ACTIVITY_ID=%2").arg(parent).arg(child));
      if (deleted) db.exec(QString("DELETE FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(parent));
    }
    w->CList1->Refresh();
    w->CList1->setRecordID(child);
    if (c.locked) boxes.answer(Ui::Answer::Ok);
    click("Modifica");
    if (c.locked)
      expectBox("L'attività risulta \"bloccata\" da un'attività precedente non ancora eseguita",
                "Blocco Campo Stato", Ui::Icon::Information);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(w->Stato->Modo(), c.locked ? 0 : 1);
    EXPECT_FALSE(w->Titolo->isReadOnly());
    // Whatever the list shows, a locked child keeps its stored state.
    w->Stato->SetValue("Eseguita");
    w->Titolo->setText("Figlia salvata");
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(column("TITOLO", child).toString(), "Figlia salvata");
    EXPECT_EQ(column("STATO", child).toString(), c.locked ? "Pianificata" : "Eseguita");
  }
}

TEST_F(AttivitaTest, AnOverlapIsAskedAndNoWritesNothing) {
  activity("Alle nove", op, today, "Pianificata", "9:00", "1:00");
  Attivita *w = open();
  const QString question = "L'attività che si sta inserendo è in conflitto con altre attivita continuare";

  // Beside one other open activity of the day: free when it does not overlap it.
  click("Nuovo");
  fill(w, "Prima", today, QTime(10, 0), QTime(0, 30));
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("ACTIVITY"), 2);
  db.exec("DELETE FROM ACTIVITY WHERE TITOLO='Prima'");

  // Overlapping the only other one, and overlapping one of two: both asked.
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "two others" : "one other");
    if (second) activity("Alle undici", op, today, "In Corso", "11:00", "1:00");
    for (Ui::Answer a : {Ui::Answer::No, Ui::Answer::Yes}) {
      SCOPED_TRACE(a == Ui::Answer::No ? "No" : "Yes");
      click("Nuovo");
      fill(w, "Sovrapposta", today, QTime(9, 30), QTime(0, 30));
      boxes.answer(a);
      click("Salva");
      expectBox(question, "Attività Sovrapposte", Ui::Icon::None);
      EXPECT_EQ(count("ACTIVITY", "TITOLO='Sovrapposta'"), a == Ui::Answer::Yes ? 1 : 0);
      EXPECT_EQ(recordButtons().left(1), "1");
    }
    EXPECT_EQ(w->activityId(),
              db.scalar("SELECT ACTIVITY_ID FROM ACTIVITY WHERE TITOLO='Sovrapposta'").toInt());
    db.exec("DELETE FROM ACTIVITY WHERE TITOLO='Sovrapposta'");
  }
}

TEST_F(AttivitaTest, AnEarlierPlannedDayPullsTheDueDateBack) {
  Attivita *w = open();
  click("Nuovo");
  const struct { int planned, due, expected; } cases[] = {{8, 9, 8}, {12, 9, 9}, {9, 9, 9}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.planned);
    w->Data_Pianificata->setValue(QDate(2024, 4, 10));
    w->Data_Scadenza->setValue(QDate(2024, 4, c.due));
    w->Data_Pianificata->setValue(QDate(2024, 4, c.planned));
    EXPECT_EQ(w->Data_Scadenza->date(), QDate(2024, 4, c.expected));
  }
}

TEST_F(AttivitaTest, WhatASaveWritesBesideTheDetail) {
  const qint32 sala = insert("INSERT INTO SALE_RIUNIONI (DESCRIZIONE) VALUES ('Sala Grande')");
  Attivita *w = open();
  click("Nuovo");
  fill(w, "Nuova", today.addDays(2), QTime(15, 0), QTime(1, 30));
  w->Descrizione_Estesa->setPlainText("Portare i documenti");
  w->Avviso->setChecked(true);
  EXPECT_EQ(w->Tempo_Anticipo->currentText(), "Immediato");
  w->Tempo_Anticipo->setCurrentIndex(w->Tempo_Anticipo->findText("1 giorno"));
  w->Lock_Child->setChecked(true);
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  const qint32 id = w->activityId();
  ASSERT_EQ(count("ACTIVITY", QString("ACTIVITY_ID=%1").arg(id)), 1);
  EXPECT_EQ(count("ACTIVITY",
                  QString("ACTIVITY_ID=%1 AND DESCRIZIONE_ESTESA='Portare i documenti' AND AVVISO=-1 AND "
                          "TEMPO_ANTICIPO=1440 AND LOCK_CHILD=-1 AND SALE_RIUNIONI_ID IS NULL AND "
                          "ORA_PIANIFICATA='15:00:00' AND TEMPO_STIMATO='01:30:00' AND "
                          "DATA_CREAZIONE='2024-03-11' AND CREATA_DA=%2 AND DOWNLOAD=-1 AND SHOWALERT=-1")
                      .arg(id)
                      .arg(op)),
            1);
  EXPECT_EQ(w->Sala->text(), "Nessuna Sala");

  // Saved again by another operator: creation day and author are the save's, and the row is
  // to be exported again; a cleared reminder stores no advance; the room picked is kept.
  db.exec(
      QString("UPDATE ACTIVITY SET DATA_CREAZIONE='2024-01-01', DOWNLOAD=0 WHERE ACTIVITY_ID=%1").arg(id));
  OperatoreCorrente().setItem("Employee_Id", employees[2]);
  click("Modifica");
  w->Avviso->setChecked(false);
  EXPECT_EQ(w->Tempo_Anticipo->currentIndex(), -1);
  w->Sale_Riunioni_Id->setText(QString::number(sala));
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("ACTIVITY", QString("ACTIVITY_ID=%1 AND AVVISO=0 AND TEMPO_ANTICIPO=0 AND DOWNLOAD=-1 AND "
                                      "DATA_CREAZIONE='2024-03-11' AND CREATA_DA=%2 AND SALE_RIUNIONI_ID=%3")
                                  .arg(id)
                                  .arg(employees[2])
                                  .arg(sala)),
            1);
  EXPECT_EQ(w->Sala->text(), "Sala Grande");

  // A room deleted since: shown as none, kept by a save; a key that is no number is refused.
  db.exec(QString("DELETE FROM SALE_RIUNIONI WHERE SALE_RIUNIONI_ID=%1").arg(sala));
  w->CList1->setRecordID(id);
  EXPECT_EQ(w->Sala->text(), "Nessuna Sala");
  click("Modifica");
  click("Salva");
  EXPECT_EQ(column("SALE_RIUNIONI_ID", id).toInt(), sala);
  click("Modifica");
  w->Sale_Riunioni_Id->setText("12a");
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Dato non valido");
  EXPECT_TRUE(Main::ErrOnSave);
}

// A day, a due date or an hour half typed stays as typed while the window is without the keyboard
// (another program in front, minimised, a menu, the program's own box): the rest typed then makes
// the value the activity stores.
TEST_F(AttivitaTest, AValueHalfTypedWhileTheWindowWasAwayIsTheOneStoredWhenFinished) {
  Attivita *w = open();
  ASSERT_TRUE(w);
  const struct {
    const char *box, *before, *after, *stored;
  } values[] = {
      {"Data_Pianificata", "18/03", "/2025", "DATA_PIANIFICATA='2025-03-18'"},
      {"Data_Scadenza", "18/03", "/2025", "DATA_SCADENZA='2025-03-18'"},
      {"Ora_Pianificata", "9", ":45", "ORA_PIANIFICATA='09:45:00'"},
  };
  for (const auto &v : values) {
    for (const Interruption &i : kFrameInterruptions) {
      SCOPED_TRACE(QString("%1, %2").arg(v.box, i.name).toStdString());
      click("Nuovo");
      fill(w, "Telefonare", today, QTime(15, 0), QTime(0, 30));
      w->Data_Scadenza->setValue(today);
      typeInterrupted(w->findChild<DTPicker *>(v.box)->editor(), v.before, i.how, v.after);
      click("Salva");
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_EQ(count("ACTIVITY", v.stored), 1);
      db.exec("DELETE FROM ACTIVITY");
      boxes.clear();
    }
  }
}

// An activity changed in "Lista Attività" (its subject, its time or its day half typed), the window
// minimised with its own ▁ inside the frame and restored: still the same activity in Modifica, with
// the typing, the caret and the keyboard where they were. The rest typed wherever the keyboard is,
// Ctrl+S stores the activity as typed in one go: the value in its own field, nothing else changed.
TEST_F(AttivitaTest, AnActivityChangedInTheListKeepsItsTypingThroughItsOwnMinimise) {
  Attivita *w = open();
  ASSERT_TRUE(w);
  const struct {
    const char *box, *before, *after;
  } cases[] = {
      {"Titolo", " xy", ""},
      {"Ora_Pianificata", "14", ":20"},
      {"Data_Pianificata", "20/12", "/2025"},
  };
  // The activity as the user changes it, `type` typing into the box: the row stored, then deleted
  // (the next one takes the same hour without overlapping it).
  const auto enter = [&](const auto &type) {
    const qint32 id = activity("Telefonare", op, today);
    w->CList1->Refresh();
    w->CList1->setRecordID(id);
    click("Modifica");
    EXPECT_EQ(recordButtons(), "0011");
    type();
    saveAtKeyboard(w);
    EXPECT_EQ(boxes.count(), 0);
    boxes.clear();
    const QVariantMap row = db.row(QString("SELECT * FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(id));
    db.exec("DELETE FROM ACTIVITY");
    return row;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(QString("%1: %2, then %3").arg(c.box, c.before, c.after).toStdString());
    QWidget *control = w->findChild<QWidget *>(c.box);
    ASSERT_TRUE(control);
    auto *picker = qobject_cast<DTPicker *>(control);
    QWidget *box = picker ? picker->editor() : control;
    QLineEdit *line = picker ? box->findChild<QLineEdit *>() : qobject_cast<QLineEdit *>(box);
    const QVariantMap meant = enter([&] {
      clickInText(box, -1);
      typeInto(box, QString(c.before) + c.after);
    });
    const QVariantMap typed = enter([&] {
      clickInText(box, -1);
      typeInto(box, c.before);
      const QString half = line->text();
      interrupt(box, Away::OwnFrameMinimised, boxes);
      EXPECT_TRUE(w->isVisible());
      EXPECT_FALSE(w->Dettaglio->isHidden());
      EXPECT_FALSE(w->Titolo->isReadOnly());
      EXPECT_EQ(recordButtons(), "0011");
      EXPECT_EQ(QApplication::focusWidget(), box);
      EXPECT_EQ(line->text(), half);
      if (QString(c.box) == "Titolo") shot("lista-attivita-ripristinata-in-modifica");
      typeAtKeyboard(c.after);
    });
    expectSameRow(typed, meant, {"ACTIVITY_ID"});
  }
}

// "Esci" with a report being corrected in "Inserimento Rapportino", its window minimised with its
// own ▁, and an activity being changed in "Lista Attività" behind the cases window and the agenda
// that came forward (neither hides it): each is asked for, "No" to either leaves the program going
// with both as they were, still to save.
TEST_F(AttivitaTest, EsciAsksForAMinimisedReportAndAnActivityBehindTheAgenda) {
  registerTimereportsWindows();
  main->refreshCommands();
  OperatoreCorrente().setItem("Costo_Orario", "30");
  const qint32 cliente =
      insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Alfa','Cliente')");
  const qint32 voce = insert(
      "INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,TIPO_TARIFFA,IMPORTO,TIPO) VALUES "
      "('Consulenza',NULL,60,'Prestazione')");
  const qint32 report =
      insert(QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,"
                     "RAPPORTINI_VOCI_ID,TEMPO_IMPIEGATO,IMPORTO,IMPORTO_FATTURAZIONE,"
                     "DA_FATTURARE,NOTE_ESTESE) VALUES ('2024-03-11',%1,%2,%3,'01:00',30,60,-1,"
                     "'Nota')")
                 .arg(op)
                 .arg(cliente)
                 .arg(voce));
  const qint32 id = activity("Telefonare", op, today);

  main->menuItem("InserimentoRapportino")->trigger();
  auto *rapportini = WindowRegistry::instance().existing("Rapportini");
  ASSERT_TRUE(rapportini);
  auto *righe = rapportini->findChild<CList *>("CList1");
  auto *note = rapportini->findChild<QLineEdit *>("Note_Estese");
  ASSERT_TRUE(righe && note);
  righe->setRecordID(report);
  click("Modifica");
  ASSERT_EQ(recordButtons(), "0011");
  clickInText(note, -1);
  typeInto(note, " rivista");
  auto *frame = qobject_cast<QMdiSubWindow *>(rapportini->parentWidget());
  ASSERT_TRUE(frame);
  frame->showMinimized();

  Attivita *w = open();
  ASSERT_TRUE(w);
  w->CList1->setRecordID(id);
  click("Modifica");
  ASSERT_EQ(recordButtons(), "0011");
  clickInText(w->Titolo, -1);
  typeInto(w->Titolo, " al cliente");
  // The agenda and the cases window, coming forward, leave the activity being typed where it is.
  for (const char *front : {"Pratiche", "Agenda"}) {
    SCOPED_TRACE(front);
    main->Toolbar1_ButtonClick(front);
    QCoreApplication::processEvents();
    ASSERT_EQ(WindowRegistry::instance().activeChild(), WindowRegistry::instance().existing(front));
    EXPECT_TRUE(w->isVisible());
  }

  const QString domanda = "Le modifiche non salvate andranno perse. Chiudere comunque la finestra?";
  const auto stillAsLeft = [&] {
    EXPECT_FALSE(Startup::programEnded());
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_EQ(note->text(), "Nota rivista");
    EXPECT_FALSE(note->isReadOnly());
    EXPECT_EQ(w->Titolo->text(), "Telefonare al cliente");
    EXPECT_FALSE(w->Titolo->isReadOnly());
  };
  boxes.answer(Ui::Answer::No);
  main->menuItem("Esci")->trigger();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, domanda);
  boxes.clear();
  stillAsLeft();
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::No);
  main->menuItem("Esci")->trigger();
  ASSERT_EQ(boxes.count(), 2);
  QStringList asked{boxes.shown()[0].title, boxes.shown()[1].title};
  asked.sort();
  EXPECT_EQ(asked, QStringList({"Gestione Rapportini", "Lista Attivita"}));
  boxes.clear();
  stillAsLeft();

  // Both are still to save as typed.
  frame->showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(WindowRegistry::instance().activeChild(), rapportini);
  EXPECT_EQ(recordButtons(), "0011");
  pressKey(note, Qt::Key_S, Qt::ControlModifier);
  bringForward(w);
  EXPECT_EQ(recordButtons(), "0011");
  pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(
      db.scalar(QString("SELECT NOTE_ESTESE FROM RAPPORTINI WHERE RAPPORTINI_ID=%1").arg(report)).toString(),
      "Nota rivista");
  EXPECT_EQ(column("TITOLO", id).toString(), "Telefonare al cliente");
}

TEST_F(AttivitaTest, AFailedWriteKeepsWhatWasTyped) {
  db.refuseWrites("INSERT", "ACTIVITY", "disco pieno");
  Opener opener;
  Attivita *w = open();
  QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QDateTime, QDateTime(today, QTime(0, 0))),
                            Q_ARG(QDateTime, QDateTime(today, QTime(8, 30))), Q_ARG(QObject *, &opener),
                            Q_ARG(int, 0));
  w->Titolo->setText("Non salvata");
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Titolo->text(), "Non salvata");
  EXPECT_FALSE(w->Titolo->isReadOnly());
  EXPECT_EQ(opener.refreshed, 0);
  EXPECT_EQ(count("ACTIVITY"), 0);
}

// The agenda opening an activity while one is being typed: the same one comes forward as typed,
// another only once the user lets the typing go.
TEST_F(AttivitaTest, AnActivityBeingTypedIsKeptOrAskedForWhenTheAgendaOpensOne) {
  const qint32 typed = activity("Prima", op, today);
  const qint32 other = activity("Seconda", op, today.addDays(1));
  Opener opener;
  Attivita *w = open();
  ASSERT_TRUE(w);
  for (const ReachedAgain &c : kReachedAgain) {
    SCOPED_TRACE(c.how);
    QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, typed), Q_ARG(QObject *, &opener));
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    clickInText(w->Titolo, -1);
    typeInto(w->Titolo, " riunione");
    if (c.other) boxes.answer(c.answer);
    QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, c.other ? other : typed), Q_ARG(QObject *, &opener));
    expectReplaceAsked(c.other);
    EXPECT_TRUE(w->isVisible());
    if (c.answer == Ui::Answer::Yes) {
      EXPECT_EQ(w->activityId(), other);
      EXPECT_EQ(w->Titolo->text(), "Seconda");
      EXPECT_TRUE(w->Titolo->isReadOnly());
      EXPECT_EQ(recordButtons(), "1100");
      EXPECT_EQ(count("ACTIVITY", "TITOLO LIKE '% riunione'"), 0);
      continue;
    }
    EXPECT_EQ(w->activityId(), typed);
    EXPECT_EQ(w->Titolo->text(), "Prima riunione");
    EXPECT_FALSE(w->Titolo->isReadOnly());
    EXPECT_EQ(recordButtons(), "0011");
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("ACTIVITY", QString("ACTIVITY_ID=%1 AND TITOLO='Prima riunione'").arg(typed)), 1);
    db.exec(QString("UPDATE ACTIVITY SET TITOLO='Prima' WHERE ACTIVITY_ID=%1").arg(typed));
  }
}

TEST_F(AttivitaTest, ANewActivityNeverOffersTheAttachmentsOfTheOneShownBefore) {
  const qint32 earlier = activity("Aperta prima", op, today);
  Opener opener;
  auto newFromAgenda = [&](Attivita *w) {
    QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QDateTime, QDateTime(today, QTime(0, 0))),
                              Q_ARG(QDateTime, QDateTime(today, QTime(15, 30))), Q_ARG(QObject *, &opener),
                              Q_ARG(int, 0));
  };
  Attivita *w = open();
  ASSERT_TRUE(w);

  // Opened on an activity and closed, then a free half hour of the agenda double-clicked.
  QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, earlier), Q_ARG(QObject *, &opener));
  ASSERT_TRUE(on("Allega"));
  ASSERT_EQ(AllegaId(), earlier);
  click("Annulla");
  newFromAgenda(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->activityId(), 0);
  EXPECT_FALSE(on("Allega"));

  // The same from the list: a row shown, then "Nuovo".
  w->Restore_Object_Position();
  w->CList1->setRecordID(earlier);
  ASSERT_TRUE(on("Allega"));
  click("Nuovo");
  EXPECT_FALSE(on("Allega"));

  // Once saved, the new activity offers its own attachments.
  fill(w, "Nuova", today, QTime(16, 0), QTime(0, 30));
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  const qint32 saved = w->activityId();
  ASSERT_NE(saved, 0);
  ASSERT_NE(saved, earlier);
  EXPECT_TRUE(on("Allega"));
  EXPECT_EQ(AllegaId(), saved);
}

class AttivitaOperatoreTest : public AttivitaTest {
 protected:
  bool supervisor() const override { return false; }
};

TEST_F(AttivitaOperatoreTest, ANewActivityFromAnOpenerIsSavedForThePresetEmployee) {
  while (employees.size() < 7)
    employees << insert(QString("INSERT INTO EMPLOYEE (COGNOME) VALUES ('Dip%1')").arg(employees.size() + 1));
  ASSERT_EQ(employees[6], 7);
  auto *w = qobject_cast<Attivita *>(WindowRegistry::instance().load("Attivita"));
  ASSERT_TRUE(w);
  Opener opener;
  QWidget senzaRefresh;
  const QDate day(2024, 3, 14);
  int saved = 0;
  for (QObject *caller : {static_cast<QObject *>(&opener), static_cast<QObject *>(&senzaRefresh)}) {
    QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QDateTime, QDateTime(day, QTime(0, 0))),
                              Q_ARG(QDateTime, QDateTime(QDate(1899, 12, 30), QTime(8, 30))),
                              Q_ARG(QObject *, caller), Q_ARG(int, 7));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isShortMode());
    EXPECT_TRUE(w->Employee_Id->isHidden());
    EXPECT_EQ(w->Data_Pianificata->date(), day);
    w->Titolo->setText(QString("Dal calendario %1").arg(++saved));
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count("ACTIVITY", QString("TITOLO='Dal calendario %1' AND DATA_PIANIFICATA='2024-03-14' AND "
                                        "ORA_PIANIFICATA='08:30:00' AND EMPLOYEE_ID=7 AND CREATA_DA=%2")
                                    .arg(saved)
                                    .arg(op)),
              1);
  }
  EXPECT_EQ(opener.refreshed, 1);

  // Opened on one activity: compact, locked, its attachments offered.
  const qint32 id = activity("Aperta", op, day);
  QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, id), Q_ARG(QObject *, &opener));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Titolo->text(), "Aperta");
  EXPECT_TRUE(w->Titolo->isReadOnly());
  EXPECT_EQ(AllegaId(), id);
  EXPECT_EQ(AllegaTipo(), 0);
  EXPECT_EQ(recordButtons(), "1100");
  click("Annulla");
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(opener.refreshed, 1);
}

}  // namespace

#include "attivita_test.moc"

namespace {

// "Ricorrenza" on a stored activity only shown copies it as stored: no save, so no overlap question.
TEST_F(AttivitaTest, RecurrenceOfAShownActivityWritesAndAsksNothing) {
  StubWindow *ricorrenze = stub("Attivita_Ricorrenti", {"Activity_id"});
  const qint32 id = activity("Appuntamento", op, today.addDays(1), "Pianificata", "10:00", "1:00");
  activity("Telefonata", op, today.addDays(1), "Pianificata", "10:00", "1:00");
  activity("Visita", op, today.addDays(1), "Pianificata", "10:30", "1:00");
  Attivita *w = open();
  ASSERT_TRUE(w);
  w->Restore_Object_Position();
  w->CList1->setRecordID(id);
  ASSERT_EQ(w->activityId(), id);
  const QVariant scritta = column("DOWNLOAD", id);
  w->btnRicorrenza->click();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(ricorrenze->shown, 1);
  EXPECT_EQ(ricorrenze->seen.value("Activity_id").toInt(), id);
  EXPECT_EQ(column("DOWNLOAD", id), scritta) << "the stored row is not rewritten";
}

// A new entry opened from the agenda is not lost to the close box: asked first once typed in.
TEST_F(AttivitaTest, TheCloseBoxAsksBeforeDroppingANewEntry) {
  Opener opener;
  Attivita *w = open();
  ASSERT_TRUE(w);
  QMetaObject::invokeMethod(w, "ExtNew", Q_ARG(QDateTime, QDateTime(today, QTime(0, 0))),
                            Q_ARG(QDateTime, QDateTime(today, QTime(8, 30))), Q_ARG(QObject *, &opener),
                            Q_ARG(int, 0));
  w->Titolo->setText("Da non perdere");
  boxes.answer(Ui::Answer::No);
  EXPECT_FALSE(w->close());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Le modifiche non salvate andranno perse. Chiudere comunque la finestra?");
  EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Titolo->text(), "Da non perdere");
  click("Salva");
  EXPECT_EQ(count("ACTIVITY", "TITOLO='Da non perdere'"), 1);
}

// The alert's "Sì" lists the new activity or call in its window also when that window is the one
// in front already, so that it does not come forward anew.
class AvvisoTest : public AttivitaTest {
 protected:
  void yesListsTheNewRow(const char *entry, const char *window, const char *tipo, const QString &title,
                         const QString &text) {
    auto *w = openFromMenu<RegistryEditor>(entry, window);
    ASSERT_TRUE(w);
    ASSERT_EQ(WindowRegistry::instance().activeChild(), w);
    const qint32 id = insert(QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,CREATA_DA,"
                                     "DATA_PIANIFICATA,SHOWALERT) VALUES ('Da richiamare','%1','Pianificata',"
                                     "%2,%3,'2024-03-11',-1)")
                                 .arg(tipo)
                                 .arg(op)
                                 .arg(employees[1]));
    boxes.answer(Ui::Answer::Yes);
    Polling1_Timer();
    expectBox(text, title, Ui::Icon::None);
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
    EXPECT_GT(w->CList1->IndexOf(id), 0);
    EXPECT_EQ(count("ACTIVITY", "SHOWALERT<>0"), 0);
  }
};

TEST_F(AvvisoTest, TheYesOfANewActivityListsItInTheListInFront) {
  yesListsTheNewRow("ListaAttività", "Attivita", "Appuntamento", "Nuova Attività",
                    "Sono state rilevate nuove attività per lei, desidera aprire la finestra attività?");
}

TEST_F(AvvisoTest, TheYesOfANewCallListsItInTheListInFront) {
  yesListsTheNewRow("CallCenter", "Attivita_call_center", "Telefonata", "Nuova Telefonata",
                    "Sono state rilevate nuove telefonate per lei, aprire la finestra telefonate?");
  shot("windows-shot-callcenter");
}

// "Annulla" on a new record never leaves a row highlighted over the hidden detail.
TEST_F(AvvisoTest, AnnullaOnANewRecordLeavesNoRowHighlightedOverAHiddenDetail) {
  const struct {
    const char *entry, *window, *tipo;
  } cases[] = {{"ListaAttività", "Attivita", "Appuntamento"}, {"CallCenter", "Attivita_call_center", "Telefonata"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    const qint32 id = activity("Esistente", op, today, "Pianificata", "9:00", "1:00", c.tipo);
    auto *w = openFromMenu<RegistryEditor>(c.entry, c.window);
    ASSERT_TRUE(w);
    w->CList1->Refresh();  // the frame loaded it before the row was written
    ASSERT_NO_FATAL_FAILURE(newOverRowThenAnnulla(w->CList1, w->Dettaglio, id));
    EXPECT_FALSE(w->Dettaglio->isVisible());
    EXPECT_EQ(w->CList1->RecordID(), 0);
  }
}

// An activity saved from the case window, in the compact layout, is in "Lista Attività" opened
// afterwards from the menu, without a search.
TEST_F(AttivitaTest, ListaAttivitaListsTheActivitySavedFromTheCaseWindow) {
  registerTimereportsWindows();
  main->refreshCommands();
  Attivita *w = open();
  ASSERT_TRUE(w);
  const qint32 pratica = insert(QString("INSERT INTO PRATICHE (NOME,DATA_APERTURA,STATO,RESPONSABILE) VALUES "
                                        "('Bilancio','2024-03-01','In Corso',%1)")
                                    .arg(op));
  auto *pratiche = openFromMenu<Pratiche>("mnPratiche", "Pratiche");
  ASSERT_TRUE(pratiche);
  for (int i = 0; i < pratiche->trPratiche->topLevelItemCount(); ++i)
    if (pratiche->trPratiche->topLevelItem(i)->data(0, Qt::UserRole).toInt() == pratica)
      pratiche->trPratiche->setCurrentItem(pratiche->trPratiche->topLevelItem(i));
  ASSERT_EQ(pratiche->GetPratiche_Id(), pratica);
  pratiche->Command2->click();
  ASSERT_TRUE(w->isVisible());
  ASSERT_TRUE(w->CList1->isHidden());  // the compact layout
  clickInText(w->Titolo, -1);
  typeInto(w->Titolo, "raccolta documenti");
  pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(boxes.count(), 0);
  const qint32 id = db.scalar("SELECT ACTIVITY_ID FROM ACTIVITY WHERE TITOLO='raccolta documenti'").toInt();
  ASSERT_NE(id, 0);
  EXPECT_EQ(count("ACTIVITY", QString("ACTIVITY_ID=%1 AND PRATICHE_ID=%2").arg(id).arg(pratica)), 1);

  EXPECT_EQ(openFromMenu<Attivita>("ListaAttività", "Attivita"), w);
  EXPECT_FALSE(w->CList1->isHidden());
  EXPECT_GT(w->CList1->IndexOf(id), 0);
}

// An activity being typed, then "Nuovo" under the activities of a case in "Desktop Pratiche": "No"
// leaves it as typed in every field, neither the case nor its client put into it, and Ctrl+S saves
// it so; "Sì" lets the typing go for a new activity of the case and its client.
TEST_F(AttivitaTest, ANewActivityOfACaseAnsweredNoLeavesTheActivityBeingTypedAsTyped) {
  registerTimereportsWindows();
  main->refreshCommands();
  const qint32 conti =
      insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Mobilificio Conti','Cliente')");
  const qint32 moretti =
      insert("INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA) VALUES ('Idraulica Moretti','Cliente')");
  const qint32 pratica =
      insert(QString("INSERT INTO PRATICHE (NOME,CLIENTI_ID,DATA_APERTURA,STATO,RESPONSABILE) "
                     "VALUES ('Apertura partita IVA',%1,'2024-03-01','In Corso',%2)")
                 .arg(moretti)
                 .arg(op));
  const qint32 id = activity("Inventario", op, today.addDays(1), "Pianificata", "11:00", "1:00");
  db.exec(QString("UPDATE ACTIVITY SET CLIENTI_ID=%1 WHERE ACTIVITY_ID=%2").arg(conti).arg(id));
  for (const Ui::Answer answer : {Ui::Answer::No, Ui::Answer::Yes}) {
    SCOPED_TRACE(answer == Ui::Answer::No ? "No" : "Sì");
    Attivita *w = open();
    ASSERT_TRUE(w);
    w->CList1->setRecordID(id);
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    clickInText(w->Titolo, -1);
    typeInto(w->Titolo, " XA2");
    const std::string typed = fieldsShown(w);

    auto *pratiche = openFromMenu<Pratiche>("mnPratiche", "Pratiche");
    ASSERT_TRUE(pratiche);
    for (int i = 0; i < pratiche->trPratiche->topLevelItemCount(); ++i)
      if (pratiche->trPratiche->topLevelItem(i)->data(0, Qt::UserRole).toInt() == pratica)
        pratiche->trPratiche->setCurrentItem(pratiche->trPratiche->topLevelItem(i));
    ASSERT_EQ(pratiche->GetPratiche_Id(), pratica);
    boxes.answer(answer);
    pratiche->Command2->click();
    expectReplaceAsked(true);
    EXPECT_TRUE(w->isVisible());
    if (answer == Ui::Answer::Yes) {
      EXPECT_EQ(w->activityId(), 0);
      EXPECT_EQ(w->Pratiche_Id->GetValue(), pratica);
      EXPECT_EQ(w->Clienti_Id->GetValue(), moretti);
      EXPECT_EQ(column("TITOLO", id).toString(), "Inventario XA2");
      click("Annulla");
      continue;
    }
    EXPECT_EQ(w->activityId(), id);
    EXPECT_EQ(fieldsShown(w), typed);
    EXPECT_EQ(recordButtons(), "0011");
    pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(column("TITOLO", id).toString(), "Inventario XA2");
    EXPECT_EQ(column("CLIENTI_ID", id).toInt(), conti);
    EXPECT_TRUE(column("PRATICHE_ID", id).isNull());
  }
  EXPECT_EQ(count("ACTIVITY"), 1);
}

// After a save the list is read again: the saved activity it still holds is shown highlighted and
// locked, and "Modifica" opens it again for what is typed next; one it leaves out (a colleague's
// while the list shows the operator's, a state the list does not show) leaves no detail behind
// that takes typing no "Salva" would write.
TEST_F(AttivitaTest, ASaveTheListLeavesOutLeavesNoDetailBehind) {
  activity("Gia in lista", op, today.addDays(1), "Pianificata", "9:00", "1:00");
  Attivita *w = open();
  ASSERT_TRUE(w);
  const struct {
    const char *titolo;
    int dipendente;  // index into employees
    const char *stato;
    bool listed;
  } cases[] = {
      {"Per Bianchi", 1, "Pianificata", false},
      {"Gia eseguita", 0, "Eseguita", false},
      {"Mia pianificata", 0, "Pianificata", true},
  };
  int hour = 9;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.titolo);
    pressKey(w->CList1, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(recordButtons(), "0011");
    clickInText(w->Titolo, -1);
    typeInto(w->Titolo, c.titolo);
    w->Employee_Id->SetValue(employees[c.dipendente]);
    w->Stato->SetValue(c.stato);
    w->Ora_Pianificata->setValue(QTime(++hour, 0));
    pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(boxes.count(), 0);
    const qint32 id =
        db.scalar(QString("SELECT ACTIVITY_ID FROM ACTIVITY WHERE TITOLO='%1'").arg(c.titolo)).toInt();
    ASSERT_NE(id, 0);
    EXPECT_EQ(w->CList1->IndexOf(id) > 0, c.listed);
    EXPECT_EQ(recordButtons(), c.listed ? "1100" : "1000");
    EXPECT_EQ(w->Dettaglio->isVisible(), c.listed);
    EXPECT_EQ(w->CList1->RecordID(), c.listed ? id : 0);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && w->Dettaglio->isAncestorOf(focus) && focus->isVisible())
        << "the keyboard is left in the saved detail";
    if (!c.listed) continue;
    EXPECT_TRUE(w->Titolo->isReadOnly());
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    clickInText(w->Titolo, -1);
    typeInto(w->Titolo, " bis");
    pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(column("TITOLO", id).toString(), QString(c.titolo) + " bis");
    EXPECT_TRUE(w->Titolo->isReadOnly());
  }
}

// Ctrl+N in "Lista Attività" proposes the employee the list is filtered on, else the operator;
// never the assignee of the activity saved before.
TEST_F(AttivitaTest, CtrlNProposesTheFilteredEmployeeOrTheOperator) {
  Attivita *w = open();
  ASSERT_TRUE(w);
  pressKey(w->CList1, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Employee_Id->GetValue(), op);
  clickInText(w->Titolo, -1);
  typeInto(w->Titolo, "Per Bianchi");
  w->Employee_Id->SetValue(employees[1]);
  pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("ACTIVITY", QString("TITOLO='Per Bianchi' AND EMPLOYEE_ID=%1").arg(employees[1])), 1);

  const struct {
    const char *what;
    qint32 filtro;
    qint32 proposto;
  } cases[] = {
      {"the list of the operator's activities", op, op},
      {"a colleague's list", employees[2], employees[2]},
      {"no employee chosen", 0, op},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    w->Dipendente->SetValue(c.filtro);
    pressKey(w->CList1, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(recordButtons(), "0011");
    EXPECT_EQ(w->Employee_Id->GetValue(), c.proposto);
    click("Annulla");
  }
}

}  // namespace
