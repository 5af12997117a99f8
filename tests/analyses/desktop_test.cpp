#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include "agenda/agendawindows.h"
#include "agenda/attivita.h"
#include "agenda/attivitacallcenter.h"
#include "alerts/alerts.h"
#include "desktop_fixture.h"
#include "messages/postaricevuta.h"
#include "registries/clienti.h"
#include "timereports/rapportini.h"

namespace {

using VirtualDesktopTest = DesktopTest;

const QString kIeri = "'2024-03-09'", kOggi = "'2024-03-10'";

TEST_F(VirtualDesktopTest, ListsTheOperatorsOpenWorkAndPaintsTheOverdueActivitiesRed) {
  const qint32 scaduta = attivita(rossi, "Appuntamento", "'Pianificata'", QDate(2024, 3, 1), kIeri);
  const qint32 inCorso = attivita(rossi, "Appuntamento", "'In Corso'", QDate(2024, 3, 5), kIeri);
  const qint32 oggi = attivita(rossi, "Appuntamento", "'Sospesa'", QDate(2024, 3, 8), kOggi);
  const qint32 senzaScadenza = attivita(rossi, "Appuntamento", "'Pianificata'", QDate(2024, 3, 20));
  attivita(rossi, "Appuntamento", "'Eseguita'", QDate(2024, 3, 2), kIeri);
  attivita(rossi, "Appuntamento", "'Annullata'", QDate(2024, 3, 2), kIeri);
  attivita(bianchi, "Appuntamento", "'Pianificata'", QDate(2024, 3, 2), kIeri);

  const qint32 chiamata = attivita(rossi, "Telefonata", "'Pianificata'", QDate(2024, 3, 1), kIeri, alfa);
  const qint32 chiamataInCorso = attivita(rossi, "Telefonata", "'In Corso'", QDate(2024, 3, 4));
  for (const char *stato : {"NULL", "'Eseguita'", "'Annullata'"})
    attivita(rossi, "Telefonata", stato, QDate(2024, 3, 3));
  attivita(bianchi, "Telefonata", "'Pianificata'", QDate(2024, 3, 3));

  const auto messaggio = [&](qint32 mittente, qint32 destinatario, bool letto) {
    const qint32 news = insert(
        QString("INSERT INTO NEWS (OGGETTO,TESTO,MITTENTE) VALUES ('Oggetto','Testo',%1)").arg(mittente));
    db.exec(QString("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,LETTO) VALUES (%1,%2,%3)")
                .arg(news)
                .arg(destinatario)
                .arg(letto ? -1 : 0));
    return news;
  };
  const qint32 nonLetto = messaggio(bianchi, rossi, false);
  messaggio(bianchi, rossi, true);
  messaggio(999, rossi, false);  // the sender is no employee any more
  messaggio(rossi, bianchi, false);

  const auto pratica = [&](const QString &stato, qint32 responsabile, qint32 clienteId) {
    return insert(
        QString("INSERT INTO PRATICHE (NOME,CLIENTI_ID,RESPONSABILE,STATO) VALUES ('Pratica',%1,%2,%3)")
            .arg(clienteId)
            .arg(responsabile)
            .arg(stato));
  };
  const qint32 aperta = pratica("'In Corso'", rossi, alfa);
  for (const char *stato : {"NULL", "'Sospesa'", "'Eseguita'", "'Annullata'"}) pratica(stato, rossi, alfa);
  pratica("'In Corso'", bianchi, alfa);
  pratica("'In Corso'", rossi, 999);  // its client is gone

  VirtualDesktop *w = start();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Desktop");
  EXPECT_EQ(w->Label1->text(), "Orvix Studio Virtual Desktop   Utente:");
  EXPECT_EQ(w->NomeUtente->text(), "Rossi Mario");
  EXPECT_EQ(ids(w->lstAttivita), (QList<qint32>{senzaScadenza, oggi, inCorso, scaduta}));
  const QColor rosso(255, 0, 0);
  EXPECT_EQ(color(w->lstAttivita, scaduta), rosso);
  EXPECT_EQ(color(w->lstAttivita, inCorso), rosso);
  EXPECT_NE(color(w->lstAttivita, oggi), rosso);
  EXPECT_NE(color(w->lstAttivita, senzaScadenza), rosso);
  EXPECT_EQ(ids(w->lstChiamate), (QList<qint32>{chiamataInCorso, chiamata}));
  EXPECT_EQ(w->lstChiamate->ListItem(2).SubItems(2), "Alfa Srl");
  EXPECT_EQ(ids(w->lstPosta), QList<qint32>{nonLetto});
  EXPECT_EQ(ids(w->lstPratiche), QList<qint32>{aperta});
  // The desktop has no record: every record button is off.
  EXPECT_EQ(recordButtons(), "00000");
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(VirtualDesktopTest, ADoubleClickOpensTheRowsWindowAndACaseOpensNothing) {
  const qint32 lavoro = attivita(rossi, "Appuntamento", "'Pianificata'", QDate(2024, 3, 12));
  const qint32 chiamata = attivita(rossi, "Telefonata", "'Pianificata'", QDate(2024, 3, 12));
  const qint32 news = insert(
      QString("INSERT INTO NEWS (OGGETTO,TESTO,MITTENTE) VALUES ('Riunione','Alle 10',%1)").arg(bianchi));
  db.exec(QString("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,LETTO) VALUES (%1,%2,0)")
              .arg(news)
              .arg(rossi));
  const qint32 pratica = insert(
      QString(
          "INSERT INTO PRATICHE (NOME,CLIENTI_ID,RESPONSABILE,STATO) VALUES ('Bilancio',%1,%2,'In Corso')")
          .arg(alfa)
          .arg(rossi));
  VirtualDesktop *w = start();
  ASSERT_TRUE(w);

  doubleClick(w->lstAttivita, lavoro);
  ASSERT_TRUE(stub("Attivita"));
  ASSERT_EQ(stub("Attivita")->calls.size(), 1);
  EXPECT_EQ(stub("Attivita")->calls[0].id, lavoro);
  EXPECT_TRUE(stub("Attivita")->calls[0].withOpener);
  EXPECT_EQ(stub("Attivita")->calls[0].opener, nullptr);

  doubleClick(w->lstChiamate, chiamata);
  ASSERT_TRUE(stub("Attivita_call_center"));
  ASSERT_EQ(stub("Attivita_call_center")->calls.size(), 1);
  EXPECT_EQ(stub("Attivita_call_center")->calls[0].id, chiamata);
  EXPECT_FALSE(stub("Attivita_call_center")->calls[0].withOpener);
  EXPECT_TRUE(stub("Attivita_call_center")->isVisible());

  doubleClick(w->lstPosta, news);
  auto *posta = qobject_cast<Posta_Ricevuta *>(WindowRegistry::instance().existing("Posta_Ricevuta"));
  ASSERT_TRUE(posta);
  EXPECT_TRUE(posta->isVisible());
  EXPECT_EQ(posta->currentId(), news);
  EXPECT_EQ(posta->Oggetto->text(), "Riunione");
  EXPECT_TRUE(scalar(QString("SELECT LETTO FROM NEWS_EMPLOYEE_RT WHERE NEWS_ID=%1").arg(news)).toBool());
  w->Refresh_List();
  EXPECT_TRUE(ids(w->lstPosta).isEmpty());

  QList<QWidget *> shown;
  for (QWidget *other : main->findChildren<QWidget *>())
    if (other->isVisible()) shown << other;
  doubleClick(w->lstPratiche, pratica);
  for (QWidget *other : main->findChildren<QWidget *>()) {
    if (other->isVisible()) {
      EXPECT_TRUE(shown.contains(other)) << other->objectName().toStdString();
    }
  }
  EXPECT_EQ(recordButtons(), "00000");
  click(w->lstPratiche, pratica);
  EXPECT_EQ(recordButtons(), "00000");
  EXPECT_EQ(boxes.count(), 0);
}

// "Attività da Svolgere": a double click opens the activity, the user presses "Modifica", types,
// clicks on the desktop and double-clicks an activity again: the one being typed comes forward
// with its typing, nothing asked or read again; another one is asked for first, and "No" keeps the
// typing, still to save.
TEST_F(VirtualDesktopTest, ADoubleClickOnTheActivityBeingTypedBringsItForwardAsTyped) {
  registerAgendaWindows();  // the activity window itself
  const qint32 prima =
      attivita(rossi, "Appuntamento", "'Pianificata'", QDate(2024, 3, 12), "NULL", 0, "Prima");
  const qint32 seconda =
      attivita(rossi, "Appuntamento", "'Pianificata'", QDate(2024, 3, 13), "NULL", 0, "Seconda");
  VirtualDesktop *d = start();
  ASSERT_TRUE(d);
  for (const ReachedAgain &c : kReachedAgain) {
    SCOPED_TRACE(c.how);
    doubleClick(d->lstAttivita, prima);
    auto *w = qobject_cast<Attivita *>(WindowRegistry::instance().existing("Attivita"));
    ASSERT_TRUE(w && w->isVisible());
    ASSERT_EQ(w->activityId(), prima);
    main->Toolbar1_ButtonClick("Modifica");
    ASSERT_EQ(recordButtons(), "00110");
    clickInText(w->Titolo, -1);
    typeInto(w->Titolo, " XA2");

    click(d->lstAttivita, seconda);  // the desktop comes forward
    QCoreApplication::processEvents();
    ASSERT_EQ(WindowRegistry::instance().activeChild(), d);
    if (c.other) boxes.answer(c.answer);
    doubleClick(d->lstAttivita, c.other ? seconda : prima);
    QCoreApplication::processEvents();
    expectReplaceAsked(c.other);
    EXPECT_TRUE(w->isVisible());
    if (c.answer == Ui::Answer::Yes) {
      EXPECT_EQ(w->activityId(), seconda);
      EXPECT_EQ(w->Titolo->text(), "Seconda");
      EXPECT_TRUE(w->Titolo->isReadOnly());
      main->Toolbar1_ButtonClick("Annulla");
      continue;
    }
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
    EXPECT_EQ(w->activityId(), prima);
    EXPECT_EQ(w->Titolo->text(), "Prima XA2");
    EXPECT_FALSE(w->Titolo->isReadOnly());
    EXPECT_EQ(recordButtons(), "00110");
    pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(scalar(QString("SELECT TITOLO FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(prima)).toString(),
              "Prima XA2");
    db.exec(QString("UPDATE ACTIVITY SET TITOLO='Prima' WHERE ACTIVITY_ID=%1").arg(prima));
  }
}

TEST_F(VirtualDesktopTest, TheNewsShowOnlyWhenThePageIsTheNewsPage) {
  struct Case {
    const char *url;
    const char *title;
    bool shown;
  } const cases[] = {
      {"", nullptr, false},
      {"file:///srv/news/altro.html", "Altro", false},
      {"file:///srv/news/orvix.html", "Orvix News", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.url);
    Configurazione().setItem("Url_OrvixNews", QString::fromUtf8(c.url));
    // The page is loaded with the window.
    if (QWidget *loaded = WindowRegistry::instance().existing("VirtualDesktop")) loaded->close();
    VirtualDesktop *w = open<VirtualDesktop>("VirtualDesktop");
    ASSERT_TRUE(w);
    auto *browser = dynamic_cast<RecordingWebView *>(w->Browser);
    ASSERT_TRUE(browser);
    if (c.title) {
      ASSERT_EQ(browser->history(), QList<QUrl>{QUrl(QString::fromUtf8(c.url))});
      browser->finishLoad(QString::fromUtf8(c.title));
    } else {
      EXPECT_TRUE(browser->history().isEmpty());  // no address of our own
    }
    EXPECT_EQ(browser->isVisible(), c.shown);
    EXPECT_EQ(w->lblNoNews->isVisible(), !c.shown);
    EXPECT_EQ(w->lblNoNews->text(), "News non disponibili per assenza collegamento a Internet");
  }
}

TEST_F(VirtualDesktopTest, TheOperatorsNoteIsInsertedOnceThenUpdated) {
  VirtualDesktop *w = start();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Appunti->toPlainText().isEmpty());
  const auto salva = [&](const QString &testo) {
    w->Appunti->setPlainText(testo);
    boxes.answer(Ui::Answer::Ok);
    w->Command4->click();
    expectBox("Appunti Salvati", "Conferma Salvataggio", Ui::Icon::Information);
  };
  salva("  Chiamare l'anno prossimo  ");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 1);
  EXPECT_EQ(scalar("SELECT TESTO FROM APPUNTI WHERE EMPLOYEE_ID=" + QString::number(rossi)).toString(),
            "Chiamare l'anno prossimo");
  salva("l'anno");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 1);
  w->close();
  w = open<VirtualDesktop>("VirtualDesktop");
  EXPECT_EQ(w->Appunti->toPlainText(), "l'anno");
  salva("");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 1);
  EXPECT_TRUE(scalar("SELECT TESTO FROM APPUNTI").isNull());
  EXPECT_EQ(scalar("SELECT EMPLOYEE_ID FROM APPUNTI").toInt(), rossi);
  EXPECT_TRUE(scalar("SELECT CLIENTI_ID FROM APPUNTI").isNull());
}

// The note deleted at another desk meanwhile: the box says so, never "Appunti Salvati".
TEST_F(VirtualDesktopTest, ANoteDeletedMeanwhileIsNotReportedSaved) {
  VirtualDesktop *w = start();
  ASSERT_TRUE(w);
  w->Appunti->setPlainText("Prima");
  boxExpected();
  w->Command4->click();
  expectBox("Appunti Salvati", "Conferma Salvataggio", Ui::Icon::Information);
  ASSERT_FALSE(db.anotherDesk().exec("DELETE FROM APPUNTI"));
  w->Appunti->setPlainText("Seconda");
  boxExpected();
  w->Command4->click();
  expectRecordDeletedBox();
  EXPECT_EQ(w->Appunti->toPlainText(), "Seconda");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 0);
}

// The note being written is kept when the desktop comes forward again, though the desktop reads
// its lists each time; the minute's alert neither breaks into the typing nor takes its keys: it
// waits for a pause of the keyboard, and its box is one that no typed key answers.
TEST_F(VirtualDesktopTest, ANoteBeingWrittenSurvivesAnotherWindowAndTheMinutesAlert) {
  insert(QString("INSERT INTO APPUNTI (EMPLOYEE_ID,TESTO) VALUES (%1,'Vecchia nota')").arg(rossi));
  VirtualDesktop *w = start();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Appunti->toPlainText(), "Vecchia nota");
  QWidget *posta = open<QWidget>("Posta_Ricevuta");
  bringForward(w);
  w->Appunti->setFocus(Qt::MouseFocusReason);
  w->Appunti->moveCursor(QTextCursor::End);
  typeInto(w->Appunti, " e chiamare beta");
  bringForward(posta);
  bringForward(w);
  EXPECT_EQ(w->Appunti->toPlainText(), "Vecchia nota e chiamare beta");

  // A message arrives; the minute's tick comes while the note is being typed.
  const qint32 news = insert(QString("INSERT INTO NEWS (OGGETTO,MITTENTE) VALUES ('Bilancio',%1)").arg(bianchi));
  db.exec(QString("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,LETTO,SHOWALERT) VALUES (%1,%2,0,-1)")
              .arg(news)
              .arg(rossi));
  w->Appunti->setFocus(Qt::MouseFocusReason);
  typeInto(w->Appunti, " domani");
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 0);
  typeInto(w->Appunti, " alle dieci");
  EXPECT_EQ(w->Appunti->toPlainText(), "Vecchia nota e chiamare beta domani alle dieci");

  // A pause of the keyboard: the question comes, and no key typed answers its box.
  fixClock(QDateTime(oggi(), QTime(9, 0, 5)));
  boxes.answer(Ui::Answer::No);
  Polling1_Timer();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Nuovo Messaggio Di Posta");
  EXPECT_FALSE(boxes.last().keysAnswer);
  boxes.clear();

  boxes.answer(Ui::Answer::Ok);
  w->Command4->click();
  expectBox("Appunti Salvati", "Conferma Salvataggio", Ui::Icon::Information);
  EXPECT_EQ(scalar("SELECT TESTO FROM APPUNTI").toString(), "Vecchia nota e chiamare beta domani alle dieci");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 1);
}

// Brought forward again, by the "Finestre" menu as by Ctrl+Tab or a click on its frame, the
// desktop gives the keyboard back to the note being written: what is typed next goes on in it.
TEST_F(VirtualDesktopTest, TheKeyboardIsBackInTheNoteWhenTheDesktopComesForwardAgain) {
  VirtualDesktop *w = start();
  ASSERT_TRUE(w);
  QApplication::setActiveWindow(main);
  w->NomeUtente->setFocus();  // where the keyboard was when another window came in front
  QWidget *posta = open<QWidget>("Posta_Ricevuta");
  w->Appunti->setFocus(Qt::MouseFocusReason);  // a click in the note brings the desktop forward
  bringForward(w);
  typeInto(w->Appunti, "chiamare beta");
  bringForward(posta);
  bringForward(w);
  EXPECT_EQ(QApplication::focusWidget(), w->Appunti);
  typeKeys(w, " domani");
  EXPECT_EQ(w->Appunti->toPlainText(), "chiamare beta domani");

  // A click on its title bar, the desktop in front or behind another window, gives the frame the
  // focus first.
  auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
  ASSERT_TRUE(frame);
  for (bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "behind" : "in front");
    if (behind) bringForward(posta);
    frame->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w->Appunti);
  }
  typeKeys(w, " alle dieci");
  EXPECT_EQ(w->Appunti->toPlainText(), "chiamare beta domani alle dieci");
}

// The close box, as the program's end, asks before a note being written is dropped: "No" keeps
// the desktop and the typing, "Sì" closes it and the stored note stays as it was.
TEST_F(VirtualDesktopTest, TheCloseBoxAsksBeforeDroppingTheOperatorsNote) {
  const QString chiudere = "Gli appunti non salvati andranno persi. Chiudere comunque la finestra?";
  insert(QString("INSERT INTO APPUNTI (EMPLOYEE_ID,TESTO) VALUES (%1,'Chiamare')").arg(rossi));
  const QString stored = "SELECT TESTO FROM APPUNTI WHERE EMPLOYEE_ID=" + QString::number(rossi);
  QPointer<VirtualDesktop> w = start();
  ASSERT_TRUE(w);
  w->Appunti->setFocus(Qt::MouseFocusReason);
  w->Appunti->moveCursor(QTextCursor::End);
  typeInto(w->Appunti, " beta");

  boxes.answer(Ui::Answer::No);
  EXPECT_FALSE(w->subWindow()->close());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().buttons, Ui::Buttons::YesNo);
  expectBox(chiudere, "Desktop", Ui::Icon::Question);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w);
  EXPECT_EQ(WindowRegistry::instance().existing("VirtualDesktop"), w.data());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Appunti->toPlainText(), "Chiamare beta");
  boxes.answer(Ui::Answer::Ok);
  w->Command4->click();
  expectBox("Appunti Salvati", "Conferma Salvataggio", Ui::Icon::Information);
  EXPECT_EQ(scalar(stored).toString(), "Chiamare beta");

  // Typed again, "Sì" closes and drops the typing; with nothing typed no question comes.
  typeInto(w->Appunti, " domani");
  boxes.answer(Ui::Answer::Yes);
  EXPECT_TRUE(w->subWindow()->close());
  expectBox(chiudere, "Desktop", Ui::Icon::Question);
  QCoreApplication::processEvents();
  EXPECT_FALSE(WindowRegistry::instance().existing("VirtualDesktop"));
  EXPECT_EQ(scalar(stored).toString(), "Chiamare beta");

  w = open<VirtualDesktop>("VirtualDesktop");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Appunti->toPlainText(), "Chiamare beta");
  EXPECT_TRUE(w->subWindow()->close());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(VirtualDesktopTest, AFailedNoteWriteSaysSoAndKeepsTheText) {
  db.refuseWrites("INSERT", "APPUNTI", "disco pieno");
  VirtualDesktop *w = start();
  ASSERT_TRUE(w);
  w->Appunti->setPlainText("Da ricordare");
  boxes.answer(Ui::Answer::Ok);
  w->Command4->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_EQ(w->Appunti->toPlainText(), "Da ricordare");
  EXPECT_EQ(w->appuntiId(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM APPUNTI").toInt(), 0);
}

// A reply being written in "Posta Ricevuta", then a double click on another message of the desktop
// answered "No": the reply stays, and stays a reply that can be sent: "Salva" and "Annulla" on, and
// Ctrl+S sends it.
TEST_F(VirtualDesktopTest, AReplyKeptAfterTheDesktopsQuestionIsSentWithCtrlS) {
  auto messaggio = [this](const QString &oggetto) {
    const qint32 id = insert(QString("INSERT INTO NEWS (OGGETTO,TESTO,MITTENTE) VALUES ('%1','Testo',%2)")
                                 .arg(oggetto)
                                 .arg(bianchi));
    db.exec(QString("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,LETTO) VALUES (%1,%2,0)")
                .arg(id)
                .arg(rossi));
    return id;
  };
  const qint32 bilancio = messaggio("Bilancio");
  const qint32 ferie = messaggio("Ferie");
  VirtualDesktop *w = start();
  ASSERT_TRUE(w);
  doubleClick(w->lstPosta, bilancio);
  auto *posta = qobject_cast<Posta_Ricevuta *>(WindowRegistry::instance().existing("Posta_Ricevuta"));
  ASSERT_TRUE(posta && posta->isVisible());
  posta->btnRispondi->click();
  ASSERT_TRUE(posta->inRisposta());
  posta->testo->setFocus();
  typeInto(posta->testo, "Risposta R1");

  bringForward(w);
  ASSERT_GT(w->lstPosta->IndexOf(ferie), 0);
  boxes.answer(Ui::Answer::No);
  doubleClick(w->lstPosta, ferie);
  expectReplaceAsked(true);
  EXPECT_EQ(WindowRegistry::instance().activeChild(), posta);
  EXPECT_TRUE(posta->inRisposta());
  EXPECT_TRUE(posta->testo->toPlainText().startsWith("Risposta R1"));
  EXPECT_EQ(recordButtons(), "00110");
  pressKey(posta->testo, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(
      scalar("SELECT COUNT(*) FROM NEWS WHERE OGGETTO='Re:Bilancio' AND TESTO LIKE 'Risposta R1%'").toInt(),
      1);
}

// A call opened from the desktop is the call window's as from its own menu: "Modifica" on, and
// what is typed after it is saved.
TEST_F(VirtualDesktopTest, ACallOpenedFromTheDesktopCanBeChangedThere) {
  registerAgendaWindows();  // the call window itself, in place of its stand-in
  const qint32 chiamata =
      attivita(rossi, "Telefonata", "'Pianificata'", QDate(2024, 3, 12), "NULL", 0, "Richiamare");
  VirtualDesktop *w = start();
  ASSERT_TRUE(w);
  doubleClick(w->lstChiamate, chiamata);
  auto *call =
      qobject_cast<Attivita_call_center *>(WindowRegistry::instance().existing("Attivita_call_center"));
  ASSERT_TRUE(call && call->isVisible());
  EXPECT_EQ(WindowRegistry::instance().activeChild(), call);
  EXPECT_EQ(call->Titolo->text(), "Richiamare");
  EXPECT_EQ(recordButtons(), "11000");
  TestOffice::click("Modifica");
  ASSERT_EQ(recordButtons(), "00110");
  clickInText(call->Titolo, -1);
  typeInto(call->Titolo, " Moretti");
  pressKey(call->Titolo, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(scalar(QString("SELECT TITOLO FROM ACTIVITY WHERE ACTIVITY_ID=%1").arg(chiamata)).toString(),
            "Richiamare Moretti");
}

// The stand-ins above answer the calls the desktops make by name; the real windows must too.
TEST(DesktopCalls, TheWindowsOpenedByNameTakeTheDesktopsArguments) {
  struct Case {
    const QMetaObject &window;
    const char *signature;
  } const cases[] = {
      {Attivita::staticMetaObject, "extDetail(int,QObject*)"},
      {Attivita_call_center::staticMetaObject, "extDetail(int)"},
      {Posta_Ricevuta::staticMetaObject, "extDetail(int)"},
      {Clienti::staticMetaObject, "extDetail(int)"},
      {Rapportini::staticMetaObject, "extDetail(int,QObject*)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.window.className());
    const int index = c.window.indexOfMethod(c.signature);
    ASSERT_GE(index, 0) << c.signature;
    // Whether it opened the record: the desktop acts on the window only then.
    EXPECT_EQ(c.window.method(index).returnMetaType(), QMetaType::fromType<bool>()) << c.signature;
  }
}

}  // namespace
