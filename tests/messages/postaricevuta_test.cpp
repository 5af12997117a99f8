/*
 * Drives the received-mail window the way a user would, through its list, its buttons and the
 * frame's toolbar, on top of the fixture's office of four employees. Messages are written straight
 * into NEWS and NEWS_EMPLOYEE_RT by message(), the reader is changed with login(), and the window
 * is taken with open<>. After each step, the widgets are checked against the rows read back
 * through recipients(), receipts() and column(). Failures come from writes refused on one table or
 * from a full disk. Boxes are answered ahead through boxes.answer() and then checked and cleared.
 * The new-mail alert is run by calling Polling1_Timer directly.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "alerts/alerts.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "dal/connection.h"
#include "dal/dal.h"
#include "demo.h"
#include "faultydisk.h"
#include "messages/postaricevuta.h"
#include "messages_fixture.h"
#include "statements.h"

namespace {

// The twenty hyphens that separate a reply's or forward's own text from the quoted original, as in
// "\n\n" + kDashes + "\nTesto originale".
const QString kDashes(20, QLatin1Char('-'));

class PostaRicevutaTest : public MessagesTest {
 protected:
  // Ids in the order the list shows them; items with Id 0 are skipped, so the result compares
  // directly with message ids.
  static QList<qint32> listed(CList *list) {
    QList<qint32> ids;
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) ids << item.Id();
    return ids;
  }
  // The read receipts sent so far: "subject|text|sender|employee|recipients".
  QStringList receipts() {
    // Rows are taken by NEWS_ID, so receipts come back in the order they were written. An example
    // from the first test is "Conferma lettura news da Bianchi|Serve il bilancio|<Bianchi's
    // id>|<Bianchi's id>|Rossi|Rossi:nuovo:avviso".
    QStringList out;
    DAL::Recordset rs = db.db().query(
        "SELECT NEWS_ID,OGGETTO,TESTO,MITTENTE,EMPLOYEE_ID,DESTINATARI,DATA_PUB,NOTIFICA_LETTURA FROM NEWS "
        "WHERE OGGETTO LIKE 'Conferma lettura%' ORDER BY NEWS_ID");
    for (; !rs.Eof(); rs.MoveNext()) {
      // Every receipt must have no publication date and a false NOTIFICA_LETTURA, so a receipt
      // does not itself ask for a read confirmation.
      EXPECT_TRUE(rs.Fields(6).isNull());
      EXPECT_FALSE(rs.Fields(7).toBool());
      out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                 .arg(rs.Fields(1).toString(), rs.Fields(2).toString())
                 .arg(rs.Fields(3).toInt())
                 .arg(rs.Fields(4).toInt())
                 .arg(rs.Fields(5).toString(), recipients(rs.Fields(0).toInt()).join(','));
    }
    return out;
  }
  // The column name is pasted into the SQL unquoted, so only fixed column names are passed.
  QVariant column(const QString &col, qint32 news) {
    return db.scalar(QStringLiteral("SELECT %1 FROM NEWS WHERE NEWS_ID=%2").arg(col).arg(news));
  }
};

TEST_F(PostaRicevutaTest, TheFirstOpeningMarksTheMessageReadAndSendsOneReceipt) {
  // The last argument asks for a read confirmation, which is what makes a receipt be written.
  const qint32 id = message(rossi, "Bilancio", "Serve il bilancio", {bianchi, verdi}, Clock::today(), true);
  login(bianchi);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  EXPECT_EQ(recordButtons(), "0000");
  EXPECT_TRUE(w->Dettaglio->isHidden());
  // The receipt's sender and EMPLOYEE_ID are both the reader. Its text repeats the original, and
  // it goes to the original sender only, unread and alerting.
  const QString receipt =
      QStringLiteral("Conferma lettura news da Bianchi|Serve il bilancio|%1|%1|Rossi|Rossi:nuovo:avviso")
          .arg(bianchi);
  // Both passes expect the same state, so the second selection of an already-read message must
  // write no second receipt and change no mark.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    w->CList1->setRecordID(id);
    EXPECT_EQ(boxes.count(), 0);
    // Only the reader's row changes, to read with its alert off; Verdi keeps "nuovo:avviso".
    EXPECT_EQ(recipients(id), (QStringList{"Bianchi:letto:-", "Verdi:nuovo:avviso"}));
    EXPECT_EQ(receipts(), QStringList{receipt});
    // Shown read-only, with the reply and the forward offered.
    EXPECT_FALSE(w->Dettaglio->isHidden());
    EXPECT_EQ(w->Mittente->text(), "Rossi");
    EXPECT_EQ(w->Oggetto->text(), "Bilancio");
    EXPECT_EQ(w->testo->toPlainText(), "Serve il bilancio");
    EXPECT_TRUE(w->Oggetto->isReadOnly());
    EXPECT_TRUE(w->Notifica_Lettura->isChecked());
    EXPECT_FALSE(w->Notifica_Lettura->isEnabled());
    EXPECT_FALSE(w->btnRispondi->isHidden());
    EXPECT_FALSE(w->btnInoltra->isHidden());
    EXPECT_TRUE(w->btnDestinatari->isHidden());
    EXPECT_EQ(recordButtons(), "0000");
    // AllegaId is expected to follow the shown message and AllegaTipo to be 2 while a received
    // message is shown.
    EXPECT_EQ(AllegaId(), id);
    EXPECT_EQ(AllegaTipo(), 2);
  }
}

TEST_F(PostaRicevutaTest, AMessageOpenedByNameIsReadTheSameWayAndShowsTheWindow) {
  const qint32 id = message(rossi, "Dal desktop", "Testo", {bianchi}, Clock::today(), true);
  login(bianchi);
  // The registry loads the window without showing it, the way it is preloaded at login.
  QWidget *w = WindowRegistry::instance().load("Posta_Ricevuta");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->isVisible());
  // extDetail is called by name through the meta-object system, so it must stay invokable with one
  // int. Besides filling the window, it shows it and does the same read marking and receipt as a
  // click on the list.
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, id)));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(qobject_cast<Posta_Ricevuta *>(w)->Oggetto->text(), "Dal desktop");
  EXPECT_EQ(recipients(id), QStringList{"Bianchi:letto:-"});
  EXPECT_EQ(receipts().size(), 1);
}

TEST_F(PostaRicevutaTest, TheNewMailAlertOpensTheInBoxWithTheMessagesArrivedSinceLogin) {
  login(bianchi);
  QWidget *w = WindowRegistry::instance().load("Posta_Ricevuta");  // preloaded at login
  const qint32 id = message(rossi, "Appena arrivato", "Testo", {bianchi});
  // The answer is queued before the tick, because the box is modal and is answered at the moment
  // it is shown.
  boxes.answer(Ui::Answer::Yes);
  Polling1_Timer();
  expectBox("Sono stati rilevati nuovi messaggi di posta per lei", "Nuovo Messaggio Di Posta",
            Ui::Icon::None);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(listed(qobject_cast<Posta_Ricevuta *>(w)->CList1), QList<qint32>{id});
  // Asking clears the alert but does not read the message: it stays "nuovo".
  EXPECT_EQ(recipients(id), QStringList{"Bianchi:nuovo:-"});
}

// A reply is being typed when the minute's alert comes: it waits for the save and a pause of the
// keyboard, then asks; its "Sì" lists the new mail in the in-box already open.
TEST_F(PostaRicevutaTest, TheNewMailAlertWaitsForTheReplyBeingTyped) {
  const qint32 id = message(rossi, "Bilancio", "Testo originale", {bianchi}, Clock::today().addDays(-3));
  login(bianchi);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  // With every alert already off, only the message written later can make the tick ask.
  db.exec("UPDATE NEWS_EMPLOYEE_RT SET SHOWALERT=0");
  w->CList1->setRecordID(id);
  w->btnRispondi->click();
  // The frame must be the active window for the editor to keep focus; the assertion stops the test
  // before the typing checks if it does not.
  QApplication::setActiveWindow(main);
  w->testo->setFocus();
  w->testo->moveCursor(QTextCursor::Start);
  ASSERT_TRUE(w->testo->hasFocus());
  typeKeys(w->testo, "Va bene");
  const qint32 nuovo = message(verdi, "Appena arrivato", "Testo", {bianchi});
  boxes.answer(Ui::Answer::Yes);
  Polling1_Timer();  // the minute's tick
  // A reply being typed holds the question back: nothing is shown on this tick.
  EXPECT_EQ(boxes.count(), 0);
  typeKeys(w->testo, " grazie");
  // The typed words go in before the quoted part, which starts with the newline kept by
  // startsWith.
  EXPECT_TRUE(w->testo->toPlainText().startsWith("Va bene grazie\n")) << w->testo->toPlainText().toStdString();

  main->Toolbar1()->button("Salva")->trigger();  // the user's click on the toolbar
  // Lets the work queued by the toolbar action run before the boxes are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.count(), 0);  // the keys were typed a moment ago
  // Moving the clock five seconds past the last key is the pause the alert waits for; the next
  // tick then asks.
  fixClock(Clock::now().addSecs(5));
  Polling1_Timer();
  expectBox("Sono stati rilevati nuovi messaggi di posta per lei", "Nuovo Messaggio Di Posta",
            Ui::Icon::None);
  EXPECT_EQ(column("TESTO", db.scalar("SELECT NEWS_ID FROM NEWS WHERE OGGETTO='Re:Bilancio'").toInt()).toString(),
            "Va bene grazie\n\n" + kDashes + "\nTesto originale");
  // The answer's "Sì" lists the new message in the window already open, with its alert off and the
  // message unread.
  EXPECT_EQ(recipients(nuovo), QStringList{"Bianchi:nuovo:-"});
  EXPECT_TRUE(listed(w->CList1).contains(nuovo));

  // With the in-box open and nothing being typed, "Sì" lists what arrived.
  const qint32 altro = message(verdi, "Ancora uno", "Testo", {bianchi});
  // The reply is saved and the window is still shown, so this tick can ask at once.
  ASSERT_TRUE(w->isVisible());
  boxes.answer(Ui::Answer::Yes);
  Polling1_Timer();
  expectBox("Sono stati rilevati nuovi messaggi di posta per lei", "Nuovo Messaggio Di Posta",
            Ui::Icon::None);
  EXPECT_TRUE(listed(w->CList1).contains(altro));
}

TEST_F(PostaRicevutaTest, AReceiptThatCannotBeWrittenLeavesTheMessageUnreadUntilTheNextOpening) {
  const qint32 id = message(rossi, "Bilancio", "Serve il bilancio", {bianchi}, Clock::today(), true);
  login(bianchi);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  // Only the receipt's insert into NEWS is refused; marking the recipient row is not blocked.
  block("INSERT", "NEWS");
  boxes.answer(Ui::Answer::Ok);
  w->CList1->setRecordID(id);
  expectQueryError();
  // The read mark is undone with the failed receipt: Bianchi stays unread and alerting, and NEWS
  // still holds only the original.
  EXPECT_EQ(recipients(id), QStringList{"Bianchi:nuovo:avviso"});
  EXPECT_EQ(count("NEWS"), 1);
  // The message is shown all the same.
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_EQ(w->Oggetto->text(), "Bilancio");
  EXPECT_TRUE(w->Oggetto->isReadOnly());

  unblock();
  // The same selection after unblock() marks the message and writes the receipt silently.
  w->CList1->setRecordID(id);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(recipients(id), QStringList{"Bianchi:letto:-"});
  EXPECT_EQ(receipts().size(), 1);
}

// With the disk full, the read mark with its receipt (a click on the list) and a reply (the toolbar's
// "Salva") fail at their commit: the query box, nothing written, the message still unread and the
// reply still there to be sent.
TEST_F(PostaRicevutaTest, ReadingAndReplyingOnAFullDiskAreShownAndUndone) {
  const qint32 id = message(rossi, "Bilancio", "Serve il bilancio", {bianchi}, Clock::today(), true);
  login(bianchi);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  // Empty until the first full(true), so the test starts on the ordinary disk.
  std::optional<FaultyDisk> disk;
  // Turning the disk full closes the connection, makes the FaultyDisk, reopens, then fills it, so
  // the connection is opened while the faulty disk is in place. Turning it off only clears the
  // flag and keeps the disk object.
  const auto full = [&](bool on) {
    if (on) {
      DAL::ChiudiConnessione();
      disk.emplace();
      DAL::connection();
      disk->setFull(true);
    } else {
      disk->setFull(false);
    }
  };

  full(true);
  boxes.answer(Ui::Answer::Ok);
  w->CList1->setRecordID(id);
  // The disk's own message follows the data layer's prefix in the box text.
  expectBox("Errore nell'esecuzione della query : Spazio su disco esaurito", Ui::applicationTitle(),
            Ui::Icon::None);
  full(false);
  EXPECT_EQ(recipients(id), QStringList{"Bianchi:nuovo:avviso"});
  EXPECT_EQ(count("NEWS"), 1);

  // Space is back, so this selection marks the message read and writes its receipt.
  w->CList1->setRecordID(id);  // read now
  w->btnRispondi->click();
  w->testo->setPlainText("Va bene.");
  // Destroys the previous FaultyDisk so that full(true) builds a fresh one for the save.
  disk.reset();
  full(true);
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBox("Errore nell'esecuzione della query : Spazio su disco esaurito", Ui::applicationTitle(),
            Ui::Icon::None);
  full(false);
  // A failed save leaves ErrOnSave set, the reply mode on and the save and cancel buttons offered
  // ("0011"), with no reply row written.
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_TRUE(w->inRisposta());
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(count("NEWS", "OGGETTO='Re:Bilancio'"), 0);
  // The same reply, saved again with space, goes through without a box.
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("NEWS", "OGGETTO='Re:Bilancio'"), 1);
}

TEST_F(PostaRicevutaTest, AReplyQuotesTheMessageAndGoesToItsSenderOnly) {
  const qint32 id =
      message(rossi, "Bilancio", "Testo originale", {bianchi, verdi}, Clock::today().addDays(-3));
  login(bianchi);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  w->CList1->setRecordID(id);
  w->btnRispondi->click();
  EXPECT_TRUE(w->inRisposta());
  EXPECT_EQ(recordButtons(), "0011");
  // In a reply the sender field shows the replier and cannot be edited, while the subject can.
  EXPECT_EQ(w->Mittente->text(), "Bianchi");
  EXPECT_TRUE(w->Mittente->isReadOnly());
  EXPECT_FALSE(w->Oggetto->isReadOnly());
  EXPECT_EQ(w->Oggetto->text(), "Re:Bilancio");
  // The quote is two empty lines, the dashes and the original text, with the cursor's text to go
  // before it.
  EXPECT_EQ(w->testo->toPlainText(), "\n\n" + kDashes + "\nTesto originale");
  // Recipients are keyed by employee id as text; GetDestinatari gives the quoted surnames, here
  // "'Rossi'".
  EXPECT_EQ(w->destinatari().Keys(), QStringList{QString::number(rossi)});
  EXPECT_EQ(w->GetDestinatari(), "'Rossi'");
  for (QPushButton *b : {w->btnRispondi, w->btnInoltra, w->btnDestinatari}) EXPECT_TRUE(b->isHidden());
  w->testo->setPlainText("Va bene." + w->testo->toPlainText());
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(Main::ErrOnSave);
  // 0 here would mean no reply row was found.
  const qint32 reply = db.scalar("SELECT NEWS_ID FROM NEWS WHERE OGGETTO='Re:Bilancio'").toInt();
  ASSERT_NE(reply, 0);
  EXPECT_EQ(column("TESTO", reply).toString(), "Va bene.\n\n" + kDashes + "\nTesto originale");
  EXPECT_EQ(column("MITTENTE", reply).toInt(), bianchi);
  EXPECT_EQ(column("DESTINATARI", reply).toString(), "Rossi");
  EXPECT_EQ(column("DATA_PUB", reply).toDate(), Clock::today());
  // A reply leaves EMPLOYEE_ID empty, unlike a receipt, which puts the reader there.
  EXPECT_TRUE(column("EMPLOYEE_ID", reply).isNull());
  EXPECT_EQ(recipients(reply), QStringList{"Rossi:nuovo:avviso"});
  // Back to reading the message selected.
  EXPECT_FALSE(w->inRisposta());
  EXPECT_EQ(w->Oggetto->text(), "Bilancio");
  EXPECT_TRUE(w->Oggetto->isReadOnly());

  // The reply to the reply quotes both.
  login(rossi);
  w = open<Posta_Ricevuta>("Posta_Ricevuta");
  w->CList1->setRecordID(reply);
  w->btnRispondi->click();
  EXPECT_EQ(w->Oggetto->text(), "Re:Re:Bilancio");
  // Each reply adds one more quote level: the reply's own text with its quote, under new dashes.
  EXPECT_EQ(w->testo->toPlainText(), "\n\n" + kDashes + "\nVa bene.\n\n" + kDashes + "\nTesto originale");
  EXPECT_EQ(w->destinatari().Keys(), QStringList{QString::number(bianchi)});

  // "Annulla" drops it and shows the selected message again, without the two buttons.
  click("Annulla");
  EXPECT_FALSE(w->inRisposta());
  EXPECT_EQ(w->Oggetto->text(), "Re:Bilancio");
  EXPECT_TRUE(w->Oggetto->isReadOnly());
  EXPECT_TRUE(w->btnRispondi->isHidden());
  EXPECT_TRUE(w->btnInoltra->isHidden());
  EXPECT_EQ(count("NEWS", "OGGETTO='Re:Re:Bilancio'"), 0);
}

// The desktop opening a message while a reply is being written: the same message comes forward with
// the reply as written, another only once the user lets the reply go.
TEST_F(PostaRicevutaTest, AReplyBeingWrittenIsKeptOrAskedForWhenTheDesktopOpensAMessage) {
  const qint32 id = message(rossi, "Bilancio", "Testo originale", {bianchi}, Clock::today().addDays(-3));
  const qint32 other = message(verdi, "Ferie", "Le date", {bianchi}, Clock::today().addDays(-2));
  login(bianchi);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  // Each case either opens the message already being answered again or opens another one. Only the
  // second asks whether to drop the reply, and its answer is queued beforehand.
  for (const ReachedAgain &c : kReachedAgain) {
    SCOPED_TRACE(c.how);
    w->CList1->setRecordID(id);
    w->btnRispondi->click();
    ASSERT_TRUE(w->inRisposta());
    typeInto(w->testo, "Va bene.");
    if (c.other) boxes.answer(c.answer);
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, c.other ? other : id)));
    // The answer "Yes" drops the unsaved reply and shows the other message; continue skips the
    // saving steps.
    expectReplaceAsked(c.other);
    EXPECT_TRUE(w->isVisible());
    if (c.answer == Ui::Answer::Yes) {
      EXPECT_FALSE(w->inRisposta());
      EXPECT_EQ(w->Oggetto->text(), "Ferie");
      EXPECT_TRUE(w->Oggetto->isReadOnly());
      EXPECT_EQ(count("NEWS", "OGGETTO='Re:Bilancio'"), 0);
      continue;
    }
    // Otherwise the reply stays, with the text typed and the quote intact, and can still be saved.
    EXPECT_TRUE(w->inRisposta());
    EXPECT_EQ(w->Oggetto->text(), "Re:Bilancio");
    EXPECT_EQ(w->testo->toPlainText(), "Va bene.\n\n" + kDashes + "\nTesto originale");
    EXPECT_EQ(recordButtons(), "0011");
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(count("NEWS", "OGGETTO='Re:Bilancio'"), 1);
    // Removing the saved reply lets the next case count "Re:Bilancio" from zero.
    db.exec("DELETE FROM NEWS WHERE OGGETTO='Re:Bilancio'");
  }
}

TEST_F(PostaRicevutaTest, AForwardStartsWithTheRecipientsAndRefusesToGoToNobody) {
  const qint32 id = message(rossi, "Circolare", "Nuove scadenze", {bianchi, verdi});
  login(bianchi);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  w->CList1->setRecordID(id);
  w->btnInoltra->click();
  EXPECT_EQ(recordButtons(), "0011");
  // A forward prefixes "I:" and starts addressed to the original message's recipients, with the
  // picker button shown in place of the reply button.
  EXPECT_EQ(w->Oggetto->text(), "I:Circolare");
  EXPECT_EQ(w->testo->toPlainText(), "\n\n" + kDashes + "\nNuove scadenze");
  QStringList keys = w->destinatari().Keys();
  keys.sort();
  EXPECT_EQ(keys, (QStringList{QString::number(bianchi), QString::number(verdi)}));
  EXPECT_FALSE(w->btnDestinatari->isHidden());
  EXPECT_TRUE(w->btnRispondi->isHidden());

  QStringList ticked;
  // Nothing is ticked, but the surnames the picker shows ticked are collected: the current
  // recipients.
  onPicker({}, true, &ticked);
  w->btnDestinatari->click();
  EXPECT_EQ(ticked, (QStringList{"Bianchi", "Verdi"}));
  EXPECT_EQ(w->destinatari().Count(), 0);
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  // A forward with no recipient is refused before anything is written, with a warning box and the
  // forward kept open.
  expectBox("Specificare i destinatari per l'inoltro", "Destinatari mancanti");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_TRUE(w->inRisposta());
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(count("NEWS"), 1);

  // The picker now ticks only Rossetti, so the forward goes to a recipient not in the original
  // message.
  onPicker({"Rossetti"});
  w->btnDestinatari->click();
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  const qint32 forward = db.scalar("SELECT NEWS_ID FROM NEWS WHERE OGGETTO='I:Circolare'").toInt();
  EXPECT_EQ(recipients(forward), QStringList{"Rossetti:nuovo:avviso"});
  EXPECT_EQ(column("DESTINATARI", forward).toString(), "Rossetti");
}

TEST_F(PostaRicevutaTest, AReplyThatCannotBeAddressedIsNotWrittenAndStaysToBeSent) {
  const qint32 id = message(rossi, "Bilancio", "Testo", {bianchi});
  login(bianchi);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  w->CList1->setRecordID(id);
  w->btnRispondi->click();
  // Only the recipient rows are refused, so the reply's NEWS row could be written.
  block("INSERT", "NEWS_EMPLOYEE_RT");
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectQueryError();
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_TRUE(w->inRisposta());
  EXPECT_EQ(w->Oggetto->text(), "Re:Bilancio");
  // The reply's NEWS row is not left behind either: NEWS keeps only the original message.
  EXPECT_EQ(count("NEWS"), 1);
  unblock();
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("NEWS", "OGGETTO='Re:Bilancio'"), 1);
}

TEST_F(PostaRicevutaTest, TheInBoxIsSearchedBySenderAndDateNewestFirst) {
  const QDate today = Clock::today();
  // Rossi is still the reader here, so "Non mio", sent only to Verdi, must not be listed.
  const qint32 old = message(bianchi, "Vecchio", "", {rossi}, today.addDays(-30));
  const qint32 recent = message(bianchi, "Recente", "", {rossi}, today.addDays(-2));
  const qint32 newest = message(bianchi, "Oggi", "", {rossi, verdi}, today);
  const qint32 fromVerdi = message(verdi, "Da Verdi", "", {rossi}, today.addDays(-1));
  message(bianchi, "Non mio", "", {verdi}, today);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  // The list is ordered by publication date, newest first.
  EXPECT_EQ(listed(w->CList1), (QList<qint32>{newest, fromVerdi, recent, old}));
  const struct {
    const char *text;
    QDate from;
    QList<qint32> found;
  } cases[] = {
      {"ian", today.addDays(-10), {newest, recent}}, {"BIAN", {}, {newest, recent, old}},
      {"", today.addDays(-1), {newest, fromVerdi}},  {"x'y", {}, {}},
      {"", {}, {newest, fromVerdi, recent, old}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    w->Cognome->setText(c.text);
    // The date filter keeps its state between cases. The third case expects setValue to turn it
    // back on after the second case switched it off.
    if (c.from.isNull())
      w->Data_Pub->setChecked(false);
    else
      w->Data_Pub->setValue(c.from);
    w->Search->click();
    EXPECT_EQ(listed(w->CList1), c.found);
  }
  EXPECT_EQ(boxes.count(), 0);
}

// The in-box is read once per opening, whether the window is made then or was preloaded at login.
TEST_F(PostaRicevutaTest, OpeningTheInBoxReadsItOnce) {
  const qint32 id = message(bianchi, "Uno", "", {rossi});
  // Matches the statement that fills the in-box list, and not the other statements the window
  // runs.
  const QString list = QStringLiteral("^SELECT NEWS_ID AS ID,OGGETTO,N.DATA_PUB");
  for (const bool preloaded : {false, true}) {
    SCOPED_TRACE(preloaded ? "preloaded" : "made when opened");
    WindowRegistry::instance().unload("Posta_Ricevuta");
    if (preloaded) WindowRegistry::instance().load("Posta_Ricevuta");
    // Records only the statements run from here on, so each pass counts its own opening.
    Statements sql(db.db());
    auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
    EXPECT_EQ(sql.matching(list).size(), 1) << sql.all.join('\n').toStdString();
    EXPECT_EQ(listed(w->CList1), QList<qint32>{id});
  }
}

TEST_F(PostaRicevutaTest, TheDemoOfficeHasMailThatGreetsNobody) {
  // Only the demo's own staff remain, so the senders and recipients checked below are all the
  // demo's.
  db.exec("DELETE FROM EMPLOYEE");  // the demo office brings its own staff
  Schema::addDemoOffice(db.db(), "demo");
  EXPECT_GE(count("NEWS"), 5);
  // The demo's mail raises no alert, though some of it stays unread.
  EXPECT_EQ(count("NEWS_EMPLOYEE_RT", "SHOWALERT<>0"), 0);
  EXPECT_GE(count("NEWS_EMPLOYEE_RT", "LETTO<>0"), 2);
  EXPECT_GE(count("NEWS_EMPLOYEE_RT", "LETTO=0"), 2);
  EXPECT_EQ(count("NEWS", "MITTENTE NOT IN (SELECT EMPLOYEE_ID FROM EMPLOYEE)"), 0);
  EXPECT_EQ(count("NEWS N", "NOT EXISTS (SELECT 1 FROM NEWS_EMPLOYEE_RT RT WHERE RT.NEWS_ID=N.NEWS_ID)"), 0);
  // The demo holds exactly one read receipt from Bianchi, without a publication date like a real
  // receipt.
  EXPECT_EQ(
      count("NEWS N INNER JOIN EMPLOYEE E ON N.MITTENTE=E.EMPLOYEE_ID",
            "N.OGGETTO='Conferma lettura news da Bianchi' AND E.COGNOME='Bianchi' AND N.DATA_PUB IS NULL"),
      1);
  const qint32 demoRossi =
      db.scalar("SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE COGNOME='Rossi' AND NOME='Mario'").toInt();
  login(demoRossi);
  // A tick for a demo reader asks nothing, because no demo row is alerting.
  Polling1_Timer();
  EXPECT_EQ(boxes.count(), 0);
  auto *w = open<Posta_Ricevuta>("Posta_Ricevuta");
  EXPECT_GE(listed(w->CList1).size(), 3);
}

}  // namespace
