/*
 * Exercises the application-settings window Conf_Applicazione on the StartupTest fixture's
 * database, with the fixture's message-box fake boxes. Before each test, ConfAppTest registers the
 * admin windows and makes the current operator a supervisor. The tests seed CONF_APPLICATION and
 * ACCESSO rows by SQL, open the window through the main window and WindowRegistry, save with
 * Command1_Click and read the stored rows back. They cover how menu entries map to ticked rights,
 * how values and password expiries are written, that a refused or failing save leaves the tables
 * unchanged, and that the link and folder buttons go through the desktop and file-dialog fakes.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "admin/adminwindows.h"
#include "admin/conf_applicazione.h"
#include "seam_fakes.h"
#include "startup_fixture.h"
#include "ui/runstate.h"

namespace {

class ConfAppTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    registerAdminWindows();
    OperatoreCorrente().setItem("Supervisore", true);
  }
  void TearDown() override {
    StartupTest::TearDown();
    // Empties the alert handlers after the base teardown, so none set during a test carries into
    // the next.
    Main::setAlertHandlers({}, {});
  }
  // The value goes into the SQL as written, so callers pass quoted literals such as "'0'".
  void setConf(const QString &name, const QString &value) {
    db.exec(QString("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('%1',%2)").arg(name, value));
  }
  // Gives the VALORE of the named row: a null variant for a row stored as NULL, and an invalid one
  // where no row matches.
  QVariant conf(const QString &name) {
    return db.scalar(QString("SELECT VALORE FROM CONF_APPLICATION WHERE NOME='%1'").arg(name));
  }
  Conf_Applicazione *apri() {
    Main::instance()->show();
    // qobject_cast yields null if the registry returns nothing or another window type; every
    // caller asserts on the result.
    return qobject_cast<Conf_Applicazione *>(WindowRegistry::instance().show("Conf_Applicazione"));
  }
  // Matches on the menu name from funzioneAt, because a row's text is a display label such as
  // "Amministrazione"; returns null when the name is not listed.
  static QListWidgetItem *voce(Conf_Applicazione *w, const QString &name) {
    for (int i = 0; i < w->Funzioni->count(); ++i)
      if (w->funzioneAt(i) == name) return w->Funzioni->item(i);
    return nullptr;
  }
  void salva(Conf_Applicazione *w) {
    // Queues Ok for the single expected box, then requires a true result and exactly one
    // information box with the saved text and title.
    boxes.answer(Ui::Answer::Ok);
    ASSERT_TRUE(w->Command1_Click());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              "Le impostazioni sono state salvate ,per renderle effettive riavviare l'applicazione");
    EXPECT_EQ(boxes.last().title, "Salvataggio Impostazioni");
    EXPECT_EQ(boxes.last().icon, Ui::Icon::Information);
  }
  // A null creation date inserts SQL NULL; DATA_SCADENZA always starts as NULL.
  void addAccesso(int id, const char *creazione) {
    db.exec(
        QString("INSERT INTO ACCESSO (EMPLOYEE_ID,PASS,DATA_CREAZIONE,DATA_SCADENZA) VALUES (%1,'x',%2,NULL)")
            .arg(id)
            .arg(creazione ? QString("'%1'").arg(creazione) : QString("NULL")));
  }
};

TEST_F(ConfAppTest, LoadListsEveryMenuEntryWithItsRight) {
  setConf("Report", "'0'");
  setConf("GestioneDivisioni", "'1'");
  setConf("Rapportini_Importo", "'0'");
  setConf("PlumedoAddress", "' http://plumedo.example '");
  setConf("Lunghezza_Password", "'6'");
  Conf_Applicazione *w = apri();
  ASSERT_TRUE(w);
  Main *main = Main::existing();
  QStringList expected;
  // The list must follow the main window's menu names in order, with separators skipped.
  for (const QString &name : main->menuItemNames())
    if (!main->menuItem(name)->isSeparator()) expected << name;
  ASSERT_EQ(w->Funzioni->count(), expected.size());
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(w->funzioneAt(i), expected[i]);
  EXPECT_EQ(w->Funzioni->item(0)->text(), "Amministrazione");
  EXPECT_EQ(voce(w, "mnModalita_Pagamento")->text(), QString::fromUtf8("Gestione Modalità Pagamento"));
  EXPECT_EQ(voce(w, "mnLinkVuzavAdezid")->text(), "Rador & Zediv Business Center");
  EXPECT_EQ(voce(w, "Report")->checkState(), Qt::Unchecked);
  EXPECT_EQ(voce(w, "GestioneDivisioni")->checkState(), Qt::Checked);
  // Rights with no stored row, such as GestioneCategorie, and Rapportini_Da_Fatturare below,
  // default to ticked.
  EXPECT_EQ(voce(w, "GestioneCategorie")->checkState(), Qt::Checked);  // never saved
  EXPECT_FALSE(w->Rapportini_Importo->isChecked());
  EXPECT_TRUE(w->Rapportini_Da_Fatturare->isChecked());
  EXPECT_EQ(w->Plumedo_Url->text(), "http://plumedo.example");
  EXPECT_EQ(w->Lunghezza_Password->text(), "6");
  EXPECT_TRUE(w->Scadenza_Password->text().isEmpty());
  EXPECT_EQ(w->GetValue("Assente"), "");
  EXPECT_TRUE(w->CheckAbilitato("Assente"));
  EXPECT_EQ(Conf_Applicazione::AdjustCheck(true), 1);
  EXPECT_EQ(Conf_Applicazione::AdjustCheck(false), 0);
}

// Ticks are stored as the text "1" or "0", and rows never stored are written with their defaults.
// A blank Plumedo address and an empty archive folder are stored as NULL. Each expiry is the
// creation date plus the validity: 2024-01-31 plus 30 days is 2024-03-01 in a leap year, and
// 2023-12-01 plus 30 is 2023-12-31. A NULL creation date leaves the expiry NULL, and the window
// stays open after saving.
TEST_F(ConfAppTest, SaveWritesTicksValuesAndEveryExpiry) {
  setConf("Report", "'0'");
  setConf("GestioneDivisioni", "'1'");
  setConf("PlumedoAddress", "'http://vecchio'");
  addAccesso(1, "2024-01-31");
  addAccesso(2, "2023-12-01");
  addAccesso(3, nullptr);
  Conf_Applicazione *w = apri();
  ASSERT_TRUE(w);
  voce(w, "Report")->setCheckState(Qt::Checked);
  voce(w, "GestioneDivisioni")->setCheckState(Qt::Unchecked);
  w->Attivita_Operatore->setChecked(false);
  w->Plumedo_Url->setText("   ");
  w->Lunghezza_Password->setText("8");
  w->Scadenza_Password->setText("30");
  salva(w);
  EXPECT_EQ(conf("Report"), QVariant("1"));
  EXPECT_EQ(conf("GestioneDivisioni"), QVariant("0"));
  EXPECT_EQ(conf("GestioneCategorie"), QVariant("1"));
  EXPECT_EQ(conf("Attivita_Operatore"), QVariant("0"));
  EXPECT_EQ(conf("Rapportini_Importo"), QVariant("1"));
  EXPECT_TRUE(conf("PlumedoAddress").isNull());
  EXPECT_TRUE(conf("Directory_Encyclopedia").isNull());
  EXPECT_EQ(conf("Lunghezza_Password"), QVariant("8"));
  EXPECT_EQ(conf("Scadenza_Password"), QVariant("30"));
  EXPECT_EQ(db.scalar("SELECT DATA_SCADENZA FROM ACCESSO WHERE EMPLOYEE_ID=1"), QVariant(QDate(2024, 3, 1)));
  EXPECT_EQ(db.scalar("SELECT DATA_SCADENZA FROM ACCESSO WHERE EMPLOYEE_ID=2"),
            QVariant(QDate(2023, 12, 31)));
  EXPECT_TRUE(db.scalar("SELECT DATA_SCADENZA FROM ACCESSO WHERE EMPLOYEE_ID=3").isNull());
  EXPECT_TRUE(w->isVisible());
}

// An empty validity stores NULL and leaves an expiry that is already set unchanged.
TEST_F(ConfAppTest, EmptyValidityLeavesEveryExpiryAlone) {
  addAccesso(1, "2024-01-31");
  db.exec("UPDATE ACCESSO SET DATA_SCADENZA='2024-06-30'");
  Conf_Applicazione *w = apri();
  ASSERT_TRUE(w);
  w->Scadenza_Password->setText("");
  salva(w);
  EXPECT_TRUE(conf("Scadenza_Password").isNull());
  EXPECT_EQ(db.scalar("SELECT DATA_SCADENZA FROM ACCESSO"), QVariant(QDate(2024, 6, 30)));
}

TEST_F(ConfAppTest, RefusedOrFailedSaveWritesNothing) {
  setConf("Report", "'0'");
  Conf_Applicazione *w = apri();
  ASSERT_TRUE(w);
  voce(w, "Report")->setCheckState(Qt::Checked);

  // A number box holding something else (typing cannot put it there) refuses the save.
  w->Lunghezza_Password->setText("8a");
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(w->Command1_Click());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Dato non valido");
  EXPECT_EQ(conf("Report"), QVariant("0"));

  // A statement that fails rolls back every row written before it; no "saved" box.
  w->Lunghezza_Password->setText("8");
  w->Scadenza_Password->setText("30");
  db.exec("DROP TABLE ACCESSO");
  // Resets the box count so the second attempt is counted on its own.
  boxes.clear();
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(w->Command1_Click());
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_EQ(conf("Report"), QVariant("0"));
  EXPECT_FALSE(conf("Scadenza_Password").isValid());
}

TEST_F(ConfAppTest, TestUrlAndFolderGoThroughTheDesktop) {
  FakeDesktop desktop;
  FakeFileDialogs dialogs;
  Conf_Applicazione *w = apri();
  ASSERT_TRUE(w);
  w->Plumedo_Url->setText(" www.plumedo.example/servizi ");
  w->Command2->click();
  ASSERT_EQ(desktop.opened().size(), 1);
  EXPECT_EQ(desktop.opened()[0], QUrl("http://www.plumedo.example/servizi"));
  // Nothing but a web address is handed over.
  w->Plumedo_Url->setText("file:///etc/passwd");
  boxes.answer(Ui::Answer::Ok);
  w->Command2->click();
  EXPECT_EQ(desktop.opened().size(), 1);
  EXPECT_EQ(boxes.count(), 1);

  // The folder button asks for a folder and puts the answer in Directory_Encyclopedia; a cancelled
  // dialog leaves the text as it was.
  dialogs.answer(db.dir());
  w->Command3->click();
  ASSERT_EQ(dialogs.count(), 1);
  EXPECT_EQ(dialogs.requests()[0].kind, FakeFileDialogs::Request::Folder);
  EXPECT_EQ(w->Directory_Encyclopedia->text(), db.dir());
  dialogs.cancelNext();
  w->Command3->click();
  EXPECT_EQ(w->Directory_Encyclopedia->text(), db.dir());
  // A folder inside the office's folder is set relative to it, and the next choice starts there.
  const QString archivio = QDir(db.dir()).absoluteFilePath("Archivio");
  ASSERT_TRUE(QDir().mkpath(archivio));
  dialogs.answer(archivio);
  w->Command3->click();
  EXPECT_EQ(w->Directory_Encyclopedia->text(), "Archivio");
  dialogs.cancelNext();
  w->Command3->click();
  EXPECT_EQ(dialogs.requests().back().dir, archivio);
  EXPECT_EQ(w->Directory_Encyclopedia->text(), "Archivio");
}

}  // namespace
