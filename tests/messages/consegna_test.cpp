/*
 * Tests the ConsegnaDocumenti window, which records hand-overs of documents to clients in the
 * CONSEGNE table. A fixture seeds two clients, writes rows directly, and reopens or reloads the
 * window so that it reads those rows. The tests then drive it by its buttons and keys. They cover
 * the list order and the searches, the rule that only the operator who handed a document over may
 * change it, and a save that would overwrite notes changed at another desk. They also check what
 * remains shown after a save, and the receipt sent to the recording preview service. Every message
 * box must be consumed by the test, as TearDown checks.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "binders/binders.h"
#include "messages/consegnadocumenti.h"
#include "messages/invioposta.h"
#include "messages_fixture.h"
#include "report/report.h"

namespace {

class ConsegnaDocumentiTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    // With every box allowed, a box never fails a test when it appears; the tests check each one
    // instead, and TearDown catches any that is left over.
    boxes.allowAny();  // every box is checked by expectBox, and none may be left over
    // A client with a title of its own, so the receipt shows which title it prints.
    damico = insert(
        "INSERT INTO CLIENTI (RAGIONE_SOCIALE,TITOLO,TIPO_ANAGRAFICA,STATO) "
        "VALUES ('D''Amico Srl','Dott.','Cliente',-1)");
    alfa = insert(
        "INSERT INTO CLIENTI (RAGIONE_SOCIALE,TIPO_ANAGRAFICA,STATO) VALUES ('Alfa Spa','Cliente',-1)");
  }
  void TearDown() override {
    // Prints the last box's text, so a failure shows which message was never expected.
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.last().text.toStdString() : std::string());
    MessagesTest::TearDown();
  }
  // The frame preloads the window at login: opened anew, it reads the rows written since.
  template <typename W>
  W *reopen(const QString &name) {
    // Unloads the registered window and deletes it now, through the deferred-delete events. The
    // next open then builds a fresh window that reads the current rows.
    WindowRegistry::instance().unload(name);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return open<W>(name);
  }
  void loginAs(qint32 id) {
    // Drops the loaded window before the login, so the next open builds it for the new operator.
    WindowRegistry::instance().unload("ConsegnaDocumenti");
    login(id);
  }
  // Writes a hand-over row directly. A non-zero consegnatoDa stores CONSEGNATO=-1 with that
  // operator. Zero stores 0 and a NULL deliverer, for example consegna("X", alfa, d) gives
  // CONSEGNATO=0 and CONSEGNATO_DA=NULL.
  qint32 consegna(const QString &titolo, qint32 cliente, const QDate &data, qint32 consegnatoDa = 0) {
    return insert(
        QStringLiteral("INSERT INTO CONSEGNE (TITOLO,CLIENTI_ID,DATA_RITIRO,CONSEGNATO,CONSEGNATO_DA) "
                       "VALUES ('%1',%2,'%3',%4,%5)")
            .arg(titolo)
            .arg(cliente)
            .arg(data.toString(Qt::ISODate))
            .arg(consegnatoDa ? -1 : 0)
            .arg(consegnatoDa ? QString::number(consegnatoDa) : QStringLiteral("NULL")));
  }
  static QStringList titles(CList *list) {
    QStringList out;
    // Skips items whose Id is 0, so only the texts of real records are compared.
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) out << item.Text();
    return out;
  }
  QVariant column(const QString &col, qint32 id) {
    return db.scalar(QStringLiteral("SELECT %1 FROM CONSEGNE WHERE CONSEGNE_ID=%2").arg(col).arg(id));
  }
  // Starts a new record through "Nuovo" and fills the detail. A cliente of 0 leaves the client
  // unset, which the rule for required fields then refuses.
  void newRow(ConsegnaDocumenti *w, const QString &titolo, qint32 cliente, bool consegnato) {
    click("Nuovo");
    w->Titolo->setText(titolo);
    if (cliente) w->Clienti_Id->SetValue(cliente);
    w->Consegnato->setChecked(consegnato);
    w->Note_Estese->setPlainText("Due copie firmate");
  }

  qint32 damico = 0, alfa = 0;
  Report::RecordingPreviewService previews;
};

// "Annulla" on a new hand-over never leaves a row highlighted over the hidden detail.
TEST_F(ConsegnaDocumentiTest, AnnullaOnANewHandOverLeavesNoRowHighlightedOverAHiddenDetail) {
  const qint32 id = consegna("Bilancio", alfa, Clock::today(), rossi);
  auto *w = reopen<ConsegnaDocumenti>("ConsegnaDocumenti");
  // Stops this test at once if the shared helper hit a fatal failure.
  ASSERT_NO_FATAL_FAILURE(newOverRowThenAnnulla(w->CList1, w->Dettaglio, id));
  EXPECT_FALSE(w->Dettaglio->isVisible());
  EXPECT_EQ(w->CList1->RecordID(), 0);
}

// Saved with a value its search leaves out (a hand-over given to another client, a message sent to
// another recipient), a record leaves its window browsing, toolbar and detail alike: no detail left
// behind that takes typing no "Salva" would write.
TEST_F(ConsegnaDocumentiTest, ASaveTheSearchLeavesOutLeavesTheWindowBrowsing) {
  const qint32 consegnaAlfa = consegna("Bilancio", alfa, Clock::today());
  const qint32 messaggio = message(rossi, "Scadenze", "Testo", {bianchi}, Clock::today());
  const struct {
    const char *window;
    qint32 id;
    std::function<void(RegistryEditor *)> search, change;
    QString stored;  // what the save wrote, counted to be 1
  } cases[] = {
      {"ConsegnaDocumenti", consegnaAlfa,
       [](RegistryEditor *w) {
         // Searching for "Alfa" lists the hand-over, and the change below moves it to D'Amico,
         // outside the search.
         static_cast<ConsegnaDocumenti *>(w)->Ragione_Soc->setText("Alfa");
         static_cast<ConsegnaDocumenti *>(w)->Search->click();
       },
       [this](RegistryEditor *w) { static_cast<ConsegnaDocumenti *>(w)->Clienti_Id->SetValue(damico); },
       QString("SELECT COUNT(*) FROM CONSEGNE WHERE CONSEGNE_ID=%1 AND CLIENTI_ID=%2").arg(consegnaAlfa).arg(damico)},
      {"invioPosta", messaggio,
       [](RegistryEditor *w) {
         static_cast<invioPosta *>(w)->strDestinatario->setText("Bianchi");
         static_cast<invioPosta *>(w)->Search->click();
       },
       [this](RegistryEditor *w) {
         onPicker({"Verdi"});
         static_cast<invioPosta *>(w)->btnDestinatari->click();
       },
       QString("SELECT COUNT(*) FROM NEWS WHERE NEWS_ID=%1 AND DESTINATARI='Verdi'").arg(messaggio)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    auto *w = reopen<RegistryEditor>(c.window);
    ASSERT_TRUE(w && w->isVisible());
    c.search(w);
    // The record must be in the search results before it is selected, or the save could not be
    // seen to drop it.
    ASSERT_GT(w->CList1->IndexOf(c.id), 0);
    w->CList1->setRecordID(c.id);
    click("Modifica");
    // In edit mode the record-button pattern is the reverse of the browsing pattern "1100" checked
    // later.
    ASSERT_EQ(recordButtons(), "0011");
    c.change(w);
    // Ctrl+S is sent to whatever has the focus, so the save comes from the keyboard and not from
    // the toolbar.
    pressKey(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Main::ErrOnSave);
    // The row must hold the new value, so the window left browsing after a save that really
    // succeeded.
    EXPECT_EQ(db.scalar(c.stored).toInt(), 1);
    EXPECT_EQ(w->CList1->RecordID(), 0);
    EXPECT_FALSE(on("Salva"));
    EXPECT_FALSE(on("Annulla"));
    EXPECT_FALSE(DAL::IsEditing(w));
    EXPECT_TRUE(w->Dettaglio->isHidden());
  }
}

// After "Modifica" and Ctrl+S, "Salva e Stampa" goes: a hand-over the search still lists is shown
// locked with "Stampa Ricevuta"; one it leaves out leaves neither button behind its closed detail.
TEST_F(ConsegnaDocumentiTest, ASavedHandOverOffersNoSaveAndPrintAgain) {
  const struct {
    const char *how;
    bool listed;  // the change keeps it in the search (a title), or not (another client)
  } cases[] = {{"still in the search", true}, {"left out of the search", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    // Empties the table, so each case starts with just its own row.
    db.exec("DELETE FROM CONSEGNE");
    const qint32 id = consegna("Bilancio", alfa, Clock::today());
    auto *w = reopen<ConsegnaDocumenti>("ConsegnaDocumenti");
    ASSERT_TRUE(w);
    w->Ragione_Soc->setText("Alfa");
    w->Search->click();
    w->CList1->setRecordID(id);
    click("Modifica");
    ASSERT_FALSE(w->btnSavePrint->isHidden());
    if (c.listed) {
      // A title change keeps the row in the "Alfa" search, while a new client drops it.
      clickInText(w->Titolo, -1);
      typeInto(w->Titolo, " 2025");
    } else {
      w->Clienti_Id->SetValue(damico);
    }
    pressKey(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    // The detail stays open only for a row the search still lists. "Stampa Ricevuta" follows the
    // same rule, and no preview may come from Ctrl+S.
    EXPECT_EQ(w->Dettaglio->isHidden(), !c.listed);
    EXPECT_TRUE(w->btnSavePrint->isHidden());
    EXPECT_EQ(w->btnRicevuta->isHidden(), !c.listed);
    EXPECT_TRUE(previews.previews.isEmpty());
  }
}

TEST_F(ConsegnaDocumentiTest, NewestFirstAndTheSearches) {
  consegna("Vecchia", alfa, Clock::today().addDays(-20), rossi);
  consegna("Recente", damico, Clock::today().addDays(-2));
  consegna("Media", alfa, Clock::today().addDays(-10));
  auto *w = reopen<ConsegnaDocumenti>("ConsegnaDocumenti");
  // The order follows DATA_RITIRO from newest to oldest (-2, -10 and -20 days), not the order of
  // insertion.
  EXPECT_EQ(titles(w->CList1), (QStringList{"Recente", "Media", "Vecchia"}));
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(recordButtons(), "1100");

  // A row handed over through the window counts as handed over.
  newRow(w, "Nuova", alfa, true);
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  w->srConsegnato->setChecked(true);
  w->Search->click();
  QStringList consegnate = titles(w->CList1);
  // Sorted, because only which rows are handed over is checked here, not their order.
  consegnate.sort();
  EXPECT_EQ(consegnate, (QStringList{"Nuova", "Vecchia"}));
  w->srConsegnato->setChecked(false);
  // A search text holding a quote must run without a query error box.
  w->Ragione_Soc->setText("D'Am");
  w->Search->click();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(titles(w->CList1), QStringList{"Recente"});
}

TEST_F(ConsegnaDocumentiTest, TheDelivererAndTheOtherOperatorsRows) {
  auto *w = open<ConsegnaDocumenti>("ConsegnaDocumenti");
  newRow(w, "Senza cliente", 0, false);
  click("Salva");
  // A hand-over without a client is refused with a box, ErrOnSave is set, and nothing is written.
  expectBox("I campi Titolo e Cliente sono obbligatori", "Campi Obbligatori");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(count("CONSEGNE"), 0);

  newRow(w, "Bilancio", damico, true);
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  const qint32 id = static_cast<qint32>(db.scalar("SELECT CONSEGNE_ID FROM CONSEGNE").toInt());
  // The operator logged in when saving is stored as the deliverer.
  EXPECT_EQ(column("CONSEGNATO_DA", id).toInt(), rossi);

  loginAs(bianchi);
  w = open<ConsegnaDocumenti>("ConsegnaDocumenti");
  w->CList1->setRecordID(id);
  // "Modifica" and "Salva" each refuse another operator's delivered row, with the same box and
  // with the deliverer unchanged.
  for (const char *button : {"Modifica", "Salva"}) {
    SCOPED_TRACE(button);
    click(button);
    expectBox("Documento consegnato da altro utente,modifica impossibile", "Modifica impossibile");
    EXPECT_EQ(column("CONSEGNATO_DA", id).toInt(), rossi);
  }
  EXPECT_TRUE(Main::ErrOnSave);

  loginAs(rossi);
  w = open<ConsegnaDocumenti>("ConsegnaDocumenti");
  w->CList1->setRecordID(id);
  click("Modifica");
  EXPECT_EQ(w->Titolo->text(), "Bilancio");
  EXPECT_TRUE(w->Consegnato->isChecked());
  w->Consegnato->setChecked(false);
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  // Unchecking "Consegnato" clears the deliverer as well.
  EXPECT_TRUE(column("CONSEGNATO_DA", id).isNull());
  EXPECT_FALSE(column("CONSEGNATO", id).toBool());
}

// A line added to a hand-over's notes at another desk while this one edits its title is not lost:
// the save writes nothing and says that the notes changed.
TEST_F(ConsegnaDocumentiTest, ALineAddedToTheNotesAtAnotherDeskIsNotLostBySave) {
  const qint32 id = consegna("Bilancio", damico, Clock::today());
  db.exec(QString("UPDATE CONSEGNE SET NOTE_ESTESE='Due copie firmate' WHERE CONSEGNE_ID=%1").arg(id));
  auto *w = reopen<ConsegnaDocumenti>("ConsegnaDocumenti");
  w->CList1->setRecordID(id);
  click("Modifica");
  w->Titolo->selectAll();
  typeInto(w->Titolo, "Bilancio 2026");
  // Another desk changes the notes while this window edits the title. exec returning nothing means
  // that statement succeeded.
  ASSERT_FALSE(db.anotherDesk().exec(
      QString("UPDATE CONSEGNE SET NOTE_ESTESE='Due copie firmate. Ritirate dal figlio' WHERE CONSEGNE_ID=%1")
          .arg(id)));
  // Answers No to the box that tells the record changed. The save then writes nothing, and the
  // typed title stays in the window.
  boxes.answer(Ui::Answer::No);
  click("Salva");
  expectRecordChangedBox("Note");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(w->Titolo->text(), "Bilancio 2026");
  EXPECT_EQ(column("TITOLO", id).toString(), "Bilancio");
  EXPECT_EQ(column("NOTE_ESTESE", id).toString(), "Due copie firmate. Ritirate dal figlio");
  // Ends the edit.
  click("Annulla");
}

TEST_F(ConsegnaDocumentiTest, SaveAndPrintShowsTheNewRowAndItsReceipt) {
  auto *w = open<ConsegnaDocumenti>("ConsegnaDocumenti");
  // Blocks inserts into CONSEGNE, so the first "Salva e Stampa" fails with a query error. The
  // window then stays in edit with its text, and nothing is printed.
  block("INSERT", "CONSEGNE");
  newRow(w, "Dichiarazione 2025", damico, false);
  EXPECT_FALSE(w->btnSavePrint->isHidden());
  w->btnSavePrint->click();
  expectQueryError();
  EXPECT_TRUE(previews.previews.isEmpty());
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_FALSE(w->Titolo->isReadOnly());
  EXPECT_EQ(w->Titolo->text(), "Dichiarazione 2025");
  unblock();

  w->btnSavePrint->click();
  EXPECT_EQ(boxes.count(), 0);
  const qint32 id = static_cast<qint32>(db.scalar("SELECT CONSEGNE_ID FROM CONSEGNE").toInt());
  // A successful save selects the new row, locks the detail and replaces "Salva e Stampa" with
  // "Stampa Ricevuta".
  EXPECT_EQ(w->CList1->RecordID(), id);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->Titolo->isReadOnly());
  EXPECT_FALSE(w->btnRicevuta->isHidden());
  EXPECT_TRUE(w->btnSavePrint->isHidden());
  ASSERT_EQ(previews.previews.size(), 1);
  const Report::Page &page = previews.previews[0].pages.pages.at(0);
  const QStringList texts = page.texts();
  const QStringList expected{"Si consegna in data",
                             Clock::today().toString("dd/MM/yyyy"),
                             "il documento:",
                             "Dichiarazione 2025",
                             "Note:",
                             "Due copie firmate",
                             "Firma:",
                             "D'Amico Srl"};
  // Each expected text is searched for after the one found before it, so the receipt must hold
  // them in this order. A missing text leaves the position where it was.
  int from = 0;
  for (const QString &t : expected) {
    SCOPED_TRACE(t.toStdString());
    const int at = texts.indexOf(t, from);
    EXPECT_GE(at, 0) << texts.join('|').toStdString();
    if (at >= 0) from = at + 1;
  }
  // The receipt prints the company name and never the client's own title "Dott.".
  EXPECT_FALSE(texts.contains("Dott."));

  // "Stampa Ricevuta" on the row shown prints it again.
  w->btnRicevuta->click();
  ASSERT_EQ(previews.previews.size(), 2);
  EXPECT_TRUE(previews.previews[1].pages.pages.at(0).texts().contains("Dichiarazione 2025"));
}

}  // namespace
