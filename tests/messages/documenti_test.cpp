/*
 * Tests the document archive window (Gestione_Documenti) and the attachments window (Allegati)
 * against a real archive folder in a temporary directory and the ENCYCLOPEDIA table. Both windows
 * are handled as DocumentiEditor. The fixture builds the folder and points DirectoryArchivio at
 * it. It lets every message box through, so each test must take its boxes with expectBox, and
 * TearDown fails if one is left. Tests press toolbar buttons such as "Nuovo", "Salva" and
 * "Modifica", answer through fake file dialogs and a fake desktop, and then read the stored rows.
 * Helpers insert documents directly and collect the titles a list shows.
 */
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "archive/archivio.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/looks.h"
#include "controls/lookup.h"
#include "messages/documenti.h"
#include "messages_fixture.h"
#include "seam_fakes.h"

namespace {

// The archive in a temporary folder ("archivio" inside `root`) with a subfolder "Clienti".
class DocumentiTest : public MessagesTest {
 protected:
  // The archive folder and its "Clienti" subfolder are made before DirectoryArchivio points at
  // them, so any window opened later finds both. A failed mkpath stops the test here.
  void SetUp() override {
    MessagesTest::SetUp();
    boxes.allowAny();  // every box is checked by expectBox, and none may be left over
    archive = root.path() + "/archivio";
    ASSERT_TRUE(QDir().mkpath(archive + "/Clienti"));
    DirectoryArchivio() = archive;
  }
  // Makes the parent folders and writes one byte, so the file exists and is not empty. A failed
  // open records a fatal failure but leaves only this helper, not the calling test.
  void touch(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  void TearDown() override {
    // The text of the last leftover box is printed, to show which box no expectBox took.
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? boxes.last().text.toStdString() : std::string());
    MessagesTest::TearDown();
  }
  // The frame preloads the window at login: opened anew, it reads the rows written since.
  template <typename W>
  W *reopen(const QString &name) {
    // Flushing deferred deletions lets whatever deletion unload posted finish, so open builds a
    // fresh window instead of finding the old one.
    WindowRegistry::instance().unload(name);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return open<W>(name);
  }
  void loginAs(qint32 id) {
    // Both document windows are dropped, so the next open rebuilds them for the user who logs in,
    // not the previous one.
    for (const char *w : {"Gestione_Documenti", "Allegati"}) WindowRegistry::instance().unload(w);
    login(id);
  }
  qint32 document(const QString &titolo, const QString &percorso, qint32 autore, bool riservato = false,
                  const QString &extra = QString(), const QString &extraValue = QString()) {
    // The optional column and value each get a leading comma only when given. For example, extra
    // "PRATICHE_ID" with value "12" appends ",PRATICHE_ID" to the columns and ",12" to the values.
    // Reserved is stored as -1, otherwise 0, and the creation date is 30 days before today. The
    // first arg call fills %1 to %3 at once, and later calls fill %4 to %7 in turn.
    return insert(
        QStringLiteral("INSERT INTO ENCYCLOPEDIA (TITOLO,PERCORSO,CREATO_DA,RISERVATO,DATA_CREAZIONE%1) "
                       "VALUES ('%2','%3',%4,%5,'%6'%7)")
            .arg(extra.isEmpty() ? QString() : "," + extra, titolo, percorso)
            .arg(autore)
            .arg(riservato ? -1 : 0)
            .arg(Clock::today().addDays(-30).toString(Qt::ISODate))
            .arg(extraValue.isEmpty() ? QString() : "," + extraValue));
  }
  // Items with Id 0 are not documents and are skipped. Sorting makes the result independent of
  // list order.
  static QStringList titles(CList *list) {
    QStringList out;
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) out << item.Text();
    out.sort();
    return out;
  }
  // Types a new document into the detail of the window.
  void fill(DocumentiEditor *w, const QString &titolo, const QString &percorso) {
    w->Titolo->setText(titolo);
    w->Percorso->setText(percorso);
  }

  // Removed with everything in it when the fixture is destroyed.
  QTemporaryDir root;
  QString archive;
  FakeFileDialogs dialogs;
  FakeDesktop desktop;
};

TEST_F(DocumentiTest, OnlyFilesBelowTheArchiveFolderAreChosen) {
  const QString outside = root.path() + "/fuori";
  touch(archive + "/Clienti/a.pdf");
  touch(archive + "/b.pdf");
  touch(outside + "/b.pdf");
  touch(root.path() + "/archivio2/c.pdf");
  // The link sits inside the archive but points outside, so a path that is below the archive by
  // its text still leads out.
  ASSERT_TRUE(QFile::link(outside, archive + "/collegamento"));
  auto *w = open<Gestione_Documenti>("Gestione_Documenti");
  click("Nuovo");
  struct Case {
    QString chosen, stored;
  } cases[] = {
      {archive + "/Clienti/a.pdf", "Clienti\\a.pdf"},
      {archive + "/b.pdf", "b.pdf"},
      {outside + "/b.pdf", ""},
      {root.path() + "/archivio2/c.pdf", ""},
      {archive + "/Clienti/../../fuori/b.pdf", ""},
      {archive + "/collegamento/b.pdf", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    // "prima" marks the field, showing that a refused choice leaves it untouched.
    w->Percorso->setText("prima");
    dialogs.answer(c.chosen);
    // After a refusal the window shows the dialog again. The second dialog is cancelled so the
    // click returns, which is why two dialogs are counted.
    if (c.stored.isEmpty()) dialogs.cancelNext();  // the dialog again after the refusal
    const int before = dialogs.count();
    w->Sfoglia->click();
    if (c.stored.isEmpty()) {
      expectBox("Il File deve essere contenuto nella directory \"Condivisa\" dell'applicazione",
                "File non associabile");
      EXPECT_EQ(dialogs.count(), before + 2);
      EXPECT_EQ(w->Percorso->text(), "prima");
    } else {
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_EQ(w->Percorso->text(), c.stored);
    }
    // Every dialog, refused or not, starts in the archive folder.
    EXPECT_EQ(dialogs.requests().back().dir, archive);
  }
  // Cancelling without choosing keeps the field and shows no box.
  w->Percorso->setText("prima");
  dialogs.cancelNext();
  w->Sfoglia->click();
  EXPECT_EQ(w->Percorso->text(), "prima");
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DocumentiTest, APathLeadingOutsideIsNeitherSavedNorOpened) {
  touch(archive + "/b.pdf");
  auto *w = open<Gestione_Documenti>("Gestione_Documenti");
  click("Nuovo");
  // The path climbs out of the archive with "..", so the save must be refused.
  fill(w, "Password", "..\\..\\etc\\passwd");
  click("Salva");
  expectBox("Il File deve essere contenuto nella directory \"Condivisa\" dell'applicazione",
            "File non associabile");
  // The refused save keeps the detail open and editable.
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(count("ENCYCLOPEDIA"), 0);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_FALSE(w->Titolo->isReadOnly());

  // Stored earlier, or missing: "Apri File" shows the box and opens nothing.
  for (const QString &percorso : {QStringLiteral("..\\..\\etc\\passwd"), QStringLiteral("manca.pdf")}) {
    SCOPED_TRACE(percorso.toStdString());
    const qint32 id = document("Vecchio", percorso, rossi);
    w->CList1->Refresh();
    w->CList1->setRecordID(id);
    ASSERT_FALSE(w->ApriFile->isHidden());
    w->ApriFile->click();
    expectBox("Errore all'apertura del file,controllarne l'esistenza", "Errore Apertura File");
  }
  EXPECT_TRUE(desktop.opened().isEmpty());
  const qint32 id = document("Buono", "b.pdf", rossi);
  w->CList1->Refresh();
  w->CList1->setRecordID(id);
  w->ApriFile->click();
  ASSERT_EQ(desktop.opened().size(), 1);
  // The opened URL is compared with the canonical path of the file in the archive.
  EXPECT_EQ(desktop.opened().first().toLocalFile(), QFileInfo(archive + "/b.pdf").canonicalFilePath());
}

TEST_F(DocumentiTest, WithoutTheArchiveADocumentIsSavedWhileItsFileStaysAsStored) {
  touch(archive + "/Clienti/a.pdf");
  const qint32 doc = document("Contratto", "Clienti\\a.pdf", rossi, false, "PRATICHE_ID", "12");
  const struct {
    const char *name;
    QString folder;
  } archives[] = {{"unreachable", root.path() + "/non_montato"}, {"not set", QString()}};
  for (const char *window : {"Gestione_Documenti", "Allegati"}) {
    for (const auto &a : archives) {
      SCOPED_TRACE(std::string(window) + ", archive " + a.name);
      // Each window is opened with the real archive set, and only then is the archive switched to
      // the unreachable or empty folder.
      DirectoryArchivio() = archive;
      DocumentiEditor *w = nullptr;
      if (QString(window) == "Allegati") {
        // Document 12 was stored with PRATICHE_ID 12, which the attachment type 1 lists (see the
        // test of attachments below).
        AbilitaAllega(12, 1);
        click("Allega");
        w = qobject_cast<DocumentiEditor *>(WindowRegistry::instance().existing(window));
      } else {
        w = reopen<Gestione_Documenti>(window);
      }
      ASSERT_TRUE(w);
      DirectoryArchivio() = a.folder;
      w->CList1->setRecordID(doc);
      click("Modifica");
      w->Descrizione->setText(QString("Firmato, ") + a.name);
      // An unchanged path is saved as stored, without checking the file.
      click("Salva");
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_FALSE(Main::ErrOnSave);
      EXPECT_EQ(count("ENCYCLOPEDIA", QString("ENCYCLOPEDIA_ID=%1 AND DESCRIZIONE='Firmato, %2' AND "
                                              "PERCORSO='Clienti\\a.pdf'")
                                          .arg(doc)
                                          .arg(a.name)),
                1);

      // Another file is checked: without the archive it cannot be.
      w->CList1->setRecordID(doc);
      click("Modifica");
      w->Percorso->setText("Clienti\\b.pdf");
      click("Salva");
      expectBox("Il File deve essere contenuto nella directory \"Condivisa\" dell'applicazione",
                "File non associabile");
      EXPECT_TRUE(Main::ErrOnSave);
      EXPECT_EQ(count("ENCYCLOPEDIA", "PERCORSO='Clienti\\a.pdf'"), 1);
      // Leaves the edit before the next window or archive case.
      click("Annulla");
    }
  }
}

TEST_F(DocumentiTest, TitleAndFileAreRequiredAndAFailedWriteKeepsTheTyping) {
  touch(archive + "/b.pdf");
  auto *w = open<Gestione_Documenti>("Gestione_Documenti");
  struct Case {
    const char *titolo, *percorso;
  } cases[] = {{"", "b.pdf"}, {"Titolo", ""}, {"", ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.titolo) + "|" + c.percorso);
    click("Nuovo");
    fill(w, c.titolo, c.percorso);
    click("Salva");
    expectBox("I Campi \"Titolo\" e \"File\" sono campi obbligaori", "Campi Obbligatori");
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(count("ENCYCLOPEDIA"), 0);
  }
  // From here inserts into ENCYCLOPEDIA fail, so the next save hits a query error.
  block("INSERT", "ENCYCLOPEDIA");
  click("Nuovo");
  fill(w, "Circolare", "b.pdf");
  click("Salva");
  expectQueryError();
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_FALSE(w->Titolo->isReadOnly());
  EXPECT_EQ(w->Titolo->text(), "Circolare");
  EXPECT_EQ(w->Percorso->text(), "b.pdf");
  unblock();
  // The same typing, saved again once writes work, goes through.
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(Main::ErrOnSave);
  // A document made in the archive window is tied to no activity.
  EXPECT_EQ(count("ENCYCLOPEDIA", "TITOLO='Circolare' AND PERCORSO='b.pdf' AND ACTIVITY_ID IS NULL"), 1);
  EXPECT_EQ(w->CList1->RecordID(), w->currentId());  // the saved document shown, locked
  EXPECT_TRUE(w->Titolo->isReadOnly());
}

TEST_F(DocumentiTest, PrivateDocumentsSaverAndSearches) {
  touch(archive + "/Clienti/a.pdf");
  // Only the reserved document is private. Its author is Rossi, so Bianchi must not see it.
  document("Riservato di Rossi", "Clienti\\a.pdf", rossi, true);
  document("Pubblico", "Clienti\\a.pdf", rossi, false);
  document("Quota", "b.pdf", rossi, false);
  db.exec("UPDATE ENCYCLOPEDIA SET STATO='In lavorazione',TIPO='Bilancio' WHERE TITOLO='Pubblico'");
  // The quote is doubled for SQL, and the state "l'altro" is used later to test a search value
  // with a quote.
  db.exec("UPDATE ENCYCLOPEDIA SET STATO='l''altro' WHERE TITOLO='Quota'");
  auto *w = reopen<Gestione_Documenti>("Gestione_Documenti");
  EXPECT_EQ(titles(w->CList1), (QStringList{"Pubblico", "Quota", "Riservato di Rossi"}));
  EXPECT_TRUE(w->Dettaglio->isHidden());

  loginAs(bianchi);
  w = open<Gestione_Documenti>("Gestione_Documenti");
  EXPECT_EQ(titles(w->CList1), (QStringList{"Pubblico", "Quota"}));
  w->sfTitolo->setText("Riservato");
  w->Search->click();
  // Searching by the private title finds nothing for a user who did not write it.
  EXPECT_EQ(titles(w->CList1), QStringList{});
  w->sfTitolo->clear();
  w->Search->click();

  // Bianchi saves the public document: the saver and the day change.
  const qint32 id = static_cast<qint32>(
      db.scalar("SELECT ENCYCLOPEDIA_ID FROM ENCYCLOPEDIA WHERE TITOLO='Pubblico'").toInt());
  w->CList1->setRecordID(id);
  click("Modifica");
  EXPECT_EQ(w->Titolo->text(), "Pubblico");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  // Saving sets the saver to whoever saves, here Bianchi, and the date to today.
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT CREATO_DA FROM ENCYCLOPEDIA WHERE ENCYCLOPEDIA_ID=%1").arg(id))
                .toInt(),
            bianchi);
  EXPECT_EQ(
      db.scalar(QStringLiteral("SELECT DATA_CREAZIONE FROM ENCYCLOPEDIA WHERE ENCYCLOPEDIA_ID=%1").arg(id))
          .toDate(),
      Clock::today());
  const int pos = w->CList1->IndexOf(id);
  ASSERT_GT(pos, 0);
  // The list row shows the new saver's surname.
  EXPECT_EQ(w->CList1->ListItem(pos).SubItems(3), "Bianchi");

  struct Search {
    const char *what;
    std::function<void()> set;
    QStringList expected;
  } searches[] = {
      {"saved up to today", [&] { w->Data_Fine->setValue(Clock::today()); }, {"Pubblico", "Quota"}},
      {"saved today", [&] { w->Data_Ini->setValue(Clock::today()); }, {"Pubblico"}},
      {"saved from tomorrow", [&] { w->Data_Ini->setValue(Clock::today().addDays(1)); }, {}},
      {"type unticked", [&] { w->sfTipo->SetValue(""); }, {"Pubblico", "Quota"}},
      {"type ticked, other value",
       [&] {
         w->flSearch[0]->setChecked(true);
         w->sfTipo->SetValue("");
       },
       {}},
      {"state with a quote",
       [&] {
         w->flSearch[1]->setChecked(true);
         w->sfStato->Combo()->setEditText("l'altro");
       },
       {"Quota"}},
      {"state",
       [&] {
         w->flSearch[1]->setChecked(true);
         w->sfStato->SetValue("In lavorazione");
       },
       {"Pubblico"}},
      {"file name", [&] { w->sfPercorso->setText("a.pdf"); }, {"Pubblico"}},
      {"saver", [&] { w->sfDipendente->SetValue(rossi); }, {"Quota"}},
  };
  // Every filter is reset before each case, so only what the case sets applies. Every row was
  // dated 30 days ago, and "Pubblico" was re-saved today. So "saved today" finds only "Pubblico",
  // and "saver" Rossi finds only "Quota". "type ticked, other value" finds nothing, because
  // "Pubblico" has type "Bilancio" and "Quota" has none. An unticked type box ignores its value.
  for (const Search &s : searches) {
    SCOPED_TRACE(s.what);
    w->flSearch[0]->setChecked(false);
    w->flSearch[1]->setChecked(false);
    w->Data_Ini->setChecked(false);
    w->Data_Fine->setChecked(false);
    w->sfPercorso->clear();
    w->sfDipendente->SetValue(0);
    s.set();
    w->Search->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(titles(w->CList1), s.expected);
    // Clears any boxes before the next case.
    boxes.clear();
  }
}

TEST_F(DocumentiTest, AttachmentsBelongToTheRecordAllegaWasPressedOn) {
  touch(archive + "/Clienti/a.pdf");
  // The extra columns tie each document to one record: an activity, a case (PRATICHE_ID) or a
  // message (NEWS_ID).
  document("Di attivita 5", "Clienti\\a.pdf", rossi, false, "ACTIVITY_ID", "5");
  document("Di pratica 12", "Clienti\\a.pdf", rossi, false, "PRATICHE_ID", "12");
  document("Privato di Bianchi", "Clienti\\a.pdf", bianchi, true, "PRATICHE_ID", "12");
  document("Di messaggio 12", "Clienti\\a.pdf", rossi, false, "NEWS_ID", "12");

  // As the lists show, type 0 selects ACTIVITY_ID, 1 PRATICHE_ID and 2 NEWS_ID.
  AbilitaAllega(5, 0);
  click("Allega");
  auto *w = qobject_cast<Allegati *>(WindowRegistry::instance().existing("Allegati"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(titles(w->CList1), QStringList{"Di attivita 5"});
  AbilitaAllega(12, 1);
  click("Allega");
  // Bianchi's private document of case 12 is not listed here.
  EXPECT_EQ(titles(w->CList1), QStringList{"Di pratica 12"});

  click("Nuovo");
  fill(w, "Perizia", "Clienti\\a.pdf");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  // The new attachment takes only the case it was added to; the other two links stay empty.
  EXPECT_EQ(count("ENCYCLOPEDIA",
                  "TITOLO='Perizia' AND PRATICHE_ID=12 AND ACTIVITY_ID IS NULL AND NEWS_ID IS NULL"),
            1);
  EXPECT_EQ(titles(w->CList1), (QStringList{"Di pratica 12", "Perizia"}));
  w->MostraAllegati(5, 0);
  EXPECT_EQ(titles(w->CList1), QStringList{"Di attivita 5"});
  w->MostraAllegati(12, 2);
  EXPECT_EQ(titles(w->CList1), QStringList{"Di messaggio 12"});

  AbilitaAllega(12, 1);  // the case window shows its case again
  ASSERT_TRUE(main->Toolbar1()->isOn("Allega"));
  auto *archivio = reopen<Gestione_Documenti>("Gestione_Documenti");
  EXPECT_TRUE(titles(archivio->CList1).contains("Perizia"));
  EXPECT_FALSE(main->Toolbar1()->isOn("Allega"));  // another child window was activated
}

// An attachment being entered keeps its detail and "Salva" when the window comes forward again
// through the frame; Ctrl+S stores what was typed.
TEST_F(DocumentiTest, AnAttachmentBeingEnteredStaysWhenTheWindowComesForwardAgain) {
  touch(archive + "/Clienti/a.pdf");
  auto *archivio = reopen<Gestione_Documenti>("Gestione_Documenti");
  AbilitaAllega(12, 1);
  click("Allega");
  auto *w = qobject_cast<Allegati *>(WindowRegistry::instance().existing("Allegati"));
  ASSERT_TRUE(w);
  pressKey(w, Qt::Key_N, Qt::ControlModifier);
  ASSERT_EQ(recordButtons(), "0011");
  w->Percorso->setText("Clienti\\a.pdf");
  // Puts the caret in the title before typing, as a user click would.
  clickInText(w->Titolo, -1);
  typeInto(w->Titolo, "perizia");
  // Another window comes forward and then this one again. The detail, the typing and the record
  // buttons must survive.
  bringForward(archivio);
  bringForward(w);
  EXPECT_TRUE(w->Dettaglio->isVisible());
  EXPECT_EQ(w->Titolo->text(), "perizia");
  EXPECT_EQ(recordButtons(), "0011");
  // Ctrl+S while the caret is still in the title saves what was typed.
  pressKey(w->Titolo, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("ENCYCLOPEDIA", "TITOLO='perizia' AND PRATICHE_ID=12"), 1);
}

}  // namespace
