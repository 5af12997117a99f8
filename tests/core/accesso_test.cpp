/*
 * Drives the password-change window, Accesso, through a real login. Each test creates an operator
 * and logs in with the fixture's accedi. It then opens the window from the frame's mnEditPass menu
 * item, or lets login force it open, and fills the three fields through cambia before calling
 * Save_Click directly. The tests check which inputs are refused, with which box, and what a
 * successful save writes to the operator's ACCESSO row. The window is looked up by name in
 * WindowRegistry on every use rather than kept, so a restart that resets the registry leaves no
 * stale pointer behind. Box answers are queued in advance and read back from the recorder after
 * each attempt.
 */
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "admin/accesso.h"
#include "admin/adminwindows.h"
#include "admin_fixture.h"
#include "dal/clock.h"
#include "dal/password.h"
#include "dbinit.h"
#include "startup/login.h"

namespace {

// Adds helpers on top of the admin fixture's login: one writes configuration, one fills and saves
// the window, one reads a column of ACCESSO.
class AccessoTest : public AdminTest {
 protected:
  void setConf(const QString &name, const QString &value) {
    // Inserts a row rather than updating one, so each key is set once per test, and always before
    // the login in every test that uses it.
    db.exec(QString("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('%1','%2')").arg(name, value));
  }
  // Ends the run of the frame and windows, as a new start of the program.
  void restart() {
    // The login window goes first, then the registry and the frame, so the next accedi builds
    // everything afresh. registerAdminWindows comes last because the reset registry no longer
    // knows the password windows.
    login_.reset();
    WindowRegistry::instance().reset();
    Main::destroyInstance();
    registerAdminWindows();
  }
  // Null when the window was never created or the registry was reset, which is why the tests
  // assert it before touching it.
  Accesso *accesso() { return qobject_cast<Accesso *>(WindowRegistry::instance().existing("Accesso")); }
  // Sets old, new and confirm exactly as given, blanks included, and saves as the button would.
  // The result is false on every refusal checked here and true once the password is written.
  bool cambia(const QString &vecchia, const QString &nuova, const QString &conferma) {
    Accesso *w = accesso();
    w->Password_Old->setText(vecchia);
    w->Password->setText(nuova);
    w->Conferma_Password->setText(conferma);
    return w->Save_Click();
  }
  // An overload of the window getter: with an id and a column it reads that column from the
  // operator's ACCESSO row, with the column name spliced into the query.
  QVariant accesso(qint32 id, const char *column) {
    return db.scalar(QString("SELECT %1 FROM ACCESSO WHERE EMPLOYEE_ID=%2").arg(column).arg(id));
  }
};

TEST_F(AccessoTest, RefusalsInOrderWriteNothing) {
  // A minimum of 8 makes the short-password rows reachable; the old password Vecchia1 is itself
  // exactly 8 long.
  setConf("Lunghezza_Password", "8");
  const qint32 id = Schema::createOperator(db.db(), "Rossi", "N", "Vecchia1", false, false);
  accedi(id, "Vecchia1");
  Main::existing()->menuItem("mnEditPass")->trigger();
  ASSERT_TRUE(accesso() && accesso()->isVisible());
  // The stored hash before any attempt, compared at the end to show that no refused save wrote
  // anything.
  const QVariant hash = accesso(id, "PASS");
  // Built with fromUtf8 because of its accented letter and quotes. The row whose text is null
  // expects this message.
  const QString conferma =
      QString::fromUtf8("La password inserita nel campo \"Conferma Password\" non è corretta");
  // Each row breaks one rule. The confirm copy must match exactly, letter case included, while the
  // new password counts as equal to the old one regardless of case and of surrounding blanks.
  struct Case {
    const char *vecchia, *nuova, *conferma, *text, *title;
  } cases[] = {
      {"", "NuovaPass1", "NuovaPass1", "Compilare tutti i campi", "Errore compilazione Campi"},
      {"Vecchia1", "NuovaPass1", "", "Compilare tutti i campi", "Errore compilazione Campi"},
      {"Vecchia1", "NuovaPass1", "nuovapass1", nullptr, "Campo \"Conferma Password\" Errato"},
      {"Vecchia1", "VECCHIA1", "VECCHIA1", "La nuova password non può essere uguale a quella vecchia",
       "Errore Nuova Password"},
      {"Vecchia1", " vecchia1 ", " vecchia1 ", "La nuova password non può essere uguale a quella vecchia",
       "Errore Nuova Password"},
      {"Sbagliata", "NuovaPass1", "NuovaPass1",
       "La password precedente non è stata inserita correttamente ,modifica impossibile",
       "Errore password \"Vecchia\""},
      {"Vecchia1", "abc", "abc", "la password deve essere almeno di 8 caratteri",
       "Lunghezza password errata"},
      // Long enough only with the blanks around it, which are not stored.
      {"Vecchia1", "  abcdef  ", "  abcdef  ", "la password deve essere almeno di 8 caratteri",
       "Lunghezza password errata"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    // Cleared every round so that count() and last() describe this attempt alone, with one Ok
    // queued for the single box expected.
    boxes.clear();
    boxes.answer(Ui::Answer::Ok);
    EXPECT_FALSE(cambia(c.vecchia, c.nuova, c.conferma));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, c.text ? QString::fromUtf8(c.text) : conferma);
    EXPECT_EQ(boxes.last().title, QString::fromUtf8(c.title));
    EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
    EXPECT_EQ(boxes.last().buttons, Ui::Buttons::Ok);
    // A refusal leaves the window open for another try.
    EXPECT_TRUE(accesso()->isVisible());
  }
  EXPECT_EQ(accesso(id, "PASS"), hash);
  EXPECT_EQ(accesso(id, "INSERITA_DA_ADMIN"), QVariant(false));
}

TEST_F(AccessoTest, ChangeWritesHashAndExpiryAndTheNextLoginUsesIt) {
  setConf("Scadenza_Password", "30");
  const qint32 id = Schema::createOperator(db.db(), "Rossi", "N", "Prima", false, false);
  // Backdating the creation date lets the test see that a save rewrites it to the fixed day.
  db.exec(QString("UPDATE ACCESSO SET DATA_CREAZIONE='2020-01-01' WHERE EMPLOYEE_ID=%1").arg(id));
  accedi(id, "Prima");
  ASSERT_TRUE(Main::existing()->isVisible());
  Main::existing()->menuItem("mnEditPass")->trigger();
  EXPECT_TRUE(cambia("PRIMA", "Seconda", "Seconda"));  // the old one in other letter case
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(accesso()->isVisible());
  // A successful save empties the fields, so no typed password stays in the hidden window.
  EXPECT_TRUE(accesso()->Password->text().isEmpty());
  EXPECT_EQ(accesso(id, "DATA_CREAZIONE"), QVariant(kToday));
  // Expiry is the save day plus Scadenza_Password: with 30 configured it lands 30 days after the
  // fixed day.
  EXPECT_EQ(accesso(id, "DATA_SCADENZA"), QVariant(kToday.addDays(30)));
  EXPECT_EQ(accesso(id, "INSERITA_DA_ADMIN"), QVariant(false));
  const QString hash = accesso(id, "PASS").toString();
  // The column holds a hash, not the password in any case. verify accepting lower case agrees with
  // the old password having been accepted in capitals above.
  EXPECT_FALSE(hash.contains("SECONDA", Qt::CaseInsensitive));
  EXPECT_TRUE(Password::verify(hash, "seconda"));

  // A second change in the same run checks against the password now stored.
  Main::existing()->menuItem("mnEditPass")->trigger();
  EXPECT_TRUE(accesso()->Password_Old->text().isEmpty());  // the boxes start empty
  // Succeeds only if the old password is checked against the hash written by the first change.
  EXPECT_TRUE(cambia("Seconda", "Terza", "Terza"));
  // Closing it after a voluntary change does not end the program.
  Main::existing()->menuItem("mnEditPass")->trigger();
  accesso()->close();
  EXPECT_FALSE(Startup::programEnded());

  // After the restart no state from the earlier session is left, so the next two logins test the
  // stored hash alone.
  restart();
  boxes.answer(Ui::Answer::Ok);
  accedi(id, "Seconda");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Password non valida");
  // Lower case is accepted and adds no box. ForzaAccesso stays false because a voluntary change
  // leaves no forced change pending.
  accedi(id, "terza");
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_TRUE(Main::existing()->isVisible());
  EXPECT_FALSE(Main::ForzaAccesso);
}

TEST_F(AccessoTest, ForcedChangeOpensTheFrameOnlyAfterAWrite) {
  // Registered here so the test can see the desktop appear only once the frame opens.
  WindowRegistry::instance().registerWindow("VirtualDesktop", [] { return new ListWindow; });
  // With the last flag true, logging in opens Accesso in forced mode instead of the frame.
  const qint32 id = Schema::createOperator(db.db(), "Rossi", "N", "Admin1", false, true);
  // A reminder for the fixed day, used to see when reminders are loaded: none while the change is
  // pending, one after it.
  db.exec(QString("INSERT INTO ACTIVITY (TIPO,EMPLOYEE_ID,CREATA_DA,DATA_PIANIFICATA,ORA_PIANIFICATA,AVVISO,"
                  "TEMPO_ANTICIPO) VALUES ('Appuntamento',%1,%1,'2024-03-10','18:00',-1,15)")
              .arg(id));
  accedi(id, "Admin1");
  ASSERT_TRUE(accesso());
  EXPECT_TRUE(accesso()->isVisible());
  EXPECT_TRUE(Main::ForzaAccesso);
  EXPECT_FALSE(Main::existing()->isVisible());

  // A write that fails keeps the operator out of the frame.
  db.refuseWrites("UPDATE", "ACCESSO", "bloccato");
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(cambia("Admin1", "Nuova1", "Nuova1"));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  EXPECT_TRUE(accesso()->isVisible());
  EXPECT_TRUE(Main::ForzaAccesso);
  EXPECT_FALSE(Main::existing()->isVisible());
  EXPECT_EQ(Promemoria().Count(), 0);

  db.allowWrites();
  EXPECT_TRUE(cambia("Admin1", "Nuova1", "Nuova1"));
  // Still the one box from the failure: the successful save adds none.
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_FALSE(Main::ForzaAccesso);
  EXPECT_TRUE(Main::existing()->isVisible());
  EXPECT_FALSE(accesso()->isVisible());
  QWidget *desktop = WindowRegistry::instance().existing("VirtualDesktop");
  EXPECT_TRUE(desktop && desktop->isVisible());
  EXPECT_EQ(Promemoria().Keys().size(), 1);  // the reminders are loaded now
  EXPECT_EQ(accesso(id, "INSERITA_DA_ADMIN"), QVariant(false));
  // Without a validity configured the password expires on the day it is set.
  EXPECT_EQ(accesso(id, "DATA_SCADENZA"), QVariant(kToday));
  EXPECT_FALSE(Startup::programEnded());
}

TEST_F(AccessoTest, ClosingDuringAForcedChangeEndsTheProgram) {
  const qint32 id = Schema::createOperator(db.db(), "Rossi", "N", "Admin1", false, true);
  // The menu rights that shut "Modifica Password" do not shut the forced change.
  setConf("mnEditPass", "0");
  accedi(id, "Admin1");
  ASSERT_TRUE(accesso());
  EXPECT_TRUE(accesso()->isVisible());
  EXPECT_FALSE(Startup::programEnded());
  // Closing the forced window, unlike the voluntary one, ends the program.
  accesso()->close();
  EXPECT_TRUE(Startup::programEnded());
}

TEST_F(AccessoTest, WithoutMinimumOnlyBlanksAreTooShort) {
  // No Lunghezza_Password is set here, so the minimum is 1. Blanks alone trim to nothing and fail,
  // while one letter passes.
  const qint32 id = Schema::createOperator(db.db(), "Rossi", "N", "Prima", false, false);
  accedi(id, "Prima");
  Main::existing()->menuItem("mnEditPass")->trigger();
  boxes.answer(Ui::Answer::Ok);
  EXPECT_FALSE(cambia("Prima", "   ", "   "));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "la password deve essere almeno di 1 caratteri");
  EXPECT_TRUE(cambia("Prima", "x", "x"));
  // Verified with the capital, again showing that the stored hash ignores letter case.
  EXPECT_TRUE(Password::verify(accesso(id, "PASS").toString(), "X"));
}

}  // namespace
