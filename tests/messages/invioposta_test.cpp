/*
 * Tests the window for sending messages (invioPosta), its recipient picker Posta_Destinatari and
 * the inbox (Posta_Ricevuta) that opens beside it. Each save writes one NEWS row plus one
 * NEWS_EMPLOYEE_RT row per recipient. The picker is driven through onPicker. Its first argument
 * lists the names to tick, the second chooses "Ok" (true) or "Annulla" (false), and an optional
 * list collects the names already ticked when it opened. The fixture's recipients(id) returns one
 * entry per recipient with a read state and an alert mark; the alert part becomes "-" once the
 * alert has been shown. Tests cover required fields, alerts, re-saving, failed writes, searches
 * and the picker's own behaviour.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "alerts/alerts.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "messages/invioposta.h"
#include "messages/postaricevuta.h"
#include "messages_fixture.h"

namespace {

class InvioPostaTest : public MessagesTest {
 protected:
  // The message composed: subject, text and the recipients ticked in the picker.
  void compose(invioPosta *w, const QString &oggetto, const QStringList &to) {
    click("Nuovo");
    w->Oggetto->setText(oggetto);
    w->testo->setPlainText(QStringLiteral("Prima riga\nSeconda riga"));
    onPicker(to);
    w->btnDestinatari->click();
  }
  // Id 0 items are skipped, and ids are sorted so the order of the list does not matter.
  static QList<qint32> listed(CList *list) {
    QList<qint32> ids;
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) ids << item.Id();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(InvioPostaTest, MenuEntriesAndToolbarButtonsOpenTheMessageWindows) {
  const struct {
    bool toolbar;
    const char *opener, *window, *caption;
  } cases[] = {
      {false, "InvioMessaggio", "invioPosta", "Invio Messaggi"},
      {true, "InviaPosta", "invioPosta", "Invio Messaggi"},
      {false, "PostaRicevuta", "Posta_Ricevuta", "Posta Ricevuta"},
      {true, "ricevuti", "Posta_Ricevuta", "Posta Ricevuta"},
  };
  // Each opener is either a toolbar button, which must be enabled, or a menu entry. Either way the
  // window must become the active child with its caption.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.opener);
    if (c.toolbar) {
      ASSERT_TRUE(main->Toolbar1()->isOn(c.opener));
      click(c.opener);
    } else {
      QAction *entry = main->menuItem(c.opener);
      ASSERT_TRUE(entry && entry->isEnabled());
      entry->trigger();
    }
    QWidget *w = WindowRegistry::instance().existing(c.window);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), c.caption);
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
  }
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(InvioPostaTest, SubjectAndRecipientsAreBothRequired) {
  auto *w = open<invioPosta>("invioPosta");
  const struct {
    const char *oggetto;
    QStringList to;
  } cases[] = {{"Bilancio", {}}, {"", {"Bianchi"}}};
  // Each case leaves one required field empty.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.oggetto);
    compose(w, c.oggetto, c.to);
    // The box's answer is queued before the click that shows it.
    boxes.answer(Ui::Answer::Ok);
    click("Salva");
    expectBox("I Campi \"Oggetto\" e \"Destinatari\" sono obbligatori", "Campi Obbligatori");
    EXPECT_TRUE(Main::ErrOnSave);
    // The record buttons stay as they are while editing, and nothing is written to either table.
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_FALSE(w->Oggetto->isReadOnly());
    EXPECT_EQ(w->Oggetto->text(), c.oggetto);
    EXPECT_EQ(count("NEWS"), 0);
    EXPECT_EQ(count("NEWS_EMPLOYEE_RT"), 0);
    // Leaves the unsaved message before the next case.
    click("Annulla");
  }
}

TEST_F(InvioPostaTest, ANewMessageReachesTheRecipientsPickedAndAlertsThem) {
  auto *w = open<invioPosta>("invioPosta");
  // The recipient button works only while a message is being written.
  EXPECT_FALSE(w->btnDestinatari->isEnabled());
  compose(w, "Bilancio d'esercizio", {"Bianchi", "Verdi"});
  EXPECT_TRUE(w->btnDestinatari->isEnabled());
  EXPECT_TRUE(w->Destinatari->isReadOnly());
  // Names picked are joined with ";" into a read-only field.
  EXPECT_EQ(w->Destinatari->text(), "Bianchi;Verdi");
  w->Notifica_Lettura->setChecked(true);
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(Main::ErrOnSave);

  ASSERT_EQ(count("NEWS"), 1);
  DAL::Recordset n = db.db().query(
      "SELECT NEWS_ID,OGGETTO,TESTO,MITTENTE,DATA_PUB,EMPLOYEE_ID,DESTINATARI,NOTIFICA_LETTURA FROM NEWS");
  const qint32 id = n.Fields(0).toInt();
  EXPECT_EQ(n.Fields(1).toString(), "Bilancio d'esercizio");
  EXPECT_EQ(n.Fields(2).toString(), "Prima riga\nSeconda riga");
  EXPECT_EQ(n.Fields(3).toInt(), rossi);
  EXPECT_EQ(n.Fields(4).toDate(), Clock::today());
  // A new message has no EMPLOYEE_ID, carries the sender and today's date, and keeps the
  // "Destinatari" text as shown.
  EXPECT_TRUE(n.Fields(5).isNull());
  EXPECT_EQ(n.Fields(6).toString(), "Bianchi;Verdi");
  EXPECT_TRUE(n.Fields(7).toBool());
  EXPECT_EQ(recipients(id), (QStringList{"Bianchi:nuovo:avviso", "Verdi:nuovo:avviso"}));

  // The saved message is shown locked, and it is what "Allega" works on.
  EXPECT_EQ(w->CList1->RecordID(), id);
  EXPECT_EQ(w->currentId(), id);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->Oggetto->isReadOnly());
  EXPECT_EQ(w->Oggetto->text(), "Bilancio d'esercizio");
  EXPECT_FALSE(w->btnDestinatari->isEnabled());
  // Saving makes the message the target of "Allega", with attachment type 2.
  EXPECT_EQ(AllegaId(), id);
  EXPECT_EQ(AllegaTipo(), 2);

  // At the recipient's next tick the new mail is announced.
  login(bianchi);
  // Bianchi answers No to the question. The alert is cleared for Bianchi only, and Verdi's stays.
  boxes.answer(Ui::Answer::No);
  Polling1_Timer();
  expectBox("Sono stati rilevati nuovi messaggi di posta per lei, desidera leggerne il contenuto?",
            "Nuovo Messaggio Di Posta", Ui::Icon::None);
  EXPECT_EQ(recipients(id), (QStringList{"Bianchi:nuovo:-", "Verdi:nuovo:avviso"}));
}

TEST_F(InvioPostaTest, SavingAReadMessageAgainDatesItTodayAndAlertsItsRecipientsAnew) {
  const qint32 id = message(rossi, "Scadenze", "Testo", {bianchi, verdi}, Clock::today().addDays(-20));
  // Both recipients are marked read with no alert, so the save below must reset them.
  db.exec("UPDATE NEWS_EMPLOYEE_RT SET LETTO=-1,SHOWALERT=0");
  auto *w = open<invioPosta>("invioPosta");
  w->Search->click();  // the list was loaded at login, before these messages
  w->CList1->setRecordID(id);
  click("Modifica");
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->destinatari().Count(), 2);
  EXPECT_EQ(w->Destinatari->text(), "Bianchi;Verdi");
  // The picker starts from the stored recipients; Verdi is dropped.
  QStringList ticked;
  onPicker({"Bianchi"}, true, &ticked);
  w->btnDestinatari->click();
  // The picker opened with both stored recipients ticked.
  EXPECT_EQ(ticked, (QStringList{"Bianchi", "Verdi"}));
  EXPECT_EQ(w->Destinatari->text(), "Bianchi");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("NEWS"), 1);
  // Re-saving dates the message today, drops Verdi's row, and makes Bianchi's unread with an alert
  // again.
  EXPECT_EQ(recipients(id), QStringList{"Bianchi:nuovo:avviso"});
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT DATA_PUB FROM NEWS WHERE NEWS_ID=%1").arg(id)).toDate(),
            Clock::today());
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT DESTINATARI FROM NEWS WHERE NEWS_ID=%1").arg(id)).toString(),
            "Bianchi");
}

TEST_F(InvioPostaTest, AFailedRecipientWriteLeavesEveryMessageAsItWas) {
  // A message from someone else, with Verdi's copy read, must not be touched by the failed saves.
  const qint32 other = message(bianchi, "Altro", "Di Bianchi", {rossi, verdi});
  db.exec(QStringLiteral("UPDATE NEWS_EMPLOYEE_RT SET LETTO=-1,SHOWALERT=0 WHERE EMPLOYEE_ID=%1").arg(verdi));
  const qint32 mine = message(rossi, "Mio", "Di Rossi", {bianchi});
  const QStringList otherBefore = recipients(other), mineBefore = recipients(mine);
  auto *w = open<invioPosta>("invioPosta");
  w->Search->click();  // the list was loaded at login, before these messages
  for (bool isNew : {true, false}) {
    SCOPED_TRACE(isNew ? "new" : "edited");
    const QString subject = isNew ? "Nuovo" : "Cambiato";
    const qint64 messages = count("NEWS");
    if (isNew) {
      compose(w, subject, {"Verdi"});
    } else {
      w->CList1->setRecordID(mine);
      click("Modifica");
      w->Oggetto->setText(subject);
    }
    // From here recipient inserts fail, after the NEWS row itself could be written.
    block("INSERT", "NEWS_EMPLOYEE_RT");
    boxes.answer(Ui::Answer::Ok);
    click("Salva");
    expectQueryError();
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_FALSE(w->Oggetto->isReadOnly());
    EXPECT_EQ(w->Oggetto->text(), subject);
    // A failed new message keeps id 0, and an edited one keeps its own id. No NEWS row is added or
    // renamed, and no recipient row changes.
    EXPECT_EQ(w->currentId(), isNew ? 0 : mine);
    EXPECT_EQ(count("NEWS"), messages);
    EXPECT_EQ(count("NEWS", "OGGETTO='" + subject + "'"), 0);
    EXPECT_EQ(recipients(other), otherBefore);
    EXPECT_EQ(recipients(mine), mineBefore);
    // Once the table takes writes again, the same save goes through.
    unblock();
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(Main::ErrOnSave);
    const qint32 saved = db.scalar("SELECT NEWS_ID FROM NEWS WHERE OGGETTO='" + subject + "'").toInt();
    EXPECT_EQ(w->currentId(), saved);
    // The edited message keeps its single recipient Bianchi; the new one goes to Verdi.
    EXPECT_EQ(recipients(saved), QStringList{isNew ? "Verdi:nuovo:avviso" : "Bianchi:nuovo:avviso"});
    EXPECT_EQ(recipients(other), otherBefore);
  }
}

TEST_F(InvioPostaTest, SentMailIsFoundByARecipientsSurnameFragmentAndAStartDate) {
  const QDate today = Clock::today();
  const qint32 toBianchi = message(rossi, "A", "", {bianchi}, today.addDays(-1));
  const qint32 toRossetti = message(rossi, "B", "", {rossetti}, today.addDays(-10));
  const qint32 toSelf = message(rossi, "C", "", {verdi, rossi}, today.addDays(-2));
  // Sent by Bianchi, so it never appears in Rossi's sent list.
  message(bianchi, "D", "", {rossetti}, today);  // someone else's
  auto *w = open<invioPosta>("invioPosta");
  w->Search->click();  // the list was loaded at login, before these messages
  // The three messages sent by Rossi, including the one Rossi sent to himself.
  EXPECT_EQ(listed(w->CList1), (QList<qint32>{toBianchi, toRossetti, toSelf}));

  const struct {
    const char *text;
    QDate from;  // null: tick box cleared
    QList<qint32> found;
  } cases[] = {
      {"oss", {}, {toRossetti, toSelf}},
      {" OSS ", {}, {toRossetti, toSelf}},
      {"oss", today.addDays(-5), {toSelf}},
      {"", today.addDays(-1), {toBianchi}},
      {"nessuno", {}, {}},
      {"l'", {}, {}},
      {"", {}, {toBianchi, toRossetti, toSelf}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    w->strDestinatario->setText(c.text);
    if (c.from.isNull())
      w->Data_Ini->setChecked(false);
    else
      w->Data_Ini->setValue(c.from);
    w->Search->click();
    EXPECT_EQ(listed(w->CList1), c.found);
    EXPECT_EQ(boxes.count(), 0);
  }
  // A search hides the detail of the message shown.
  w->CList1->setRecordID(toBianchi);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  w->Search->click();
  EXPECT_TRUE(w->Dettaglio->isHidden());
}

TEST_F(InvioPostaTest, ThePickerTicksTheStoredRecipientsOnlyAndOkOrAnnullaDecide) {
  auto *w = open<invioPosta>("invioPosta");
  click("Nuovo");
  QStringList ticked;
  onPicker({"Bianchi", "Verdi"}, true, &ticked);
  w->btnDestinatari->click();
  EXPECT_TRUE(ticked.isEmpty());
  // After "Ok" the picker stays in the registry but is hidden.
  auto *picker = qobject_cast<Posta_Destinatari *>(WindowRegistry::instance().existing("Posta_Destinatari"));
  ASSERT_TRUE(picker);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->windowTitle(), "Destinatari Posta");
  // Shows all four employees, whichever were ticked before.
  EXPECT_EQ(picker->Lista->topLevelItemCount(), 4);  // every employee
  EXPECT_EQ(picker->Lista->headerItem()->text(0), "Cognome");
  EXPECT_EQ(picker->Lista->headerItem()->text(1), "Nome");
  EXPECT_EQ(picker->Lista->topLevelItem(1)->text(1), "N. Bianchi");
  EXPECT_EQ(w->Destinatari->text(), "Bianchi;Verdi");

  // A message not yet saved starts unticked again; "Annulla" keeps the earlier choice.
  onPicker({"Rossetti"}, false, &ticked);
  w->btnDestinatari->click();
  EXPECT_TRUE(ticked.isEmpty());
  EXPECT_EQ(w->destinatari().Keys(), (QStringList{QString::number(bianchi), QString::number(verdi)}));
  EXPECT_EQ(w->Destinatari->text(), "Bianchi;Verdi");

  // "Ok" with nothing ticked empties it, and the save is refused.
  onPicker({}, true, &ticked);
  w->btnDestinatari->click();
  EXPECT_TRUE(ticked.isEmpty());
  EXPECT_EQ(w->destinatari().Count(), 0);
  EXPECT_EQ(w->Destinatari->text(), "");
  w->Oggetto->setText("Oggetto");
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  expectBox("I Campi \"Oggetto\" e \"Destinatari\" sono obbligatori", "Campi Obbligatori");
  EXPECT_EQ(count("NEWS"), 0);
}

// Enter in the list presses the picker's "Ok", as in a dialog.
TEST_F(InvioPostaTest, EnterInThePickerPressesOk) {
  auto *w = open<invioPosta>("invioPosta");
  click("Nuovo");
  // The timer runs only once an event loop turns, and here that is the picker's own while
  // btnDestinatari->click() waits. So these checks run with the picker open. Only Verdi is ticked,
  // and Return is pressed on the list.
  QTimer::singleShot(0, [] {
    auto *p = qobject_cast<Posta_Destinatari *>(WindowRegistry::instance().existing("Posta_Destinatari"));
    ASSERT_TRUE(p && p->isVisible());
    for (int i = 0; i < p->Lista->topLevelItemCount(); ++i) {
      QTreeWidgetItem *item = p->Lista->topLevelItem(i);
      item->setCheckState(0, item->text(0) == "Verdi" ? Qt::Checked : Qt::Unchecked);
    }
    QApplication::setActiveWindow(p->window());
    p->Lista->setFocus();
    p->Lista->setCurrentItem(p->Lista->topLevelItem(0));
    QTest::keyClick(p->Lista, Qt::Key_Return);
    if (p->isVisible()) p->Command2->click();  // not taken: the picker must not stay open
  });
  w->btnDestinatari->click();
  EXPECT_EQ(w->Destinatari->text(), "Verdi");
}

TEST_F(InvioPostaTest, AnnullaHidesTheDetailAndReloadsTheList) {
  const qint32 id = message(rossi, "A", "", {bianchi});
  auto *w = open<invioPosta>("invioPosta");
  w->Search->click();  // the list was loaded at login, before these messages
  compose(w, "Bozza", {"Verdi"});
  // Dropping the draft hides the detail and reloads the list, without writing a row.
  click("Annulla");
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(listed(w->CList1), QList<qint32>{id});
  EXPECT_EQ(count("NEWS"), 1);
}

// A message being written stays in its detail, with what was typed, when another window comes
// forward and then this one again through the frame; Ctrl+S sends exactly that.
TEST_F(InvioPostaTest, AMessageBeingWrittenStaysWhenTheWindowComesForwardAgain) {
  auto *w = open<invioPosta>("invioPosta");
  auto *inBox = open<Posta_Ricevuta>("Posta_Ricevuta");
  bringForward(w);
  // Ctrl+N starts a new message with the caret in the subject.
  pressKey(w, Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(w->Oggetto->hasFocus());
  typeInto(w->Oggetto, "bilancio annuale");
  onPicker({"Bianchi"});
  w->btnDestinatari->click();
  typeInto(w->testo, "serve entro venerdi");

  // The inbox comes forward and then this window again. The subject, recipients, text and record
  // buttons must all be as left.
  bringForward(inBox);
  bringForward(w);
  EXPECT_TRUE(w->Dettaglio->isVisible());
  EXPECT_EQ(w->Oggetto->text(), "bilancio annuale");
  EXPECT_EQ(w->Destinatari->text(), "Bianchi");
  EXPECT_EQ(w->testo->toPlainText(), "serve entro venerdi");
  EXPECT_EQ(recordButtons(), "0011");

  // Ctrl+S typed in the text field saves exactly the typed subject and text, with Bianchi alerted.
  pressKey(w->testo, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  DAL::Recordset n = db.db().query("SELECT NEWS_ID,OGGETTO,TESTO FROM NEWS");
  ASSERT_FALSE(n.Eof());
  EXPECT_EQ(n.Fields(1).toString(), "bilancio annuale");
  EXPECT_EQ(n.Fields(2).toString(), "serve entro venerdi");
  EXPECT_EQ(recipients(n.Fields(0).toInt()), QStringList{"Bianchi:nuovo:avviso"});
}

}  // namespace
