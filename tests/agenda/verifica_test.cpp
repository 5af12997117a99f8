/*
 * Tests of the two supervisor windows on activities: reassigning activities from one employee to
 * another over a date range, and stamping the verifier and day on the activities ticked in a list.
 * Message boxes are answered in advance with boxes.answer and then checked with expectBox. The
 * rows are built around the fixed day `today`. Each window is also shown to refuse writing once
 * the supervisor right is withdrawn while it is open. A fixture whose operator is not a supervisor
 * shows that neither window opens from its menu.
 */
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "agenda/attivitaverifica.h"
#include "agenda/riassegnazioneattivita.h"
#include "agenda_fixture.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"

namespace {

const QDate today(2024, 3, 11);

QList<qint32> listed(CList *list) {
  QList<qint32> ids;
  // Items whose Id is 0 carry no record and are skipped, so only real rows are compared.
  for (const CListItem &item : list->Items())
    if (item.Id() != 0) ids << item.Id();
  return ids;
}

class RiassegnazioneAttivitaTest : public AgendaTest {
 protected:
  // The employee and the alert flag of a row, as "employee/alert/creator".
  QString row(qint32 id) {
    // Any nonzero SHOWALERT reads as 1. A reassigned row with destination 12 and creator 5
    // therefore reads "12/1/5".
    return QString("%1/%2/%3")
        .arg(column("EMPLOYEE_ID", id).toInt())
        .arg(column("SHOWALERT", id).toInt() != 0 ? 1 : 0)
        .arg(column("CREATA_DA", id).toInt());
  }
};

// The moved rows include Eseguita and Annullata ones, so state does not filter. The range covers
// both of its ends, today-1 and today+1. The kept rows lie just outside the range or belong to
// another employee.
TEST_F(RiassegnazioneAttivitaTest, MovesEveryRowOfTheOriginPlannedInTheRange) {
  const qint32 origine = employees[1], destinazione = employees[2];
  const QList<qint32> moved{
      activity("Primo giorno", origine, today.addDays(-1)),
      activity("Telefonata", origine, today, "Pianificata", "9:00", "1:00", "Telefonata"),
      activity("Eseguita", origine, today, "Eseguita"),
      activity("Annullata", origine, today, "Annullata"),
      activity("Riunione", origine, today.addDays(1), "Pianificata", "9:00", "1:00", "Riunione"),
  };
  const QList<qint32> kept{activity("Prima", origine, today.addDays(-2)),
                           activity("Dopo", origine, today.addDays(2)), activity("Di altri", op, today)};
  // With every alert cleared, any SHOWALERT left nonzero afterwards can only come from the
  // reassignment.
  db.exec("UPDATE ACTIVITY SET SHOWALERT=0");

  auto *w = openFromMenu<Riassegnazione_Attivita>("RiasAtt", "Riassegnazione_Attivita");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Riassegnazione Attività");
  w->DataIni->setValue(today.addDays(-1));
  w->DataFine->setValue(today.addDays(1));

  // Both employees are required; nothing is asked or written without them.
  const struct { qint32 origine, destinazione; } missing[] = {{origine, 0}, {0, destinazione}, {0, 0}};
  // Each incomplete pair must raise the same "mandatory fields" box and write nothing.
  for (const auto &m : missing) {
    SCOPED_TRACE(QString("%1 -> %2").arg(m.origine).arg(m.destinazione).toStdString());
    w->Origine->SetValue(m.origine);
    w->Destinazione->SetValue(m.destinazione);
    boxes.answer(Ui::Answer::Ok);
    w->Command1->click();
    expectBox("I Campi \"Dipendente Origine\" e \"Dipendente Destinazione\" sono obbligatori ",
              "Campi Obbligatori");
  }
  EXPECT_EQ(count("ACTIVITY", "SHOWALERT<>0"), 0);

  w->Origine->SetValue(origine);
  w->Destinazione->SetValue(destinazione);
  // Answering No to the confirmation leaves every row as it was.
  boxes.answer(Ui::Answer::No);
  w->Command1->click();
  expectBox("Procedere con il riassegnamento delle attività?", "Conferma Operazione", Ui::Icon::None);
  EXPECT_EQ(count("ACTIVITY", "SHOWALERT<>0"), 0);

  // Yes both confirms and writes. The box is cleared, since its text is checked in the next test.
  boxes.answer(Ui::Answer::Yes);
  w->Command1->click();
  boxes.clear();
  for (qint32 id : moved) {
    SCOPED_TRACE(column("TITOLO", id).toString().toStdString());
    EXPECT_EQ(row(id), QString("%1/1/%2").arg(destinazione).arg(origine));  // the creator stays
  }
  for (qint32 id : kept) {
    SCOPED_TRACE(column("TITOLO", id).toString().toStdString());
    // The last kept row belongs to op. The others stay with the origin, and none of them is
    // flagged.
    EXPECT_EQ(column("EMPLOYEE_ID", id).toInt(), id == kept.last() ? op : origine);
    EXPECT_EQ(column("SHOWALERT", id).toInt(), 0);
  }

  // An end before the start moves nothing.
  w->DataIni->setValue(today.addDays(2));
  // After the first move, the origin keeps only the two rows outside the old range. An inverted
  // range leaves that count at 2.
  w->DataFine->setValue(today.addDays(-2));
  boxes.answer(Ui::Answer::Yes);
  w->Command1->click();
  boxes.clear();
  EXPECT_EQ(count("ACTIVITY", QString("EMPLOYEE_ID=%1").arg(origine)), 2);

  // The right is checked again before writing.
  OperatoreCorrente().setItem("Supervisore", false);
  w->DataIni->setValue(today.addDays(-2));
  w->DataFine->setValue(today.addDays(2));
  boxes.answer(Ui::Answer::Ok);
  w->Command1->click();
  expectBox("Funzione riservata al supervisore", "Accesso Negato");
  EXPECT_EQ(count("ACTIVITY", QString("EMPLOYEE_ID=%1").arg(origine)), 2);
}

// A window's own button reads the dates being typed as the toolbar's "Salva" does: a day that
// does not exist is said so, and the button does nothing else.
TEST_F(RiassegnazioneAttivitaTest, ADayThatDoesNotExistTypedBeforeRiassegnaStopsIt) {
  const qint32 origine = employees[1], destinazione = employees[2];
  const qint32 id = activity("Fine mese", origine, QDate(2024, 2, 29));
  auto *w = openFromMenu<Riassegnazione_Attivita>("RiasAtt", "Riassegnazione_Attivita");
  ASSERT_TRUE(w);
  w->Origine->SetValue(origine);
  w->Destinazione->SetValue(destinazione);
  w->DataIni->setValue(QDate(2024, 2, 1));
  // The picker's inner QDateTimeEdit receives the keystrokes, as it would from the keyboard.
  QDateTimeEdit *fine = w->DataFine->editor();
  clickInText(fine, 0);
  pressKey(fine, Qt::Key_A, Qt::ControlModifier);
  typeInto(fine, "30022024");
  // The click takes the focus from the box, which reads the date as leaving it does.
  boxExpected();
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  expectBox("Il giorno 30/02/2024 non esiste.", "Errore Immissione Data");
  EXPECT_EQ(column("EMPLOYEE_ID", id).toInt(), origine);

  clickInText(fine, 0);
  pressKey(fine, Qt::Key_A, Qt::ControlModifier);
  typeInto(fine, "29022024");
  boxes.answer(Ui::Answer::Yes);
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  expectBox("Procedere con il riassegnamento delle attività?", "Conferma Operazione", Ui::Icon::None);
  // Once the 29th is typed over the wrong day, the picker holds it. The activity of 29 February,
  // now inside the range, is moved.
  EXPECT_EQ(w->DataFine->date(), QDate(2024, 2, 29));
  EXPECT_EQ(column("EMPLOYEE_ID", id).toInt(), destinazione);
}

// Four plain activities are created, plus a call, which the verification list leaves out. "mia" is
// stamped by op and "collega" by employees[1]. The other two start unstamped.
class AttivitaVerificaTest : public AgendaTest {
 protected:
  void SetUp() override {
    AgendaTest::SetUp();
    nuova = activity("Nuova", employees[1], today);
    altra = activity("Altra", employees[2], today.addDays(-1));
    mia = activity("Verificata da me", employees[1], today.addDays(-2));
    collega = activity("Verificata da un collega", employees[2], today.addDays(-3));
    activity("Telefonata", employees[1], today, "Pianificata", "9:00", "1:00", "Telefonata");
    db.exec(QString("UPDATE ACTIVITY SET VERIFICATA_DA=%1,VERIFICATA_IL='2024-01-05' WHERE ACTIVITY_ID=%2")
                .arg(op)
                .arg(mia));
    db.exec(QString("UPDATE ACTIVITY SET VERIFICATA_DA=%1,VERIFICATA_IL='2024-02-01' WHERE ACTIVITY_ID=%2")
                .arg(employees[1])
                .arg(collega));
  }
  Attivita_Verifica *open() {
    return openFromMenu<Attivita_Verifica>("mnValidazioneAttivita", "Attivita_Verifica");
  }
  // The row is ticked through its list item, found by record id, rather than by a click.
  void tick(Attivita_Verifica *w, qint32 id, bool on) {
    w->CList1->ListItem(w->CList1->IndexOf(id)).setChecked(on);
  }
  // Every row's stamp, as "id:verifier:day".
  QStringList stamps() {
    QStringList out;
    for (qint32 id : {nuova, altra, mia, collega})
      out << QString("%1:%2:%3")
                 .arg(id)
                 .arg(column("VERIFICATA_DA", id).toString(), column("VERIFICATA_IL", id).toString());
    return out;
  }
  // Returns the stamp of one of the four rows, found by its position in the same order stamps()
  // uses.
  QString stamp(qint32 id) { return stamps()[QList<qint32>{nuova, altra, mia, collega}.indexOf(id)]; }
  // This is the stamp a verification by op is expected to write: op as the verifier and 2024-03-11
  // as the day.
  QString mine(qint32 id) { return QString("%1:%2:2024-03-11").arg(id).arg(op); }

  qint32 nuova = 0, altra = 0, mia = 0, collega = 0;
};

TEST_F(AttivitaVerificaTest, VerificaStampsTheTickedRowsAndClearsTheUnticked) {
  auto *w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Verifica Attivita");
  // The call made in SetUp is absent. The rows run from today back to today-3.
  EXPECT_EQ(listed(w->CList1), (QList<qint32>{nuova, altra, mia, collega}));  // no calls, newest first
  EXPECT_EQ(w->CList1->CheckedIds(), (QList<qint32>{mia, collega}));

  tick(w, nuova, true);
  tick(w, altra, true);
  tick(w, mia, false);
  w->btnVerifica->click();
  EXPECT_EQ(boxes.count(), 0);
  // Every ticked row is stamped afresh, so "collega" now carries op and today instead of its
  // earlier stamp. The unticked "mia" loses both fields.
  EXPECT_EQ(stamps(), (QStringList{mine(nuova), mine(altra), QString("%1::").arg(mia), mine(collega)}));
  EXPECT_EQ(w->CList1->CheckedIds(), (QList<qint32>{nuova, altra, collega}));

  // "Mostra verificate:" lists the verified rows only; a verifier no longer on file reads as none.
  w->Verificate->setChecked(true);
  w->Search->click();
  EXPECT_EQ(listed(w->CList1), (QList<qint32>{nuova, altra, collega}));
  // 999 is an id with no employee. After the refresh that row is no longer ticked, although the
  // database still holds a stamp for it.
  db.exec(QString("UPDATE ACTIVITY SET VERIFICATA_DA=999 WHERE ACTIVITY_ID=%1").arg(altra));
  w->CList1->Refresh();
  EXPECT_EQ(w->CList1->CheckedIds(), (QList<qint32>{nuova, collega}));

  // The selection buttons only tick.
  w->btnSelAll->click();
  // The list holds three rows here, so "select all" ticks three. Neither button touches the
  // database, which still has three stamps.
  EXPECT_EQ(w->CList1->CheckedIds().size(), 3);
  w->btnDeselAll->click();
  EXPECT_TRUE(w->CList1->CheckedIds().isEmpty());
  EXPECT_EQ(count("ACTIVITY", "VERIFICATA_DA IS NOT NULL"), 3);

  // A click shows the activity, locked.
  w->CList1->setRecordID(nuova);
  // Setting the record also sets the window's Activity_id and fills its detail.
  EXPECT_EQ(w->Activity_id, nuova);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_EQ(w->Titolo->text(), "Nuova");
  EXPECT_TRUE(w->Titolo->isReadOnly());

  // The right is checked again before writing.
  OperatoreCorrente().setItem("Supervisore", false);
  boxes.answer(Ui::Answer::Ok);
  w->btnVerifica->click();
  expectBox("Funzione riservata al supervisore", "Accesso Negato");
  EXPECT_EQ(count("ACTIVITY", "VERIFICATA_DA IS NOT NULL"), 3);
}

TEST_F(AttivitaVerificaTest, AFailedClearLeavesEveryStampAsItWas) {
  auto *w = open();
  ASSERT_TRUE(w);
  // The refused write is an UPDATE that clears a stamp, failing with the text "disco pieno".
  // Unticking "collega" makes the button attempt one.
  db.refuseWrites("UPDATE", "ACTIVITY", "disco pieno",
                  "NEW.VERIFICATA_DA IS NULL AND OLD.VERIFICATA_DA IS NOT NULL");
  const QStringList before = stamps();
  tick(w, nuova, true);
  tick(w, collega, false);
  boxes.answer(Ui::Answer::Ok);
  // A write to "nuova" is refused along with the clear, so this button's writes land entirely or
  // not at all.
  w->btnVerifica->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  boxes.clear();
  EXPECT_EQ(stamps(), before);
  // After the failure, the list is read again from the unchanged stamps, so the ticks go back to
  // the two stamped rows.
  EXPECT_EQ(w->CList1->CheckedIds(), (QList<qint32>{mia, collega}));  // reloaded all the same
}

class SupervisoreNegatoTest : public AgendaTest {
 protected:
  // The fixture's operator is made a non-supervisor, so both menu entries are used without the
  // right.
  bool supervisor() const override { return false; }
};

TEST_F(SupervisoreNegatoTest, NeitherWindowOpensForOthers) {
  const struct {
    const char *entry, *window;
  } cases[] = {{"RiasAtt", "Riassegnazione_Attivita"}, {"mnValidazioneAttivita", "Attivita_Verifica"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    boxes.answer(Ui::Answer::Ok);
    // Each menu entry shows "Accesso Negato" and registers no window.
    main->menuItem(c.entry)->trigger();
    expectBox("Funzione riservata al supervisore", "Accesso Negato");
    EXPECT_EQ(WindowRegistry::instance().existing(c.window), nullptr);
  }
}

}  // namespace
