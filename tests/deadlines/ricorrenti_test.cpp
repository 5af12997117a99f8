/*
 * Tests the window that turns one source activity into a series of dated copies. Each test opens
 * it through WindowRegistry and sets the Activity_id property. It then picks a daily, weekly or
 * monthly pattern and an end rule, queues answers for the message boxes it expects, presses Ok,
 * and checks the boxes shown, whether the window closed, and the ACTIVITY rows written. SetUp
 * inserts one source row per test, and a copy is any other ACTIVITY row, so counts and dates
 * assume the fixture starts with an empty table. Answers are queued before the click and are taken
 * in order: one for the count question, then one for the notice that follows it.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

#include "controls/dtpicker.h"
#include "deadlines/attivitaricorrenti.h"
#include "deadlines/ricorrenza.h"
#include "deadlines_fixture.h"

namespace {

// Fixture adding the source activity that every test copies; the copies are then told apart from
// it by id alone.
class RicorrentiTest : public DeadlinesTest {
 protected:
  void SetUp() override {
    DeadlinesTest::SetUp();
    // The source's due date, creator, creation day, PRATICHE_ID and PARENT_ACTIVITY_ID all differ
    // from what the copies are expected to carry, so the daily test can tell inherited fields from
    // reset ones.
    sorgente = insert(
        "INSERT INTO ACTIVITY (TITOLO,DESCRIZIONE_ESTESA,TIPO,STATO,EMPLOYEE_ID,CLIENTI_ID,DATA_PIANIFICATA,"
        "ORA_PIANIFICATA,DATA_SCADENZA,TEMPO_STIMATO,PRATICHE_ID,PARENT_ACTIVITY_ID,CREATA_DA,DATA_CREAZIONE)"
        " "
        "VALUES ('Bilancio','Chiusura','Lavoro','In corso'," +
        QString::number(dipendente) + ",7,'2023-12-01','09:30','2023-12-15','01:30',5,3," +
        QString::number(collega) + ",'2023-11-30')");
  }
  // The window shown as its opener shows it, for source activity `id`.
  Attivita_Ricorrenti *apri(int id) {
    // qobject_cast yields null if the registry returns some other widget; EXPECT is used because
    // gtest's ASSERT only works in functions returning void.
    auto *w = qobject_cast<Attivita_Ricorrenti *>(WindowRegistry::instance().open("Attivita_Ricorrenti"));
    EXPECT_TRUE(w);
    if (!w) return nullptr;
    // Setting the id is what enables btnOk, as the daily test checks by opening with 0 first.
    w->setProperty("Activity_id", id);
    w->show();
    return w;
  }
  // Fields are line edits, so step and count go in as text; step 2, count 3 from 1 January gives
  // the 3rd, 5th and 7th, since the first date is one step after the start.
  void giornaliera(Attivita_Ricorrenti *w, const QString &step, const QString &n) {
    w->opGiorno->setChecked(true);
    w->OgniXGiorni->setText(step);
    w->opNOccorrenze->setChecked(true);
    w->nOccorrenze->setText(n);
    w->DataInizio->setValue(QDate(2024, 1, 1));
  }
  qint64 copie() { return count("ACTIVITY", "ACTIVITY_ID<>" + QString::number(sorgente)); }
  // The planned days of the copies, in `order`, as "YYYY-MM-DD YYYY-MM-DD ...".
  QString giorniDelleCopie(const QString &order) {
    // `order` is spliced into the SQL as it stands, so callers pass a column name.
    DAL::Recordset rs = db.db().query("SELECT DATA_PIANIFICATA FROM ACTIVITY WHERE ACTIVITY_ID<>" +
                                      QString::number(sorgente) + " ORDER BY " + order);
    QStringList giorni;
    for (; !rs.Eof(); rs.MoveNext()) giorni << rs.Fields(0).toDate().toString(Qt::ISODate);
    return giorni.join(' ');
  }

  // Set by SetUp to the id returned by the insert.
  qint32 sorgente = 0;
};

// Enter in a box of the pattern presses "Ok", as in a dialog.
TEST_F(RicorrentiTest, EnterPressesOk) {
  Attivita_Ricorrenti *w = apri(sorgente);
  ASSERT_TRUE(w);
  giornaliera(w, "2", "3");
  // The window is made active and the count box focused so the Return key reaches it as from the
  // keyboard.
  QApplication::setActiveWindow(w->window());
  w->nOccorrenze->setFocus();
  // Yes answers the count question and Ok the success notice; a count of 2 proves Return ran the
  // whole Ok path.
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  QTest::keyClick(w->nOccorrenze, Qt::Key_Return);
  EXPECT_EQ(boxes.count(), 2);
  EXPECT_EQ(copie(), 3);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(RicorrentiTest, DailyCopiesCarryTheSourceOnTheirOwnDates) {
  // Opened with id 0 first to show that Ok stays disabled until a real source is set.
  Attivita_Ricorrenti *w = apri(0);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Attivita Ricorrente");
  EXPECT_FALSE(w->btnOk->isEnabled());
  w->setProperty("Activity_id", sorgente);
  EXPECT_TRUE(w->btnOk->isEnabled());
  giornaliera(w, "2", "3");

  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  // Snapshot taken just before the click, so the difference counts only this click's series
  // calculations.
  const int calcolate = Ricorrenza::serieCalcolate();
  w->btnOk->click();
  EXPECT_EQ(Ricorrenza::serieCalcolate() - calcolate, 1);  // the dates counted are the dates written
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.shown()[0].text, "Verranno generate 3,Continuare?");
  EXPECT_EQ(boxes.shown()[0].title, "Generazione Attivita");
  EXPECT_EQ(boxes.shown()[0].buttons, Ui::Buttons::YesNo);
  EXPECT_EQ(boxes.shown()[1].text, "Attivita Generate con successo");
  EXPECT_EQ(boxes.shown()[1].title, "Generazione Completata");
  EXPECT_FALSE(w->isVisible());

  // Column order matters: the checks below read the fields by index 0 to 11.
  DAL::Recordset rs = db.db().query(
      "SELECT DATA_PIANIFICATA,DATA_SCADENZA,DATA_CREAZIONE,CREATA_DA,STATO,EMPLOYEE_ID,CLIENTI_ID,TITOLO,"
      "TEMPO_STIMATO,ORA_PIANIFICATA,PARENT_ACTIVITY_ID,PRATICHE_ID FROM ACTIVITY WHERE ACTIVITY_ID<>" +
      QString::number(sorgente) + " ORDER BY ACTIVITY_ID");
  QStringList date;
  for (; !rs.Eof(); rs.MoveNext()) {
    date << rs.Fields(0).toDate().toString(Qt::ISODate);
    // Each copy is due on its own planned day, not with the source's two-week gap.
    EXPECT_EQ(rs.Fields(1).toDate(), rs.Fields(0).toDate());
    // Creation day and creator are reset to today and to supervisore, not taken from the source's
    // 2023-11-30 and collega.
    EXPECT_EQ(rs.Fields(2).toDate(), oggi());
    EXPECT_EQ(rs.Fields(3).toInt(), supervisore);
    EXPECT_EQ(rs.Fields(4).toString(), "In corso");
    EXPECT_EQ(rs.Fields(5).toInt(), dipendente);
    EXPECT_EQ(rs.Fields(6).toInt(), 7);
    EXPECT_EQ(rs.Fields(7).toString(), "Bilancio");
    EXPECT_EQ(rs.Fields(8).toTime(), QTime(1, 30));
    EXPECT_EQ(rs.Fields(9).toTime(), QTime(9, 30));
    // Parent and practice links are not carried over, although the source has 3 and 5.
    EXPECT_TRUE(rs.Fields(10).isNull());
    EXPECT_TRUE(rs.Fields(11).isNull());
  }
  // Start 1 January, step 2: 1+2=3, 3+2=5, 5+2=7.
  EXPECT_EQ(date.join(' '), "2024-01-03 2024-01-05 2024-01-07");
}

// "Mensile, Al giorno 31": every month on the 31st, or on its last day when it is shorter.
TEST_F(RicorrentiTest, MonthlyOnThe31stKeepsTheDayAfterAShortMonth) {
  Attivita_Ricorrenti *w = apri(sorgente);
  ASSERT_TRUE(w);
  w->opMensile->setChecked(true);
  w->alGiorno->setChecked(true);
  w->GiornoMese->setText("31");
  w->opNOccorrenze->setChecked(true);
  w->nOccorrenze->setText("4");
  // From 1 December 2024 the 31st of each month is asked for; February 2025 has 28 days.
  w->DataInizio->setValue(QDate(2024, 12, 1));
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  w->btnOk->click();
  ASSERT_EQ(boxes.count(), 2);
  // March returns to the 31st, so each month's day comes from the field, not from the month
  // before.
  EXPECT_EQ(giorniDelleCopie("DATA_PIANIFICATA"), "2024-12-31 2025-01-31 2025-02-28 2025-03-31");
}

TEST_F(RicorrentiTest, PatternsThatYieldNothingOrCannotBeUsedWriteNothing) {
  // Template for refused fields; %1 is the label of the offending box.
  const QString nonValido = QStringLiteral("Il valore del campo \"%1\" non è valido");
  const struct {
    const char *caso;
    std::function<void(Attivita_Ricorrenti *)> imposta;
    QString testo, titolo;
  } cases[] = {
      {"end before start + step",
       [](Attivita_Ricorrenti *w) {
         // End 2 January with start 1 January and step 2: the first date, the 3rd, is already past
         // the end, so the question reports 0.
         w->opDataTermine->setChecked(true);
         w->DataFine->setValue(QDate(2024, 1, 2));
       },
       "Verranno generate 0,Continuare?", "Generazione Attivita"},
      {"no occurrence", [](Attivita_Ricorrenti *w) { w->nOccorrenze->setText("0"); },
       "Verranno generate 0,Continuare?", "Generazione Attivita"},
      {"step 0", [](Attivita_Ricorrenti *w) { w->OgniXGiorni->setText("0"); }, nonValido.arg("Ogni"),
       "Dato non valido"},
      {"weekly step not a number",
       [](Attivita_Ricorrenti *w) {
         w->opSettimanale->setChecked(true);
         // "1,5" is not a whole number, so the weekly step is refused.
         w->nSettimane->setText("1,5");
       },
       nonValido.arg("Ogni"), "Dato non valido"},
      {"day of the month not a number",
       [](Attivita_Ricorrenti *w) {
         w->opMensile->setChecked(true);
         w->GiornoMese->setText("x");
       },
       nonValido.arg("Al Giorno"), "Dato non valido"},
      {"negative count", [](Attivita_Ricorrenti *w) { w->nOccorrenze->setText("-1"); },
       nonValido.arg("Fine Dopo"), "Dato non valido"},
      {"too many", [](Attivita_Ricorrenti *w) { w->nOccorrenze->setText("40000"); },
       "Impossibile generare più di 32767 elementi", "Generazione Attivita"},
      {"every 120 months 1000 times: past 9999",
       [](Attivita_Ricorrenti *w) {
         // From 2024, every 120 months reaches past year 9999 long before 1000 dates; the date
         // test finds the 799th date beyond it.
         w->opMensile->setChecked(true);
         w->OgniXMesi->setText("120");
         w->alGiorno->setChecked(true);
         w->GiornoMese->setText("20");
         w->nOccorrenze->setText("1000");
       },
       "La ricorrenza va oltre il 31/12/9999, l'ultima data che lo studio può registrare: ridurre le "
       "occorrenze o l'intervallo",
       "Generazione Attivita"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    Attivita_Ricorrenti *w = apri(sorgente);
    ASSERT_TRUE(w);
    // Every case starts from the same valid daily pattern and changes only what its lambda sets.
    giornaliera(w, "2", "3");
    c.imposta(w);
    // Only the cases whose first box is the count question go on to a second box.
    const bool domanda = c.testo.startsWith("Verranno");
    // The question path needs Yes and then Ok for the notice; a refused pattern shows one box,
    // answered with Ok.
    if (domanda) {
      boxes.answer(Ui::Answer::Yes);
      boxes.answer(Ui::Answer::Ok);
    } else {
      boxes.answer(Ui::Answer::Ok);
    }
    w->btnOk->click();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.shown()[0].text, c.testo);
    EXPECT_EQ(boxes.shown()[0].title, c.titolo);
    // Yes on an empty series is the ordinary end of a run; a refused pattern keeps the window.
    EXPECT_EQ(boxes.count(), domanda ? 2 : 1);
    // After an empty series the window closes; after a refusal it stays open for correction.
    EXPECT_EQ(w->isVisible(), !domanda);
    EXPECT_EQ(copie(), 0);
    // Clearing the box log and hiding the window keep one case's boxes and visibility out of the
    // next.
    boxes.clear();
    w->hide();
  }
}

TEST_F(RicorrentiTest, ACopyRefusedTakesTheWholeSeriesBack) {
  // The third of five copies: two written before it, two sent after it.
  db.refuseWrites("INSERT", "ACTIVITY", "rifiutata", "NEW.DATA_PIANIFICATA='2024-01-03'");
  Attivita_Ricorrenti *w = apri(sorgente);
  ASSERT_TRUE(w);
  // Step 1, five times from 1 January: the 2nd to the 6th, so the refused 3rd is the third copy.
  giornaliera(w, "1", "5");
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  w->btnOk->click();
  // None of the five copies remain, so the two written before the refused one were undone as well.
  EXPECT_EQ(copie(), 0);
  // The question, then the refused statement; no success notice.
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_TRUE(boxes.shown()[1].text.startsWith("Errore nell'esecuzione della query"))
      << boxes.shown()[1].text.toStdString();
  // On failure the window stays open and no success notice follows the error.
  EXPECT_TRUE(w->isVisible());
}

TEST_F(RicorrentiTest, EachUseStartsDailyFromTodayKeepingTheRest) {
  Attivita_Ricorrenti *w = apri(sorgente);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->opGiorno->isChecked());
  EXPECT_EQ(w->OgniXGiorni->text(), "1");
  EXPECT_EQ(w->nOccorrenze->text(), "10");
  EXPECT_TRUE(w->alGiorno->isChecked());
  EXPECT_EQ(w->GiornoMese->text(), "1");
  EXPECT_TRUE(w->opNOccorrenze->isChecked());
  EXPECT_EQ(w->DataInizio->date(), oggi());
  for (int i = 0; i < 7; ++i) {
    EXPECT_FALSE(w->GiorniSettimana[i]->isChecked());
    // Each weekday box carries its number 1 to 7 in the Tag property, matching the weekday numbers
    // the Ricorrenza functions take.
    EXPECT_EQ(w->GiorniSettimana[i]->property("Tag").toString(), QString::number(i + 1));
  }

  // Choosing monthly swaps the visible frame from the daily one to the monthly one.
  w->opMensile->setChecked(true);
  EXPECT_TRUE(w->frmMese->isVisible());
  EXPECT_FALSE(w->frmGiorno->isVisible());
  w->UltimoDelMese->setChecked(true);
  w->nOccorrenze->setText("2");
  // Last day of the month, twice, from 15 January 2024: the 31st, then the 29th of the leap
  // February.
  w->DataInizio->setValue(QDate(2024, 1, 15));
  // A weekday ticked while monthly is chosen does not affect the monthly dates, but it is kept for
  // the next use.
  w->GiorniSettimana[2]->setChecked(true);
  boxes.answer(Ui::Answer::Yes);
  boxes.answer(Ui::Answer::Ok);
  w->btnOk->click();
  EXPECT_EQ(giorniDelleCopie("ACTIVITY_ID"), "2024-01-31 2024-02-29");
  ASSERT_FALSE(w->isVisible());
  boxes.clear();

  // Showing the window again resets the criterion to daily and the start to today, and keeps every
  // other field as it was.
  w->show();
  EXPECT_TRUE(w->opGiorno->isChecked());
  EXPECT_TRUE(w->frmGiorno->isVisible());
  EXPECT_FALSE(w->frmMese->isVisible());
  EXPECT_FALSE(w->frmSettimanale->isVisible());
  EXPECT_EQ(w->DataInizio->date(), oggi());
  EXPECT_TRUE(w->UltimoDelMese->isChecked());
  EXPECT_EQ(w->nOccorrenze->text(), "2");
  EXPECT_TRUE(w->GiorniSettimana[2]->isChecked());
}

TEST_F(RicorrentiTest, ShownModallyItReturnsOnAnnullaAndStepsKeepTheFocusUntilNumeric) {
  // Opened without apri, so the window is not shown before showModal runs it.
  auto *w = qobject_cast<Attivita_Ricorrenti *>(WindowRegistry::instance().open("Attivita_Ricorrenti"));
  ASSERT_TRUE(w);
  w->setProperty("Activity_id", sorgente);
  bool provato = false;
  // The checks run from a zero-delay timer because showModal does not return until the window
  // closes; the timer fires inside the event loop it runs.
  QTimer::singleShot(0, w, [&] {
    QApplication::setActiveWindow(w);
    for (QLineEdit *box : {w->OgniXGiorni, w->nSettimane}) {
      SCOPED_TRACE(box->objectName().toStdString());
      // The weekly step box belongs to the weekly frame, so weekly is chosen before using it.
      if (box == w->nSettimane) w->opSettimanale->setChecked(true);
      box->setText("abc");
      box->setFocus(Qt::MouseFocusReason);
      w->DataInizio->setFocus(Qt::TabFocusReason);
      // Lets the focus change be delivered before it is checked.
      QCoreApplication::processEvents();
      // Non-numeric text holds the focus in the step box.
      EXPECT_TRUE(box->hasFocus());
      box->setText("3");
      w->DataInizio->setFocus(Qt::TabFocusReason);
      QCoreApplication::processEvents();
      // Numeric text lets the focus leave.
      EXPECT_FALSE(box->hasFocus());
    }
    // Marks that the timer ran, so the test cannot pass with none of the checks executed.
    provato = true;
    w->btnAnnulla->click();
  });
  // Here showModal returns true once Annulla has closed the window.
  EXPECT_TRUE(WindowRegistry::instance().showModal("Attivita_Ricorrenti"));
  EXPECT_TRUE(provato);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(copie(), 0);
  EXPECT_EQ(boxes.count(), 0);
}

// A pattern that falls on the source's own day leaves that day alone: the source is already there.
TEST_F(RicorrentiTest, NoCopyLandsOnTheSourcesOwnDay) {
  // Both cases start on Thursday 30 November 2023, the day before the source's 1 December.
  const struct {
    const char *caso;
    std::function<void(Attivita_Ricorrenti *)> imposta;
    const char *date;
  } cases[] = {
      {"every 2 weeks on Friday from the day before",
       [](Attivita_Ricorrenti *w) {
         w->opSettimanale->setChecked(true);
         w->nSettimane->setText("2");
         w->GiorniSettimana[4]->setChecked(true);  // Friday, as the source's 1 December 2023
       },
       "2023-12-15 2023-12-29"},
      {"every day from the day before",
       [](Attivita_Ricorrenti *w) {
         w->opGiorno->setChecked(true);
         w->OgniXGiorni->setText("1");
       },
       "2023-12-02 2023-12-03"},  // the series starts one step after the start
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    // Removes the previous case's copies, so counts and dates see only this case.
    db.exec("DELETE FROM ACTIVITY WHERE ACTIVITY_ID<>" + QString::number(sorgente));
    Attivita_Ricorrenti *w = apri(sorgente);
    ASSERT_TRUE(w);
    c.imposta(w);
    w->opNOccorrenze->setChecked(true);
    w->nOccorrenze->setText("3");
    w->DataInizio->setValue(QDate(2023, 11, 30));
    boxes.answer(Ui::Answer::Yes);
    boxes.answer(Ui::Answer::Ok);
    w->btnOk->click();
    ASSERT_EQ(boxes.count(), 2);
    // Three occurrences are asked for, but 1 December is dropped and not counted in the question,
    // leaving 2.
    EXPECT_EQ(boxes.shown()[0].text, "Verranno generate 2,Continuare?");
    EXPECT_EQ(count("ACTIVITY", "DATA_PIANIFICATA='2023-12-01'"), 1) << "the source alone on its day";
    // Weekly: Fridays 1, 15 and 29 December every two weeks, minus the 1st. Daily: the 1st, 2nd
    // and 3rd, minus the 1st.
    EXPECT_EQ(giorniDelleCopie("DATA_PIANIFICATA"), c.date);
    boxes.clear();
  }
}

}  // namespace
