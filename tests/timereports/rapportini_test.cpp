#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>

#include "binders/binders.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "spinsteps.h"
#include "timereports/cronometri.h"
#include "timereports/rapportini.h"
#include "timereports_fixture.h"
#include "ui/program.h"

namespace {

class RapportiniTest : public TimereportsTest {
 protected:
  Rapportini *openAs(qint32 employee) {
    as(employee);
    main->menuItem("InserimentoRapportino")->trigger();
    return qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));
  }
  static QStringList headers(CList *list) {
    QStringList titles;
    const QAbstractItemModel *m = list->ListView()->model();
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal).toString();
    return titles;
  }
  // The user's click on a report of the list, then "Modifica".
  bool edit(Rapportini *w, qint32 id) {
    w->CList1->setRecordID(id);
    return w->EditRow();
  }
  // "Nuovo", then the client and the item: the start of most reports typed here.
  void newReport(Rapportini *w, qint32 item) {
    click("Nuovo");
    w->Clienti_Id->SetValue(alfa);
    w->Rapportini_Voci_Id->SetValue(item);
  }
  // The user's click on a report of the list.
  void clickRow(Rapportini *w, qint32 id) {
    QTableView *view = w->CList1->ListView();
    const int row = w->CList1->IndexOf(id) - 1;
    ASSERT_GE(row, 0) << "report " << id << " not listed";
    clickAt(view->viewport(), view->visualRect(view->model()->index(row, 0)).center());
    QCoreApplication::processEvents();
  }
  // A correction as a user types it: the operator opens the window by its menu entry, a
  // supervisor searches the reports of the report's employee, clicks the report, "Modifica", and
  // types "98" over what `box` shows.
  QLineEdit *typeCorrection(qint32 operatore, qint32 id, const QString &box) {
    Rapportini *w = openAs(operatore);
    EXPECT_TRUE(w);
    if (!w) return nullptr;
    const qint32 dipendente = column("EMPLOYEE_ID", id).toInt();
    if (operatore != dipendente) {
      w->SrcDipendente->SetValue(dipendente);
      w->Search->click();
    }
    clickRow(w, id);
    EXPECT_EQ(w->Rapportini_Id(), id);
    click("Modifica");
    EXPECT_EQ(recordButtons(), "0011");
    auto *typed = w->findChild<QLineEdit *>(box);
    EXPECT_TRUE(typed && typed->isVisible() && !typed->isReadOnly()) << box.toStdString();
    if (!typed) return nullptr;
    clickInText(typed, -1);
    pressKey(typed, Qt::Key_A, Qt::ControlModifier);
    typeInto(typed, "98");
    EXPECT_EQ(typed->text(), "98");
    return typed;
  }
  // Lists every report from `days` days ago on, of everybody (a supervisor's search).
  static void searchAll(Rapportini *w, int days = -30) {
    w->SrcDipendente->SetValue(0);
    w->Data_Ini->setValue(Clock::today().addDays(days));
    w->Search->click();
  }
};

TEST_F(RapportiniTest, PricesTheReportAsTimeItemAndQuantityChange) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  click("Nuovo");
  EXPECT_EQ(recordButtons(), "0011");
  w->Clienti_Id->SetValue(alfa);
  w->Rapportini_Voci_Id->SetValue(oraria);
  w->Tempo_Impiegato->setValue(QTime(1, 10));
  EXPECT_EQ(w->Importo_Fatturazione->text(), "70,2");
  EXPECT_EQ(w->Importo->text(), "35,1");  // the operator's hourly cost 30
  EXPECT_TRUE(w->Quantita->isHidden());
  w->Tempo_Impiegato->setValue(QTime(1, 20));
  EXPECT_EQ(w->Importo_Fatturazione->text(), "79,8");

  w->Rapportini_Voci_Id->SetValue(fissa);
  for (const QTime &t : {QTime(0, 0), QTime(3, 0)}) {
    w->Tempo_Impiegato->setValue(t);
    EXPECT_EQ(w->Importo_Fatturazione->text(), "100");
  }
  EXPECT_EQ(w->Importo->text(), "90");  // the cost still follows the time

  w->Rapportini_Voci_Id->SetValue(quantita);
  EXPECT_FALSE(w->Quantita->isHidden());
  EXPECT_EQ(w->Quantita->text(), "1");
  EXPECT_EQ(w->Importo_Fatturazione->text(), "2,5");
  w->Quantita->setText("3.5");
  EXPECT_EQ(w->Quantita->text(), "3.5");  // read as 3,5, left as typed
  EXPECT_EQ(w->Importo_Fatturazione->text(), "8,75");

  QApplication::setActiveWindow(main);
  boxes.answer(Ui::Answer::Ok);
  w->Quantita->setText("abc");
  expectBoxes(
      {{"Errore Quantita", "Impossibile interpretare il dato inserito come numero,ripetere l'operazione"}});
  EXPECT_EQ(w->Quantita->text(), "");
  EXPECT_EQ(w->Importo_Fatturazione->text(), "2,5");  // as without a quantity
  EXPECT_TRUE(w->Quantita->hasFocus());

  w->Quantita->setText("4");
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("RAPPORTINI"), 1);
  const qint32 id = db.scalar("SELECT RAPPORTINI_ID FROM RAPPORTINI").toInt();
  EXPECT_EQ(w->Rapportini_Id(), id);
  EXPECT_EQ(
      count("RAPPORTINI",
            QString("RAPPORTINI_ID=%1 AND QUANTITA=4 AND IMPORTO_FATTURAZIONE=10 AND IMPORTO=90 AND "
                    "TEMPO_IMPIEGATO='03:00:00' AND CLIENTI_ID=%2 AND EMPLOYEE_ID=%3 AND DIVISION_ID=1 AND "
                    "DATA_CREAZIONE=%4 AND CREATO_DA_PARCELLAZIONE=0 AND VERIFICATO_DA IS NULL")
                .arg(id)
                .arg(alfa)
                .arg(rossi)
                .arg(DAL::SqlDate(Clock::today()))),
      1);
  // Saved in the full layout: the row is selected and shown locked.
  EXPECT_EQ(w->CList1->RecordID(), id);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->Importo->isReadOnly());
  EXPECT_EQ(recordButtons(), "1100");

  // A stored report is shown as stored, not priced again by the viewer's cost.
  as(bianchi);
  w->Detail();
  EXPECT_EQ(w->Importo->text(), "90");
  EXPECT_EQ(w->Quantita->text(), "4");
}

// The controls Tab stops on from the report's date, in order, until the focus leaves the detail
// (a control holding several stops is named once).
QStringList tabOrder(Rapportini *w) {
  QStringList names;
  w->Data_Creazione->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < 40; ++i) {
    QWidget *control = QApplication::focusWidget();
    while (control && control->parentWidget() != w->Dettaglio) control = control->parentWidget();
    if (!control) break;
    if (names.isEmpty() || names.last() != control->objectName()) {
      if (names.contains(control->objectName())) break;  // round again
      names << control->objectName();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return names;
}

TEST_F(RapportiniTest, TabReachesEveryShownBoxInReadingOrder) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  QApplication::setActiveWindow(main);
  newReport(w, quantita);  // its quantity box is shown now
  w->da_fatturare->setChecked(true);          // and the amount to bill
  QCoreApplication::processEvents();
  EXPECT_EQ(tabOrder(w).join(' ').toStdString(),
            "Data_Creazione Clienti_Id Rapportini_Voci_Id Pratiche_Id Tempo_Impiegato Quantita Importo "
            "Importo_Fatturazione da_fatturare Note_Estese");
}

// Tab from the window's last control (the note) goes round to its first one, and Shift+Tab back.
TEST_F(RapportiniTest, TabFromTheLastControlGoesRoundToTheFirst) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  QApplication::setActiveWindow(main);
  newReport(w, oraria);
  QCoreApplication::processEvents();
  w->Note_Estese->setFocus(Qt::TabFocusReason);
  pressKey(w->Note_Estese, Qt::Key_Tab);
  QWidget *first = QApplication::focusWidget();
  ASSERT_TRUE(first);
  // The search's "Collaboratore", first in the window.
  EXPECT_TRUE(first == w->SrcDipendente || w->SrcDipendente->isAncestorOf(first)) << first->objectName().toStdString();
  pressKey(first, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), w->Note_Estese);
}

// Tab leaves a date or time box at once, wherever its cursor stood and whether or not a value
// was typed: the next key belongs to the next box, never to a part of the date or time left.
TEST_F(RapportiniTest, TabLeavesADateOrTimeBoxForTheNextBox) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  QApplication::setActiveWindow(main);
  newReport(w, oraria);
  const struct {
    DTPicker *box;
    int at;  // where the click puts the cursor
    QString typed;
    QWidget *next;
  } cases[] = {
      {w->Data_Creazione, 0, "18/12/2026", w->Clienti_Id},
      {w->Data_Creazione, 3, "", w->Clienti_Id},
      {w->Tempo_Impiegato, 0, "01:15", w->Importo},
      {w->Tempo_Impiegato, 0, "", w->Importo},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE((c.box->objectName() + " " + QString::number(c.at) + " " + c.typed).toStdString());
    clickInText(c.box->editor(), c.at);
    if (!c.typed.isEmpty()) pressKey(c.box->editor(), Qt::Key_A, Qt::ControlModifier);  // to type it over
    typeInto(c.box->editor(), c.typed);
    pressKey(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == c.next || c.next->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "");
  }
  typeKeys(w, "7");
  EXPECT_EQ(w->Tempo_Impiegato->time(), QTime(1, 15));
  EXPECT_EQ(w->Data_Creazione->date(), QDate(2026, 12, 18));
  EXPECT_EQ(w->Importo_Fatturazione->text(), "75");  // 1.25 hours at 60
}

TEST_F(RapportiniTest, TheTimeTypedOverItsBoxIsTheTimePriced) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  newReport(w, oraria);
  for (const QTime shown : {QTime(0, 0), QTime(3, 45)}) {
    SCOPED_TRACE(shown.toString().toStdString());
    w->Tempo_Impiegato->setValue(shown);
    QLineEdit *line = w->Tempo_Impiegato->editor()->findChild<QLineEdit *>();
    ASSERT_TRUE(line);
    line->selectAll();
    for (const QChar c : QString("01:10")) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w->Tempo_Impiegato->editor(), &press);
    }
    EXPECT_EQ(w->Importo_Fatturazione->text(), "70,2");
    EXPECT_EQ(w->Importo->text(), "35,1");
  }
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", "TEMPO_IMPIEGATO='01:10:00' AND IMPORTO=35.1"), 1);
}

// A date that does not exist, typed and not yet left, is refused by every way of saving: the
// toolbar's "Salva" and its key Ctrl+S say why, write nothing and leave the typing in the box.
TEST_F(RapportiniTest, ADayThatDoesNotExistTypedBeforeSalvaIsRefusedNotReplaced) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  newReport(w, oraria);
  w->Tempo_Impiegato->setValue(QTime(1, 0));
  QDateTimeEdit *data = w->Data_Creazione->editor();
  clickInText(data, 3);
  pressKey(data, Qt::Key_A, Qt::ControlModifier);
  typeInto(data, "31022027");
  const auto refused = [&](const char *how) {
    SCOPED_TRACE(how);
    expectBox("Il giorno 31/02/2027 non esiste.", "Errore Immissione Data");
    EXPECT_EQ(count("RAPPORTINI"), 0);
    EXPECT_EQ(data->findChild<QLineEdit *>()->text(), "31022027");
    EXPECT_EQ(recordButtons(), "0011");
  };
  boxExpected();
  main->Toolbar1()->button("Salva")->trigger();
  refused("toolbar");
  boxExpected();
  pressKey(data, Qt::Key_S, Qt::ControlModifier);
  refused("Ctrl+S");

  // Corrected in the box, the date typed is the date stored.
  for (int i = 0; i < 8; ++i) pressKey(data, Qt::Key_Backspace);
  typeInto(data, "28022027");
  pressKey(data, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2027, 2, 28))), 1);
  EXPECT_EQ(recordButtons(), "1100");
}

// Typed on the keyboard, Shift pressed alone before each '/' and ':', the date and the time typed
// are the report's, and the time typed is the time priced.
TEST_F(RapportiniTest, ADateAndATimeTypedWithShiftAreTheReportsOwn) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  newReport(w, oraria);
  w->Tempo_Impiegato->setValue(QTime(9, 30));
  clickInText(w->Data_Creazione->editor(), 0);
  pressKey(w->Data_Creazione->editor(), Qt::Key_A, Qt::ControlModifier);
  typeInto(w->Data_Creazione->editor(), "18/12/2026");
  clickInText(w->Tempo_Impiegato->editor(), -1);
  pressKey(w->Tempo_Impiegato->editor(), Qt::Key_A, Qt::ControlModifier);
  typeInto(w->Tempo_Impiegato->editor(), "01:15");
  EXPECT_EQ(w->Importo_Fatturazione->text(), "75");  // 1.25 hours at 60
  EXPECT_EQ(w->Importo->text(), "37,5");             // at the operator's 30
  main->Toolbar1()->button("Salva")->trigger();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2026, 12, 18)) +
                                    " AND TEMPO_IMPIEGATO='01:15:00' AND IMPORTO=37.5 AND IMPORTO_FATTURAZIONE=75"),
            1);
}

// Esc while a date is being typed, also after "Salva" refused it, takes back that typing and
// nothing more; the next Esc is the window's "Annulla", which drops the new report unasked.
TEST_F(RapportiniTest, EscWhileADateIsTypedTakesBackTheTypingOnly) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  QDateTimeEdit *data = w->Data_Creazione->editor();
  QLineEdit *line = data->findChild<QLineEdit *>();
  for (const char *typed : {"20122026", "31022027"}) {
    SCOPED_TRACE(typed);
    newReport(w, oraria);
    w->Tempo_Impiegato->setValue(QTime(1, 0));
    w->Data_Creazione->setValue(QDate(2026, 12, 15));
    clickInText(data, 3);
    pressKey(data, Qt::Key_A, Qt::ControlModifier);
    typeInto(data, typed);
    if (QString(typed) == "31022027") {
      boxExpected();
      main->Toolbar1()->button("Salva")->trigger();
      expectBox("Il giorno 31/02/2027 non esiste.", "Errore Immissione Data");
    }
    pressKey(data, Qt::Key_Escape);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(line->text(), "15/12/2026");
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(w->Clienti_Id->GetValue(), alfa);
    EXPECT_TRUE(w->Dettaglio->isVisible());

    pressKey(data, Qt::Key_Escape);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(recordButtons(), "1000");
    EXPECT_EQ(count("RAPPORTINI"), 0);
  }

  // "Annulla" clicked while a date is typed drops the report and the typing with it, unasked.
  click("Nuovo");
  w->Clienti_Id->SetValue(alfa);
  clickInText(data, 3);
  pressKey(data, Qt::Key_A, Qt::ControlModifier);
  typeInto(data, "31022027");
  main->Toolbar1()->button("Annulla")->trigger();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(recordButtons(), "1000");

  // Taken back, the date shown is the one saved.
  newReport(w, oraria);
  w->Tempo_Impiegato->setValue(QTime(1, 0));
  w->Data_Creazione->setValue(QDate(2026, 12, 15));
  clickInText(data, 3);
  pressKey(data, Qt::Key_A, Qt::ControlModifier);
  typeInto(data, "20122026");
  pressKey(data, Qt::Key_Escape);
  pressKey(data, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", QString("CLIENTI_ID=%1 AND DATA_CREAZIONE=").arg(alfa) +
                                    DAL::SqlDate(QDate(2026, 12, 15))),
            1);
}

// After "Salva" refused a date, the box shows it selected whole: the date typed next replaces it,
// and so does one typed after Ctrl+A.
TEST_F(RapportiniTest, ADateTypedAfterARefusalReplacesTheRefusedOne) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  newReport(w, oraria);
  w->Tempo_Impiegato->setValue(QTime(1, 0));
  w->Data_Creazione->setValue(QDate(2026, 12, 15));
  QDateTimeEdit *data = w->Data_Creazione->editor();
  QLineEdit *line = data->findChild<QLineEdit *>();
  const auto refused = [&] {
    clickInText(data, 3);
    pressKey(data, Qt::Key_A, Qt::ControlModifier);
    typeInto(data, "31022027");
    boxExpected();
    main->Toolbar1()->button("Salva")->trigger();
    expectBox("Il giorno 31/02/2027 non esiste.", "Errore Immissione Data");
  };
  refused();
  EXPECT_EQ(line->text(), "31022027");
  EXPECT_EQ(line->selectedText(), "31022027");
  typeInto(data, "28/02/2027");
  EXPECT_EQ(line->text(), "28/02/2027");

  clickInText(data, 5);
  EXPECT_FALSE(line->hasSelectedText());
  pressKey(data, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(line->selectedText(), "28/02/2027");
  typeInto(data, "01/03/2027");
  EXPECT_EQ(line->text(), "01/03/2027");
  main->Toolbar1()->button("Salva")->trigger();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2027, 3, 1))), 1);
}

// A time box is corrected as any text box: in the box that has the focus, a click or a double click
// puts the caret or selects a part, the keys change the text there, and the text then is the time
// priced and stored.
TEST_F(RapportiniTest, TheTimeCorrectedWhereTheClickPutTheCaretIsTheTimePricedAndStored) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  const struct {
    const char *where;
    int at;  // the character the click lands before; -1 right of the text
    bool twice;
    const char *keys;  // '<' Backspace, '>' Delete, the others typed
  } clicks[] = {{"right of the text", -1, false, "<<10"},
                {"before the minutes", 3, false, ">1"},
                {"in the minutes", 4, false, "<1"},
                {"twice on the minutes", 4, true, "10"}};
  for (const auto &c : clicks) {
    SCOPED_TRACE(c.where);
    newReport(w, oraria);
    w->Tempo_Impiegato->setValue(QTime(1, 30));
    QDateTimeEdit *tempo = w->Tempo_Impiegato->editor();
    QApplication::setActiveWindow(main);
    tempo->setFocus(Qt::TabFocusReason);  // reached with Tab: a first click would select it whole
    if (c.twice)
      doubleClickInText(tempo, c.at);
    else
      clickInText(tempo, c.at);
    for (const QChar k : QString(c.keys)) {
      if (k == '<')
        pressKey(tempo, Qt::Key_Backspace);
      else if (k == '>')
        pressKey(tempo, Qt::Key_Delete);
      else
        typeInto(tempo, QString(k));
    }
    EXPECT_EQ(tempo->findChild<QLineEdit *>()->text(), "01:10");
    EXPECT_EQ(w->Importo_Fatturazione->text(), "70,2");
    EXPECT_EQ(w->Importo->text(), "35,1");
    main->Toolbar1()->button("Salva")->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RAPPORTINI", "TEMPO_IMPIEGATO='01:10:00' AND IMPORTO=35.1"), 1);
    db.exec("DELETE FROM RAPPORTINI");
  }
}

// "Modifica" on a report of 02:45, End and Backspace twice in its time, "05", Tab: the report
// takes 02:05 and is priced on 2,08 hours.
TEST_F(RapportiniTest, ATimeCorrectedWithBackspaceIsTheTimeStoredAndPriced) {
  const qint32 id = report(rossi);
  db.exec(QString("UPDATE RAPPORTINI SET TEMPO_IMPIEGATO='02:45' WHERE RAPPORTINI_ID=%1").arg(id));
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  w->CList1->setRecordID(id);
  click("Modifica");
  QDateTimeEdit *tempo = w->Tempo_Impiegato->editor();
  ASSERT_EQ(tempo->text(), "02:45");
  clickInText(tempo, 1);
  pressKey(tempo, Qt::Key_End);
  pressKey(tempo, Qt::Key_Backspace);
  pressKey(tempo, Qt::Key_Backspace);
  EXPECT_EQ(tempo->findChild<QLineEdit *>()->text(), "02:");
  typeInto(tempo, "05");
  pressKey(tempo, Qt::Key_Tab);
  EXPECT_EQ(tempo->text(), "02:05");
  QWidget *focus = QApplication::focusWidget();
  pressKey(focus ? focus : w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", QString("RAPPORTINI_ID=%1 AND TEMPO_IMPIEGATO='02:05:00' AND "
                                        "IMPORTO_FATTURAZIONE=124.8 AND IMPORTO=62.4")
                                    .arg(id)),
            1);
}

// A paste while the time is being corrected goes in at the caret, as in any text box, and Ctrl+S
// then stores and prices the time it made.
TEST_F(RapportiniTest, ATimePastedIntoItsCorrectionIsTheTimeStoredAndPriced) {
  const struct {
    const char *how;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } pastes[] = {{"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
                {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier}};
  const qint32 ids[] = {report(rossi), report(rossi)};
  db.exec("UPDATE RAPPORTINI SET TEMPO_IMPIEGATO='02:45'");
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  QDateTimeEdit *tempo = w->Tempo_Impiegato->editor();
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(pastes[i].how);
    w->CList1->setRecordID(ids[i]);
    click("Modifica");
    ASSERT_EQ(tempo->text(), "02:45");
    QGuiApplication::clipboard()->setText("05");
    clickInText(tempo, 1);
    pressKey(tempo, Qt::Key_End);
    pressKey(tempo, Qt::Key_Backspace);
    pressKey(tempo, Qt::Key_Backspace);
    pressKey(tempo, pastes[i].key, pastes[i].modifiers);
    EXPECT_EQ(tempo->findChild<QLineEdit *>()->text(), "02:05");
    pressKey(tempo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RAPPORTINI", QString("RAPPORTINI_ID=%1 AND TEMPO_IMPIEGATO='02:05:00' AND "
                                          "IMPORTO_FATTURAZIONE=124.8 AND IMPORTO=62.4")
                                      .arg(ids[i])),
              1);
    EXPECT_EQ(recordButtons(), "1100");
  }
}

// The wheel or the arrows beside the time, turned while a value is being typed, step the value
// typed: the report stores the date and the time its boxes show, priced on that time.
TEST_F(RapportiniTest, AValueSteppedWhileTypedIsTheOneShownPricedAndStored) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  const struct {
    bool time;
    const char *typed;
    bool wheel;  // else the arrows
    int steps;
    const char *shown;
    QString stored;
  } cases[] = {
      {true, "02:40", true, 3, "02:43", "TEMPO_IMPIEGATO='02:43:00' AND IMPORTO_FATTURAZIONE=163.2"},
      {true, "02:10", false, 2, "02:12", "TEMPO_IMPIEGATO='02:12:00' AND IMPORTO_FATTURAZIONE=132"},
      {false, "20/05/2027", true, 2, "20/05/2029", "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2029, 5, 20))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    newReport(w, oraria);
    w->Tempo_Impiegato->setValue(QTime(1, 0));
    QDateTimeEdit *box = (c.time ? w->Tempo_Impiegato : w->Data_Creazione)->editor();
    clickInText(box, -1);
    typeInto(box, c.typed);
    if (c.wheel)
      wheelOver(box, c.steps);
    else
      clickArrows(box, c.steps);
    EXPECT_EQ(box->findChild<QLineEdit *>()->text(), c.shown);
    main->Toolbar1()->button("Salva")->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RAPPORTINI", c.stored), 1);
    db.exec("DELETE FROM RAPPORTINI");
  }
}

// A time refused on leaving its box, by Tab to the cost or by a click on the date, is said while the
// focus moves; the box reached is selected whole all the same, and the value typed there replaces
// the one it showed: it is the report's.
TEST_F(RapportiniTest, TheBoxReachedFromARefusedTimeTakesTheValueTypedThere) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  boxes.takeKeyboard();
  boxes.giveKeyboardBackLater();
  const struct {
    bool tab;  // else a click on the date
    const char *typed;
    QString stored;
  } cases[] = {
      {true, "99", "IMPORTO=99 AND TEMPO_IMPIEGATO='01:00:00'"},
      {false, "01/02/2027", "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2027, 2, 1))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    newReport(w, oraria);
    w->Tempo_Impiegato->setValue(QTime(1, 0));
    QDateTimeEdit *tempo = w->Tempo_Impiegato->editor();
    clickInText(tempo, -1);
    typeInto(tempo, "25:00");
    boxExpected();
    QWidget *reached = w->Importo;
    if (c.tab) {
      pressKey(tempo, Qt::Key_Tab);
    } else {
      reached = w->Data_Creazione->editor();
      clickInText(reached, 1);
    }
    expectBox("\"25:00\" non è un'ora: scriverla come hh:mm.", "Errore Immissione Ora");
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == reached, 5000);
    typeInto(reached, c.typed);
    main->Toolbar1()->button("Salva")->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RAPPORTINI", c.stored), 1);
    db.exec("DELETE FROM RAPPORTINI");
  }
}

// A click on the right half of a new report's date or time, the box not yet holding the focus,
// selects what it shows: the value then typed whole (Shift alone before each ':' and '/') replaces
// it and is the report's.
TEST_F(RapportiniTest, AValueTypedAfterAClickIntoItsBoxReplacesTheOneShown) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  const struct {
    bool time;
    const char *typed;
    QString stored;
  } cases[] = {
      {true, "01:30", "TEMPO_IMPIEGATO='01:30:00' AND IMPORTO_FATTURAZIONE=90"},
      {true, "01:15", "TEMPO_IMPIEGATO='01:15:00' AND IMPORTO_FATTURAZIONE=75"},
      {true, "16:45", "TEMPO_IMPIEGATO='16:45:00' AND IMPORTO_FATTURAZIONE=1005"},
      {false, "16/12/2026", "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2026, 12, 16))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    newReport(w, oraria);
    if (!c.time) w->Tempo_Impiegato->setValue(QTime(1, 0));
    QDateTimeEdit *box = (c.time ? w->Tempo_Impiegato : w->Data_Creazione)->editor();
    ASSERT_FALSE(box->hasFocus());
    clickInText(box, -1);
    typeInto(box, c.typed);
    EXPECT_EQ(box->findChild<QLineEdit *>()->text(), c.typed);
    main->Toolbar1()->button("Salva")->trigger();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("RAPPORTINI", c.stored), 1);
    db.exec("DELETE FROM RAPPORTINI");
  }
}

// A time or a date half typed in a report (the hour, the day and month) stays as typed while the
// window is without the keyboard: another program in front, minimised, a menu, the program's own
// box, another window of the frame in front, "Esci" asking before the typing goes and answered "No".
// The rest typed then makes the value the report stores and is priced on; Esc takes the typing back,
// and the report stores the value shown before it. In a new report, and in a stored one corrected.
TEST_F(RapportiniTest, AValueHalfTypedWhileTheWindowWasAwayIsFinishedOrTakenBack) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  struct Away {
    QString name;
    std::function<void(QWidget *box)> away;
  };
  std::vector<Away> aways;
  for (const Interruption &i : kFrameInterruptions)
    aways.push_back({i.name, [this, how = i.how](QWidget *box) { interrupt(box, how, boxes); }});
  aways.push_back({"another window of the frame in front", [&](QWidget *) {
                     main->menuItem("mnCronometri")->trigger();
                     ASSERT_NE(WindowRegistry::instance().activeChild(), w);
                     bringForward(w);
                     ASSERT_EQ(WindowRegistry::instance().activeChild(), w);
                   }});
  aways.push_back({"Esci answered No", [&](QWidget *box) {
                     Startup::resetProgramEnded();
                     boxes.takeKeyboard();
                     boxes.giveKeyboardBackLater();
                     boxes.answer(Ui::Answer::No);
                     main->menuItem("Esci")->trigger();
                     boxes.takeKeyboard(false);
                     expectBox("Le modifiche non salvate andranno perse. Chiudere comunque la finestra?",
                               "Gestione Rapportini", Ui::Icon::Question);
                     EXPECT_FALSE(Startup::programEnded());
                     EXPECT_TRUE(QTest::qWaitFor([box] { return QApplication::focusWidget() == box; }, 5000));
                   }});
  const struct {
    bool time;
    const char *before, *after;
    QString finished, takenBack;  // what is stored
  } values[] = {
      {true, "14", ":30", "TEMPO_IMPIEGATO='14:30:00' AND IMPORTO_FATTURAZIONE=870",
       "TEMPO_IMPIEGATO='01:00:00' AND IMPORTO_FATTURAZIONE=60"},
      {false, "18/12", "/2026", "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2026, 12, 18)),
       "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2030, 12, 15))},
  };
  for (const Away &a : aways) {
    for (const bool stored : {false, true}) {
      for (const auto &v : values) {
        for (const bool esc : {false, true}) {
          SCOPED_TRACE(QString("%1, %2%3 %4%5")
                           .arg(a.name, stored ? "stored, " : "", v.before, v.after, esc ? ", then Esc" : "")
                           .toStdString());
          if (stored) {
            const qint32 id = report(rossi);
            searchAll(w);
            ASSERT_TRUE(edit(w, id));
          } else {
            newReport(w, oraria);
          }
          w->Tempo_Impiegato->setValue(QTime(1, 0));
          w->Data_Creazione->setValue(QDate(2030, 12, 15));
          QDateTimeEdit *box = (v.time ? w->Tempo_Impiegato : w->Data_Creazione)->editor();
          QLineEdit *line = box->findChild<QLineEdit *>();
          clickInText(box, -1);
          typeInto(box, v.before);
          a.away(box);
          EXPECT_EQ(QApplication::focusWidget(), box);
          EXPECT_EQ(line->text().toStdString(), v.before);
          if (esc)
            pressKey(box, Qt::Key_Escape);
          else
            typeInto(box, v.after);
          main->Toolbar1()->button("Salva")->trigger();
          EXPECT_EQ(boxes.count(), 0);
          EXPECT_EQ(count("RAPPORTINI", esc ? v.takenBack : v.finished), 1);
          db.exec("DELETE FROM RAPPORTINI");
          boxes.clear();
        }
      }
    }
  }
}

// A time or a date half typed in a report ("Inserimento Rapportino", new or stored), then the ▁ on
// the window's own title bar inside the frame and its restore button: the keyboard is back in the
// same box with the same text, and the rest, typed wherever the keyboard is, finishes that value.
// Ctrl+S then stores the report as typed in one go: the value in its own field, priced on it, and
// no other field changed.
TEST_F(RapportiniTest, AValueHalfTypedBeforeTheWindowsOwnMinimiseIsFinishedInItsOwnField) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  const struct {
    const char *box;
    const char *before, *after;
  } cases[] = {
      {"Tempo_Impiegato", "1", "45"},
      {"Tempo_Impiegato", "01", ":45"},
      {"Data_Creazione", "15/12", "/2025"},
  };
  // The report as the user enters it, `type` typing into the box; its key once saved.
  const auto enter = [&](bool stored, const auto &type) -> qint32 {
    if (stored) {
      const qint32 id = report(rossi);
      searchAll(w, -3650);
      clickRow(w, id);
      click("Modifica");
    } else {
      newReport(w, oraria);
      w->Tempo_Impiegato->setValue(QTime(1, 0));
      w->Data_Creazione->setValue(Clock::today());
    }
    EXPECT_EQ(recordButtons(), "0011");
    type();
    saveAtKeyboard(w);
    EXPECT_EQ(boxes.count(), 0);
    boxes.clear();
    return w->Rapportini_Id();
  };
  for (const bool stored : {true, false}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(
          QString("%1%2: %3, then %4").arg(stored ? "stored, " : "", c.box, c.before, c.after).toStdString());
      auto *picker = w->findChild<DTPicker *>(c.box);
      ASSERT_TRUE(picker);
      const qint32 meant = enter(stored, [&] {
        clickInText(picker->editor(), -1);
        typeInto(picker->editor(), QString(c.before) + c.after);
      });
      const qint32 typed = enter(stored, [&] {
        QDateTimeEdit *box = picker->editor();
        clickInText(box, -1);
        typeInto(box, c.before);
        interrupt(box, Away::OwnFrameMinimised, boxes);
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->findChild<QLineEdit *>()->text().toStdString(), c.before);
        EXPECT_EQ(recordButtons(), "0011");
        if (stored && QString(c.before) == "01") shot("gestione-rapportini-ripristinata-01-in-tempo");
        typeAtKeyboard(c.after);
      });
      ASSERT_NE(meant, 0);
      ASSERT_NE(typed, meant);
      const QString row = "SELECT * FROM RAPPORTINI WHERE RAPPORTINI_ID=%1";
      expectSameRow(db.row(row.arg(typed)), db.row(row.arg(meant)), {"RAPPORTINI_ID"});
      db.exec("DELETE FROM RAPPORTINI");
    }
  }
}

// After "Salva" refused a date, a click in its middle and a key typed go in where the click was.
TEST_F(RapportiniTest, AfterARefusedDateTheKeysGoWhereTheClickPutTheCaret) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  newReport(w, oraria);
  w->Tempo_Impiegato->setValue(QTime(1, 0));
  QDateTimeEdit *data = w->Data_Creazione->editor();
  QLineEdit *line = data->findChild<QLineEdit *>();
  clickInText(data, 3);
  pressKey(data, Qt::Key_A, Qt::ControlModifier);
  typeInto(data, "30/0/2027");
  boxExpected();
  main->Toolbar1()->button("Salva")->trigger();
  expectBox("\"30/0/2027\" non è una data: scriverla come gg/mm/aaaa.", "Errore Immissione Data");
  clickInText(data, 4);
  EXPECT_FALSE(line->hasSelectedText());
  typeInto(data, "4");
  EXPECT_EQ(line->text(), "30/04/2027");
  main->Toolbar1()->button("Salva")->trigger();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", "DATA_CREAZIONE=" + DAL::SqlDate(QDate(2027, 4, 30))), 1);
}

TEST_F(RapportiniTest, AQuantityBoxIsNotLeftWithoutANumber) {
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  QApplication::setActiveWindow(main);
  newReport(w, quantita);
  ASSERT_TRUE(w->Quantita->isVisible());
  const struct {
    const char *text;
    bool refused;
  } cases[] = {{"", true}, {"2,5", false}, {"3", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    w->Quantita->setFocus(Qt::MouseFocusReason);
    w->Quantita->setText(c.text);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->Quantita);
    if (c.refused) boxes.answer(Ui::Answer::Ok);
    w->Note_Estese->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (c.refused) {
      expectBoxes({{"Errore Quantita",
                    "Impossibile interpretare il dato inserito come numero,ripetere l'operazione"}});
      EXPECT_EQ(QApplication::focusWidget(), w->Quantita);
    } else {
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_EQ(QApplication::focusWidget(), w->Note_Estese);
    }
  }
}

TEST_F(RapportiniTest, AnIncompleteReportIsRefusedAndStaysAsTyped) {
  const struct {
    bool quantityItem;
    const char *text;
  } cases[] = {
      {false, "I Campi \"Cliente\" , \"Prestazione\" e \"Tempo impiegato\" sono obbligatori"},
      {true, "I Campi \"Cliente\" , \"Prestazione\" e \"Quantità\" sono obbligatori"},
  };
  auto *w = openAs(bianchi);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    click("Nuovo");
    w->Rapportini_Voci_Id->SetValue(c.quantityItem ? quantita : oraria);
    w->Note_Estese->setText("da completare");
    boxes.answer(Ui::Answer::Ok);
    click("Salva");
    expectBoxes({{"Campi Obbligatori", QString::fromUtf8(c.text)}});
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(w->Note_Estese->text(), "da completare");
    EXPECT_FALSE(w->Note_Estese->isReadOnly());
    EXPECT_EQ(count("RAPPORTINI"), 0);
  }
  // A quantity item also wants its quantity.
  w->Clienti_Id->SetValue(beta);
  w->Quantita->clear();
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBoxes(
      {{"Campi Obbligatori", "I Campi \"Cliente\" , \"Prestazione\" e \"Quantità\" sono obbligatori"}});
  w->Quantita->setText("2");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI",
                  QString("EMPLOYEE_ID=%1 AND DIVISION_ID=2 AND IMPORTO_FATTURAZIONE=5").arg(bianchi)),
            1);
}

TEST_F(RapportiniTest, EveryOperatorOpensOnOwnReportsFromTodayNewestFirstAndSeesAmountsByRight) {
  const qint32 oggi = report(bianchi), domani = report(bianchi, 1);
  report(bianchi, -1);
  report(rossi);
  const qint32 mioOggi = report(rossi), mioDomani = report(rossi, 2);
  const struct {
    qint32 employee;
    const char *costo;  // Rapportini_Importo, nullptr when absent
    QList<qint32> ids;
    bool amountColumns, costBox;
  } cases[] = {
      {bianchi, nullptr, {domani, oggi}, false, false},
      {bianchi, "1", {domani, oggi}, false, true},
      {bianchi, "0", {domani, oggi}, false, false},
      {rossi, nullptr, {mioDomani, mioOggi, mioOggi - 1}, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.employee << " " << (c.costo ? c.costo : "-"));
    RunState::reset();
    if (c.costo) Configurazione().setItem("Rapportini_Importo", c.costo);
    auto *w = openAs(c.employee);
    ASSERT_TRUE(w);
    EXPECT_EQ(listed(w->CList1), c.ids);
    EXPECT_EQ(headers(w->CList1).contains("Costo"), c.amountColumns);
    EXPECT_EQ(headers(w->CList1).contains("Importo"), c.amountColumns);
    EXPECT_EQ(w->Importo->isHidden(), !c.costBox);
    EXPECT_EQ(w->da_fatturare->isHidden(), c.employee != rossi);  // Rapportini_Da_Fatturare absent
    EXPECT_EQ(w->SrcDipendente->isHidden(), c.employee != rossi);
    EXPECT_TRUE(w->Dettaglio->isHidden());
    ASSERT_TRUE(WindowRegistry::instance().unload("Rapportini"));
  }
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RapportiniTest, AReportInADraftOrInvoiceIsLockedForEveryone) {
  const qint32 id = report(bianchi);
  db.exec(QString("INSERT INTO FATTURE_RAPPORTINI_RT (FATTURA,RAPPORTINO) VALUES (7,%1)").arg(id));
  const std::pair<QString, QString> blocco{"Blocco Fatturazione",
                                           "Il Rapportino è fatturato o in bozza,modifica impossibile"};
  const std::pair<QString, QString> negato{"Accesso Negato",
                                           "il rapportino è già stato validato, modifica impossibile"};

  auto *w = openAs(bianchi);
  boxes.allowAny();
  EXPECT_FALSE(edit(w, id));
  expectBoxes({blocco, negato});
  EXPECT_TRUE(w->Note_Estese->isReadOnly());
  EXPECT_FALSE(w->da_fatturare->isEnabled());
  // Nor does a save reach the row, whatever the controls say.
  w->Note_Estese->setText("cambiata");
  w->SaveRow();
  expectBoxes({blocco});
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(column("NOTE_ESTESE", id).toString(), "Nota");
  ASSERT_TRUE(WindowRegistry::instance().unload("Rapportini"));

  w = openAs(rossi);
  searchAll(w);
  EXPECT_FALSE(edit(w, id));
  expectBoxes({blocco});
  EXPECT_TRUE(w->Importo_Fatturazione->isReadOnly());
  EXPECT_FALSE(w->da_fatturare->isEnabled());
  w->CmdElimina->click();
  expectBoxes({blocco});
  EXPECT_EQ(count("RAPPORTINI"), 1);
}

TEST_F(RapportiniTest, OnAValidatedOrSomeoneElsesReportASupervisorChangesOnlyTheBillingFields) {
  const qint32 validato = report(rossi, -1, QString::number(rossi));
  const qint32 altrui = report(bianchi, -1);
  for (qint32 id : {validato, altrui}) {
    SCOPED_TRACE(id);
    auto *w = openAs(rossi);
    searchAll(w);
    ASSERT_TRUE(edit(w, id));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_TRUE(w->da_fatturare->isEnabled());
    EXPECT_FALSE(w->Importo_Fatturazione->isReadOnly());
    EXPECT_FALSE(w->Importo_Fatturazione->isHidden());
    EXPECT_TRUE(w->Note_Estese->isReadOnly());
    EXPECT_TRUE(w->Importo->isReadOnly());
    EXPECT_FALSE(w->Tempo_Impiegato->isEnabled());
    EXPECT_EQ(w->Clienti_Id->Modo(), 0);

    w->Importo_Fatturazione->setText("55,5");
    w->da_fatturare->setChecked(false);
    w->Note_Estese->setText("non scritta");  // locked: a program could still fill it
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(Main::ErrOnSave);
    EXPECT_DOUBLE_EQ(column("IMPORTO_FATTURAZIONE", id).toDouble(), 55.5);
    EXPECT_FALSE(column("DA_FATTURARE", id).toBool());
    EXPECT_EQ(column("DIVISION_ID", id).toInt(), 1);  // the saving supervisor's
    EXPECT_EQ(count("RAPPORTINI", QString("RAPPORTINI_ID=%1 AND NOTE_ESTESE='Nota' AND IMPORTO=30 AND "
                                          "TEMPO_IMPIEGATO='01:00:00' AND CLIENTI_ID=%2")
                                      .arg(id)
                                      .arg(alfa)),
              1);
    EXPECT_EQ(column("EMPLOYEE_ID", id).toInt(), id == validato ? rossi : bianchi);
    EXPECT_EQ(column("VERIFICATO_DA", id).isNull(), id == altrui);
    ASSERT_TRUE(WindowRegistry::instance().unload("Rapportini"));
  }

  // The employee cannot change a validated report at all.
  db.exec(QString("UPDATE RAPPORTINI SET VERIFICATO_DA=%1 WHERE RAPPORTINI_ID=%2").arg(rossi).arg(altrui));
  auto *w = openAs(bianchi);
  w->Data_Ini->setValue(Clock::today().addDays(-5));
  w->Search->click();
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(edit(w, altrui));
  expectBoxes({{"Accesso Negato", "il rapportino è già stato validato, modifica impossibile"}});
  EXPECT_TRUE(w->Importo_Fatturazione->isHidden());
}

// Two desks on one report: the supervisor sets its amount while its employee, whose form still
// holds the report as opened, adds to the note. The employee's save writes nothing and says that
// something she is not shown changed; "Sì" reads the report again, and the note saved then keeps
// the supervisor's amount.
TEST_F(RapportiniTest, ASaveNeverPutsBackAnAmountAnotherDeskChangedMeanwhile) {
  const qint32 id = report(bianchi);
  auto *w = openAs(bianchi);
  w->CList1->setRecordID(id);
  click("Modifica");
  ASSERT_EQ(recordButtons(), "0011");
  clickInText(w->Note_Estese, -1);
  typeInto(w->Note_Estese, " e telefonata");
  ASSERT_FALSE(db.anotherDesk().exec(
      QString("UPDATE RAPPORTINI SET IMPORTO_FATTURAZIONE=80 WHERE RAPPORTINI_ID=%1").arg(id)));

  boxes.answer(Ui::Answer::No);
  pressKey(w->Note_Estese, Qt::Key_S, Qt::ControlModifier);
  expectRecordChangedBox("", true);
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Note_Estese->text(), "Nota e telefonata");
  EXPECT_DOUBLE_EQ(column("IMPORTO_FATTURAZIONE", id).toDouble(), 80);
  EXPECT_EQ(column("NOTE_ESTESE", id).toString(), "Nota");

  boxes.answer(Ui::Answer::Yes);
  pressKey(w->Note_Estese, Qt::Key_S, Qt::ControlModifier);
  expectRecordChangedBox("", true);
  EXPECT_EQ(w->Note_Estese->text(), "Nota");
  EXPECT_FALSE(w->Note_Estese->isReadOnly());
  EXPECT_EQ(recordButtons(), "0011");

  clickInText(w->Note_Estese, -1);
  typeInto(w->Note_Estese, " e telefonata");
  pressKey(w->Note_Estese, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(Main::ErrOnSave);
  EXPECT_EQ(column("NOTE_ESTESE", id).toString(), "Nota e telefonata");
  EXPECT_DOUBLE_EQ(column("IMPORTO_FATTURAZIONE", id).toDouble(), 80);
}

// A report another desk changed meanwhile: the box names the changed fields by the labels the
// operator reads beside them, and says in one sentence that fields her form does not show changed
// (the division saved with every report, never shown; the amount, hidden to an employee).
TEST_F(RapportiniTest, TheChangedReportBoxNamesWhatTheOperatorSeesByItsLabel) {
  const struct {
    const char *who;
    bool supervisor;  // Rossi on Bianchi's report (its billing fields), else Bianchi on her own
    const char *change;
    const char *named;
    bool unshown;
  } cases[] = {
      {"employee, amount", false, "IMPORTO_FATTURAZIONE=80", "", true},
      {"employee, note and amount", false, "NOTE_ESTESE='Nota e fax',IMPORTO_FATTURAZIONE=80", "Note", true},
      {"employee, time", false, "TEMPO_IMPIEGATO='02:00'", "Tempo Impiegato", false},
      {"supervisor, division", true, "DIVISION_ID=3", "", true},
      {"supervisor, amount and division", true, "IMPORTO_FATTURAZIONE=80,DIVISION_ID=3", "Importo", true},
      // Greyed, the note is still on his form: he corrected the amount beside it.
      {"supervisor, note", true, "NOTE_ESTESE='Nota e fax'", "Note", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.who);
    const qint32 id = report(bianchi);
    auto *w = openAs(c.supervisor ? rossi : bianchi);
    if (c.supervisor) searchAll(w);
    w->CList1->setRecordID(id);
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    ASSERT_FALSE(db.anotherDesk().exec(
        QString("UPDATE RAPPORTINI SET %1 WHERE RAPPORTINI_ID=%2").arg(c.change).arg(id)));
    boxes.answer(Ui::Answer::No);
    click("Salva");
    expectRecordChangedBox(c.named, c.unshown);
    EXPECT_EQ(recordButtons(), "0011");
    click("Annulla");
    ASSERT_TRUE(WindowRegistry::instance().unload("Rapportini"));
  }
}

// The supervisor's question on a validated report says so, and by whom, before it goes.
TEST_F(RapportiniTest, DeletingAValidatedReportSaysWhoValidatedIt) {
  const qint32 id = report(bianchi, 0, QString::number(rossi));
  auto *w = openAs(rossi);
  searchAll(w);
  w->CList1->setRecordID(id);
  boxes.answer(Ui::Answer::No);
  w->CmdElimina->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Eliminazione");
  EXPECT_EQ(boxes.last().text,
            "Il rapportino è stato validato da Mario Rossi. Sei sicuro di eliminare il rapportino validato?");
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Exclamation);
  EXPECT_EQ(count("RAPPORTINI"), 1);
  boxes.answer(Ui::Answer::Yes);
  w->CmdElimina->click();
  EXPECT_EQ(count("RAPPORTINI"), 0);
}

TEST_F(RapportiniTest, OwnReportsAreEditedAndRepricedAndSupervisorsDeleteAfterAsking) {
  const qint32 id = report(bianchi);
  auto *w = openAs(bianchi);
  ASSERT_TRUE(edit(w, id));
  EXPECT_FALSE(w->Note_Estese->isReadOnly());
  EXPECT_EQ(w->Importo->text(), "30");  // as stored
  w->Tempo_Impiegato->setValue(QTime(1, 10));
  EXPECT_EQ(w->Importo->text(), "23,4");
  EXPECT_EQ(w->Importo_Fatturazione->text(), "70,2");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_DOUBLE_EQ(column("IMPORTO", id).toDouble(), 23.4);
  EXPECT_TRUE(w->CmdElimina->isHidden());
  ASSERT_TRUE(WindowRegistry::instance().unload("Rapportini"));

  w = openAs(rossi);
  searchAll(w);
  w->CList1->setRecordID(id);
  EXPECT_FALSE(w->CmdElimina->isHidden());
  boxes.answer(Ui::Answer::No);
  w->CmdElimina->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Eliminazione");
  EXPECT_EQ(boxes.last().text, "Sei sicuro di eliminare il rapportino ?");
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Question);
  EXPECT_EQ(count("RAPPORTINI"), 1);
  boxes.answer(Ui::Answer::Yes);
  w->CmdElimina->click();
  EXPECT_EQ(count("RAPPORTINI"), 0);
  EXPECT_TRUE(listed(w->CList1).isEmpty());
  EXPECT_TRUE(w->Dettaglio->isHidden());
}

}  // namespace

// A report saved for the cases window, then the full window from the menu: the list as it is now,
// and in the detail the highlighted report or none, so that what is typed and saved there goes
// to the highlighted report only.
// A report being typed stays in its detail when another window comes forward and then this one
// again through the frame; Ctrl+S stores exactly what was typed.
TEST_F(RapportiniTest, AReportBeingTypedStaysWhenTheWindowComesForwardAgain) {
  report(rossi);
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  main->menuItem("mnCronometri")->trigger();
  QWidget *altra = WindowRegistry::instance().activeChild();
  ASSERT_TRUE(altra && altra != w);
  bringForward(w);
  pressKey(w, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(recordButtons(), "0011");
  w->Clienti_Id->SetValue(alfa);
  w->Rapportini_Voci_Id->SetValue(oraria);
  w->Tempo_Impiegato->setValue(QTime(1, 0));
  clickInText(w->Note_Estese, -1);
  typeInto(w->Note_Estese, "telefonata al cliente");

  bringForward(altra);
  bringForward(w);
  EXPECT_TRUE(w->Dettaglio->isVisible());
  EXPECT_EQ(w->Note_Estese->text(), "telefonata al cliente");
  EXPECT_EQ(w->Clienti_Id->GetValue(), alfa);
  EXPECT_EQ(recordButtons(), "0011");

  pressKey(w->Note_Estese, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("RAPPORTINI", QString("NOTE_ESTESE='telefonata al cliente' AND CLIENTI_ID=%1 AND "
                                        "RAPPORTINI_VOCI_ID=%2 AND TEMPO_IMPIEGATO='01:00:00'")
                                    .arg(alfa)
                                    .arg(oraria)),
            1);
}

// The corrections an operator may type on a stored report: an employee's on her own report, a
// supervisor's on the amount to bill of a report the search for another collaborator lists.
struct Correction {
  const char *label;
  bool supervisor;
  const char *box, *column;
  const char *stored;  // what the column holds before the correction
};
const Correction kCorrections[] = {
    {"Bianchi, her own report", false, "Note_Estese", "NOTE_ESTESE", "Nota"},
    {"Rossi, a report of Bianchi's", true, "Importo_Fatturazione", "IMPORTO_FATTURAZIONE", "60"},
};

// A correction being typed stays when the menu entry brings the window back from another one,
// whoever's report it is: still editable, still to save, and "Salva" stores it.
TEST_F(RapportiniTest, ACorrectionBeingTypedStaysWhenTheMenuBringsTheWindowBack) {
  for (const Correction &c : kCorrections) {
    SCOPED_TRACE(c.label);
    const qint32 id = report(bianchi);
    QLineEdit *box = typeCorrection(c.supervisor ? rossi : bianchi, id, c.box);
    ASSERT_TRUE(box);
    auto *w = qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));
    main->menuItem("mnCronometri")->trigger();
    ASSERT_NE(WindowRegistry::instance().activeChild(), w);

    main->menuItem("InserimentoRapportino")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
    EXPECT_TRUE(w->Dettaglio->isVisible());
    EXPECT_EQ(w->Rapportini_Id(), id);
    EXPECT_EQ(box->text(), "98");
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(boxes.count(), 0);

    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(Main::ErrOnSave);
    EXPECT_EQ(column(c.column, id).toString(), "98");
    ASSERT_TRUE(WindowRegistry::instance().unload("Rapportini"));
  }
}

// "Esci" asks before a correction being typed goes, as the close box does: "No" keeps the program
// going with the correction still to save; "Sì" ends it with the report as stored.
TEST_F(RapportiniTest, EsciAsksBeforeDroppingACorrectionBeingTyped) {
  for (const Correction &c : kCorrections) {
    SCOPED_TRACE(c.label);
    Startup::resetProgramEnded();
    const qint32 id = report(bianchi);
    QLineEdit *box = typeCorrection(c.supervisor ? rossi : bianchi, id, c.box);
    ASSERT_TRUE(box);
    const QString domanda = "Le modifiche non salvate andranno perse. Chiudere comunque la finestra?";

    boxes.answer(Ui::Answer::No);
    main->menuItem("Esci")->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
    expectBox(domanda, "Gestione Rapportini", Ui::Icon::Question);
    EXPECT_FALSE(Startup::programEnded());
    QCoreApplication::processEvents();
    ASSERT_TRUE(WindowRegistry::instance().existing("Rapportini"));
    EXPECT_EQ(box->text(), "98");
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(recordButtons(), "0011");

    boxes.answer(Ui::Answer::Yes);
    main->menuItem("Esci")->trigger();
    expectBox(domanda, "Gestione Rapportini", Ui::Icon::Question);
    EXPECT_TRUE(Startup::programEnded());
    EXPECT_EQ(column(c.column, id).toString(), c.stored);
  }
}

// "Annulla" on a new report never leaves a row highlighted over the hidden detail: the row
// highlighted before "Nuovo" shows with its detail, or none is highlighted.
TEST_F(RapportiniTest, AnnullaOnANewReportLeavesNoRowHighlightedOverAHiddenDetail) {
  const qint32 id = report(rossi);
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  ASSERT_NO_FATAL_FAILURE(newOverRowThenAnnulla(w->CList1, w->Dettaglio, id));
  const qint32 evidenziato = w->CList1->RecordID();
  EXPECT_EQ(w->Dettaglio->isVisible(), evidenziato != 0);
  if (evidenziato != 0) {
    EXPECT_EQ(w->Rapportini_Id(), evidenziato);
    EXPECT_TRUE(w->Note_Estese->isReadOnly());
  }
}

TEST_F(RapportiniTest, TheFullWindowAfterAShortSaveListsTheReportsAsTheyAreAndEditsOnlyTheHighlightedOne) {
  QList<qint32> prima;
  for (int i = 0; i < 5; ++i) prima << report(rossi);
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  ASSERT_EQ(listed(w->CList1).size(), 5);
  QCoreApplication::processEvents();

  main->menuItem("mnPratiche")->trigger();
  QWidget *pratiche = WindowRegistry::instance().existing("Pratiche");
  ASSERT_TRUE(pratiche);
  pratiche->findChild<QPushButton *>("Command3")->click();
  ASSERT_TRUE(w->isShortMode());
  w->Clienti_Id->SetValue(beta);
  w->Rapportini_Voci_Id->SetValue(oraria);
  w->Tempo_Impiegato->setValue(QTime(0, 30));
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  const qint32 nuovo = w->Rapportini_Id();
  ASSERT_EQ(count("RAPPORTINI", QString("RAPPORTINI_ID=%1 AND CLIENTI_ID=%2").arg(nuovo).arg(beta)), 1);
  EXPECT_TRUE(w->isHidden());
  const qint32 altrove = report(rossi);  // saved meanwhile at another desk
  QCoreApplication::processEvents();

  main->menuItem("InserimentoRapportino")->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(w->isShortMode());
  const QList<qint32> ids = listed(w->CList1);
  EXPECT_EQ(ids.size(), 7);
  EXPECT_TRUE(ids.contains(nuovo));
  EXPECT_TRUE(ids.contains(altrove));
  const qint32 evidenziato = w->CList1->RecordID();
  if (evidenziato == 0) {
    EXPECT_TRUE(w->Dettaglio->isHidden());
  } else {
    EXPECT_EQ(w->Rapportini_Id(), evidenziato);
    EXPECT_TRUE(w->Note_Estese->isReadOnly());
  }
  EXPECT_FALSE(on("Salva"));
  // Whatever can still be typed and saved there goes to the highlighted report only.
  if (!w->Dettaglio->isHidden() && !w->Note_Estese->isReadOnly()) {
    w->Note_Estese->setText("Nota nuova");
    click("Salva");
  }
  EXPECT_EQ(count("RAPPORTINI", QString("NOTE_ESTESE='Nota nuova' AND RAPPORTINI_ID<>%1").arg(evidenziato)), 0);

  // A report chosen in the list, edited and saved: that report, and no other, gets the note.
  const qint32 scelto = prima[2];
  w->CList1->setRecordID(scelto);
  EXPECT_EQ(w->Rapportini_Id(), scelto);
  click("Modifica");
  ASSERT_FALSE(w->Note_Estese->isReadOnly());
  w->Note_Estese->setText("Nota nuova");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(column("NOTE_ESTESE", scelto).toString(), "Nota nuova");
  EXPECT_EQ(count("RAPPORTINI", "NOTE_ESTESE='Nota nuova'"), 1);
}

// A report saved with a day the search leaves out (the operator's own reports from today on)
// leaves the window in one state, its toolbar and its detail alike: browsing, with no detail left
// behind that takes typing no "Salva" would write; the list then shows and edits another report.
TEST_F(RapportiniTest, AReportSavedOutOfTheSearchLeavesNoDetailBehindThatTakesTyping) {
  const qint32 id = report(rossi);
  const qint32 altro = report(rossi, 1);
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  ASSERT_EQ(listed(w->CList1).size(), 2);
  clickRow(w, id);
  click("Modifica");
  ASSERT_EQ(recordButtons(), "0011");
  const QDate prima = Clock::today().addDays(-2);
  QDateTimeEdit *data = w->Data_Creazione->editor();
  clickInText(data, 0);
  pressKey(data, Qt::Key_A, Qt::ControlModifier);
  typeInto(data, prima.toString("dd/MM/yyyy"));
  pressKey(data, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(Main::ErrOnSave);
  EXPECT_EQ(column("DATA_CREAZIONE", id).toDate(), prima);
  EXPECT_EQ(w->CList1->IndexOf(id), 0);
  EXPECT_EQ(w->CList1->RecordID(), 0);
  EXPECT_EQ(recordButtons(), "1000");
  EXPECT_FALSE(DAL::IsEditing(w));
  EXPECT_TRUE(w->Dettaglio->isHidden());
  QWidget *focus = QApplication::focusWidget();
  EXPECT_FALSE(focus && w->Dettaglio->isAncestorOf(focus) && focus->isVisible())
      << "the keyboard is left in the saved detail";
  shot("rapportini_salvato_fuori_ricerca");

  // The list is free: another report is shown, locked, and edited as ever.
  clickRow(w, altro);
  EXPECT_EQ(w->Rapportini_Id(), altro);
  EXPECT_TRUE(w->Note_Estese->isVisible());
  EXPECT_TRUE(w->Note_Estese->isReadOnly());
  click("Modifica");
  ASSERT_EQ(recordButtons(), "0011");
  clickInText(w->Note_Estese, -1);
  typeInto(w->Note_Estese, " e fax");
  pressKey(w->Note_Estese, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(column("NOTE_ESTESE", altro).toString(), "Nota e fax");
  EXPECT_EQ(column("NOTE_ESTESE", id).toString(), "Nota");
}

// With a stopwatch running, the frame's close box and "Esci" alike refuse the end before asking
// anything: no window closes, and the report being typed stays, still to save.
TEST_F(RapportiniTest, ARunningStopwatchRefusesTheEndBeforeAnyQuestion) {
  const qint32 id = report(bianchi);
  // The report window made before the stopwatches' window, as the frame's preload makes them.
  ASSERT_TRUE(openAs(bianchi));
  const qint32 cronometro =
      insert(QString("INSERT INTO CRONOMETRI (OPERATORE,CLIENTE,PRESTAZIONE,STATO,TEMPO_IMPIEGATO) "
                     "VALUES (%1,%2,%3,'Pausa','00:10')")
                 .arg(bianchi)
                 .arg(alfa)
                 .arg(oraria));
  main->menuItem("mnCronometri")->trigger();
  auto *cronometri = qobject_cast<Cronometri *>(WindowRegistry::instance().existing("Cronometri"));
  ASSERT_TRUE(cronometri);
  cronometri->CList1->setRecordID(cronometro);
  cronometri->Play();
  ASSERT_TRUE(Main::Cronometro_Attivo);
  QLineEdit *box = typeCorrection(bianchi, id, "Note_Estese");
  ASSERT_TRUE(box);
  auto *w = qobject_cast<Rapportini *>(WindowRegistry::instance().existing("Rapportini"));

  const struct {
    const char *how;
    std::function<void()> end;
    const char *text, *title;
  } ends[] = {
      {"close box", [&] { main->close(); },
       "Impossibile chiudere la finestra in presenza di cronometri \"Attivi\" ", "Cronometro \"Attivo\" "},
      {"Esci", [&] { main->menuItem("Esci")->trigger(); },
       "L'applicazione non può essere chiusa perchè è stato rilevato un cronometro \"Attivo\","
       "cambiare lo stato del cronometro e riprovare",
       "Cronometro \"Attivo\""},
  };
  for (const auto &e : ends) {
    SCOPED_TRACE(e.how);
    boxes.answer(Ui::Answer::Ok);
    e.end();
    expectBox(QString::fromUtf8(e.text), QString::fromUtf8(e.title));
    EXPECT_FALSE(Startup::programEnded());
    QCoreApplication::processEvents();
    ASSERT_EQ(WindowRegistry::instance().existing("Rapportini"), w);
    EXPECT_EQ(WindowRegistry::instance().existing("Cronometri"), cronometri);
    EXPECT_EQ(box->text(), "98");
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_TRUE(DAL::HasChanges(w));
  }
  bringForward(w);
  EXPECT_EQ(recordButtons(), "0011");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(column("NOTE_ESTESE", id).toString(), "98");
  cronometri->Pause();
}

// "Modifica" with nothing typed, left for another window while another desk saves the report,
// then brought back by the menu: the report shows as stored (the other desk's note too, greyed
// where the operator may not change it), and what is then typed is saved over it, the other
// desk's change kept.
TEST_F(RapportiniTest, AReportInModificaWithNothingTypedShowsAsStoredWhenBroughtBack) {
  const struct {
    const char *label;
    bool supervisor;
    const char *box, *column;
    const char *otherDesk;  // what the other desk's save changed
    const char *note;       // the note shown then
    const char *kept;       // the other desk's change, after the save here
  } cases[] = {
      {"Bianchi, her own report; Rossi saves its amount", false, "Note_Estese", "NOTE_ESTESE",
       "IMPORTO_FATTURAZIONE=80,DIVISION_ID=1", "Nota", "IMPORTO_FATTURAZIONE=80"},
      {"Rossi, a report of Bianchi's; Bianchi saves its note", true, "Importo_Fatturazione",
       "IMPORTO_FATTURAZIONE", "NOTE_ESTESE='Nota e fax',DIVISION_ID=2", "Nota e fax",
       "NOTE_ESTESE='Nota e fax'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const qint32 id = report(bianchi);
    db.exec(
        QString("UPDATE RAPPORTINI SET DIVISION_ID=3 WHERE RAPPORTINI_ID=%1").arg(id));  // saved elsewhere
    Rapportini *w = openAs(c.supervisor ? rossi : bianchi);
    ASSERT_TRUE(w);
    if (c.supervisor) {
      w->SrcDipendente->SetValue(bianchi);
      w->Search->click();
    }
    clickRow(w, id);
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    main->menuItem("mnCronometri")->trigger();
    ASSERT_NE(WindowRegistry::instance().activeChild(), w);
    ASSERT_FALSE(db.anotherDesk().exec(
        QString("UPDATE RAPPORTINI SET %1 WHERE RAPPORTINI_ID=%2").arg(c.otherDesk).arg(id)));

    main->menuItem("InserimentoRapportino")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
    EXPECT_EQ(w->Rapportini_Id(), id);
    EXPECT_EQ(w->Note_Estese->text(), c.note);
    EXPECT_EQ(w->Note_Estese->isReadOnly(), c.supervisor);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(boxes.count(), 0);
    auto *typed = w->findChild<QLineEdit *>(c.box);
    ASSERT_TRUE(typed && typed->isVisible() && !typed->isReadOnly());
    clickInText(typed, -1);
    pressKey(typed, Qt::Key_A, Qt::ControlModifier);
    typeInto(typed, "98");
    pressKey(typed, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    boxes.clear();
    EXPECT_FALSE(Main::ErrOnSave);
    EXPECT_EQ(column(c.column, id).toString(), "98");
    EXPECT_EQ(count("RAPPORTINI", QString("RAPPORTINI_ID=%1 AND %2").arg(id).arg(c.kept)), 1);
    ASSERT_TRUE(WindowRegistry::instance().unload("Rapportini"));
  }
}
