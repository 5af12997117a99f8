/*
 * Tests the login window on a startup fixture: its load step, reading its rows ahead on another
 * thread, and the accept button's checks. `Load()` must succeed before `accedi` can pick an
 * operator, because the load step fills the operator combo with each operator's id as item data.
 * `accedi` picks the operator by id, types the password and clicks "Command1"; the tests then read
 * `OperatoreCorrente()`, the recorded boxes, `Main::existing()` and `Main::ForzaAccesso`. Windows
 * registered with `registerWindow` let the tests see which preloaded windows the frame creates and
 * loads. Each test that logs in more than once destroys the frame and resets the registry between
 * passes, then registers its windows again.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include "dal/clock.h"
#include "dbinit.h"
#include "startup/login.h"
#include "startup_fixture.h"

namespace {

class LoginTest : public StartupTest {
 protected:
  // Passes the supervisor flag through; the last argument is always false here.
  qint32 addOperator(const QString &cognome, const QString &password, bool supervisor = false) {
    return Schema::createOperator(db.db(), cognome, "N", password, supervisor, false);
  }
  // Starts the login window, picks the operator and presses "Accedi".
  void accedi(Login &login, qint32 id, const QString &password) {
    auto *combo = login.findChild<QComboBox *>("Operatore");
    // `findData` gives -1 for an id not in the list, which leaves no operator chosen.
    combo->setCurrentIndex(combo->findData(id));
    login.findChild<QLineEdit *>("Password")->setText(password);
    login.findChild<QPushButton *>("Command1")->click();
  }
  void registerWindow(const QString &name) {
    // A plain list window that the frame can preload; `loaded` reports whether its load step ran.
    WindowRegistry::instance().registerWindow(name, [] { return new ListWindow; });
  }
  bool loaded(const QString &name) {
    auto *w = qobject_cast<ListWindow *>(WindowRegistry::instance().existing(name));
    // False both when the window was never created and when it exists but was not loaded.
    return w && w->isLoaded();
  }
};

TEST_F(LoginTest, LoadStepFillsTitleAndOperators) {
  const qint32 rossi = addOperator("Rossi", "a");
  const qint32 inattivo = addOperator("Inattivo", "a");
  // The switched-off operator and the employee with no password are not listed; the two operators
  // sharing a surname both are, hence a count of 2.
  db.exec(QString("UPDATE EMPLOYEE SET STATO=0 WHERE EMPLOYEE_ID=%1").arg(inattivo));
  db.exec("INSERT INTO EMPLOYEE (COGNOME,STATO) VALUES ('SenzaPassword',-1)");
  const qint32 rossi2 = addOperator("Rossi", "b");
  Login login;
  ASSERT_TRUE(login.Load());
  EXPECT_EQ(login.findChild<QLabel *>("Label1")->text(), "Orvix Calvasto V 1.6");
  auto *combo = login.findChild<QComboBox *>("Operatore");
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), "Rossi");
  EXPECT_EQ(combo->itemText(1), "Rossi");
  // Compared as sets, since the test does not fix the order of two equal surnames.
  EXPECT_EQ(QSet<int>({combo->itemData(0).toInt(), combo->itemData(1).toInt()}), QSet<int>({rossi, rossi2}));
  // Nothing is preselected: the user must choose.
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_TRUE(login.findChild<QLineEdit *>("Password")->text().isEmpty());
  // Before any login the current operator holds three keys, with an empty-string Employee_Id.
  EXPECT_EQ(OperatoreCorrente().Keys(), QStringList({"Employee_Id", "Cognome", "Nome"}));
  EXPECT_EQ(OperatoreCorrente().Item("Employee_Id"), QVariant(QString("")));
}

// The start-up reads the load step's rows on a second thread: the window shows what it shows
// when the step reads them itself.
TEST_F(LoginTest, RowsReadAheadFillTheWindowAsTheLoadStepDoes) {
  const qint32 rossi = addOperator("Rossi", "a");
  const qint32 bianchi = addOperator("Bianchi", "b");
  // Office rates, read back at each pass through `PercentualeCassa()` and `Configurazione()`.
  db.exec("UPDATE STUDIO SET Percentuale_Cassa=4, Percentuale_Ra=20");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Prova_Lettura','letta')");
  // One pass with the load step reading the rows itself and one with them read ahead; both must
  // give the same window and settings.
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read by the step");
    // Zeroed each pass, so the value of 4 must come from that pass's load.
    PercentualeCassa() = 0;
    if (ahead) Startup::readAheadOfLogin();
    Login login;
    ASSERT_TRUE(login.Load());
    auto *combo = login.findChild<QComboBox *>("Operatore");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(QSet<int>({combo->itemData(0).toInt(), combo->itemData(1).toInt()}), QSet<int>({rossi, bianchi}));
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(Configurazione().text("Prova_Lettura"), "letta");
    EXPECT_EQ(PercentualeCassa(), 4);
    EXPECT_EQ(Configurazione().Item("Percentuale_Ra").toDouble(), 20);
  }
  EXPECT_EQ(boxes.count(), 0);
}

// Rows read ahead and not taken by the load step (it stopped before them) must not stand in for
// the office's rows at the next load.
TEST_F(LoginTest, RowsReadAheadAreForgottenWhenTheLoadStepEnds) {
  addOperator("Rossi", "a");
  // With no office row the load step fails before it reaches the operators, leaving the read-ahead
  // rows unused.
  db.exec("DELETE FROM STUDIO");  // the step stops at the missing office row, before the operators
  Startup::readAheadOfLogin();
  boxes.answer(Ui::Answer::Ok);
  {
    Login login;
    // The failed load shows a single box naming STUDIO.
    EXPECT_FALSE(login.Load());
  }
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.contains("STUDIO"));
  // After the office row is restored and a second operator added, the new load lists 2 operators;
  // the stale read-ahead rows held only 1.
  db.exec("INSERT INTO STUDIO (Percentuale_Cassa) VALUES (2)");
  const qint32 verdi = addOperator("Verdi", "v");
  Login login;
  ASSERT_TRUE(login.Load());
  auto *combo = login.findChild<QComboBox *>("Operatore");
  EXPECT_EQ(combo->count(), 2);
  EXPECT_GE(combo->findData(verdi), 0);
}

TEST_F(LoginTest, NoOperatorChosen) {
  addOperator("Rossi", "a");
  Login login;
  ASSERT_TRUE(login.Load());
  boxes.answer(Ui::Answer::Ok);
  // Clicked with the combo still at -1.
  login.findChild<QPushButton *>("Command1")->click();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Selezionare L'operatore");
  EXPECT_EQ(boxes.last().title, "Operatore Mancante");
  EXPECT_EQ(boxes.last().icon, Ui::Icon::Exclamation);
  EXPECT_FALSE(Main::existing());
}

TEST_F(LoginTest, PasswordIgnoresCaseAndOuterBlanksOnly) {
  const qint32 id = addOperator("Rossi", "Segreto");
  Login login;
  ASSERT_TRUE(login.Load());
  login.show();
  // An inner blank, an empty box and an extra character are each refused; only case and outer
  // blanks are ignored.
  for (const char *wrong : {"Se greto", "", "Segreto1"}) {
    SCOPED_TRACE(wrong);
    boxes.clear();
    boxes.answer(Ui::Answer::Ok);
    accedi(login, id, wrong);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Password non valida");
    EXPECT_EQ(boxes.last().title, "Password Errata");
    EXPECT_EQ(boxes.last().icon, Ui::Icon::Exclamation);
    // A refusal leaves the current operator empty and the login window open.
    EXPECT_EQ(OperatoreCorrente().Item("Employee_Id"), QVariant(QString("")));
    EXPECT_TRUE(login.isVisible());
  }
  // A NULL hourly cost and a division id, to see how the logged-in record carries them: "0" and
  // the string "3".
  db.exec(QString("UPDATE EMPLOYEE SET COSTO_ORARIO=NULL, DIVISION_ID=3 WHERE EMPLOYEE_ID=%1").arg(id));
  boxes.clear();
  // Lower case with outer blanks is accepted for "Segreto".
  accedi(login, id, " segreto ");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(OperatoreCorrente().Item("Employee_Id"), QVariant(id));
  EXPECT_EQ(OperatoreCorrente().Item("Supervisore"), QVariant(false));
  EXPECT_EQ(OperatoreCorrente().Item("Costo_Orario"), QVariant(QString("0")));
  EXPECT_EQ(OperatoreCorrente().Item("Cognome"), QVariant(QString("Rossi")));
  EXPECT_EQ(OperatoreCorrente().Item("Division_Id"), QVariant(QString("3")));
  EXPECT_FALSE(login.isVisible());
  // The password box is cleared after a successful login.
  EXPECT_TRUE(login.findChild<QLineEdit *>("Password")->text().isEmpty());
  ASSERT_TRUE(Main::existing());
  EXPECT_TRUE(Main::existing()->isVisible());
}

// Another desk switches an operator off while this login window already lists him.
TEST_F(LoginTest, OperatorSwitchedOffAfterTheListWasFilledCannotEnter) {
  const qint32 id = addOperator("Rossi", "Segreto");
  Login login;
  ASSERT_TRUE(login.Load());
  login.show();
  // Switched off after the list was filled: he is still listed, yet refused with the same message
  // as a wrong password.
  db.exec(QString("UPDATE EMPLOYEE SET STATO=0 WHERE EMPLOYEE_ID=%1").arg(id));
  boxes.answer(Ui::Answer::Ok);
  accedi(login, id, "Segreto");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, "Password non valida");
  EXPECT_EQ(OperatoreCorrente().Item("Employee_Id"), QVariant(QString("")));
  EXPECT_TRUE(login.isVisible());
  EXPECT_FALSE(Main::existing());
}

TEST_F(LoginTest, ExpiredOrAdminPasswordForcesTheChangeFirst) {
  registerWindow("Agenda");
  registerWindow("VirtualDesktop");
  const qint32 id = addOperator("Rossi", "a", true);
  struct Case {
    int daysToExpiry;  // from today; 99 = no expiry
    bool setByAdmin;
    bool forced;
  } cases[] = {{-1, false, true}, {0, false, false}, {99, true, true}, {99, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.daysToExpiry << " " << c.setByAdmin);
    // The 99 marker becomes SQL NULL; any other value becomes a quoted ISO date that many days
    // from today.
    const QString expiry =
        c.daysToExpiry == 99
            ? QString("NULL")
            : QString("'%1'").arg(Clock::today().addDays(c.daysToExpiry).toString(Qt::ISODate));
    db.exec(QString("UPDATE ACCESSO SET DATA_SCADENZA=%1, INSERITA_DA_ADMIN=%2 WHERE EMPLOYEE_ID=%3")
                .arg(expiry, c.setByAdmin ? "-1" : "0")
                .arg(id));
    {
      Login login;
      ASSERT_TRUE(login.Load());
      login.show();
      accedi(login, id, "a");
      EXPECT_FALSE(login.isVisible());
      ASSERT_TRUE(Main::existing());
      // When forced, the flag is set and the frame stays hidden.
      EXPECT_EQ(Main::ForzaAccesso, c.forced);
      EXPECT_EQ(Main::existing()->isVisible(), !c.forced);
      // The frame created the preloaded windows; it loads them only on an ordinary login.
      EXPECT_TRUE(WindowRegistry::instance().existing("Agenda"));
      EXPECT_EQ(loaded("Agenda"), !c.forced);
      EXPECT_FALSE(WindowRegistry::instance().existing("Agenda")->isVisible());
      EXPECT_EQ(loaded("VirtualDesktop"), !c.forced);
      if (!c.forced) {
        EXPECT_TRUE(WindowRegistry::instance().existing("VirtualDesktop")->isVisible());
      }
      // The notice asking for the change is shown only when the change is forced.
      QWidget *notice = topLevel("CambioPasswordObbligato");
      EXPECT_EQ(notice && notice->isVisible(), c.forced);
      EXPECT_FALSE(Startup::programEnded());
      if (notice) {
        notice->close();  // closing it ends the program
        EXPECT_TRUE(Startup::programEnded());
        // Clears the end flag and runs deferred deletes so the next case starts clean.
        Startup::resetProgramEnded();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }
    Main::destroyInstance();
    // Resetting the registry drops the registrations, so both windows are registered again.
    WindowRegistry::instance().reset();
    registerWindow("Agenda");
    registerWindow("VirtualDesktop");
  }
}

TEST_F(LoginTest, MenuRightsHideEntriesForNonSupervisorsOnly) {
  const qint32 capo = addOperator("Capo", "a", true);
  const qint32 impiegato = addOperator("Impiegato", "a", false);
  // For the non-supervisor, `Report` and `ArchivioDoc` at '0' are hidden. `GestioneDivisioni` at
  // '1`, `Lunghezza_Password`, `mnbusiness_center` at '' and `mnbozze` (not an entry's name) hide
  // nothing, which is why the hidden list has exactly two names.
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Report','0')");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('ArchivioDoc','0')");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('GestioneDivisioni','1')");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Lunghezza_Password','0')");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('mnbusiness_center','')");
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('mnbozze','0')");  // not the entry's name
  for (const char *name : {"Rendita_Clienti", "Gestione_Documenti", "Divisioni", "Bozze"})
    registerWindow(name);

  for (qint32 id : {capo, impiegato}) {
    SCOPED_TRACE(id == capo ? "supervisore" : "impiegato");
    {
      Login login;
      ASSERT_TRUE(login.Load());
      login.show();
      accedi(login, id, "a");
      Main *main = Main::existing();
      ASSERT_TRUE(main);
      QStringList hidden;
      for (const QString &name : main->menuItemNames())
        if (!main->menuItem(name)->isVisible()) hidden << name;
      const bool limited = id == impiegato;
      // A supervisor sees every entry, whatever the configuration says.
      EXPECT_EQ(hidden, limited ? QStringList({"Report", "ArchivioDoc"}) : QStringList());
      // The same rights hold wherever the window would open: menu, toolbar, other windows.
      WindowRegistry &reg = WindowRegistry::instance();
      // The same rights apply when the window is opened through the registry or the toolbar, not
      // only through the menu.
      EXPECT_EQ(reg.show("Rendita_Clienti") == nullptr, limited);
      EXPECT_EQ(main->Toolbar1()->isOn("Documenti"), !limited);
      main->Toolbar1_ButtonClick("Documenti");
      EXPECT_EQ(reg.existing("Gestione_Documenti") && reg.existing("Gestione_Documenti")->isVisible(),
                !limited);
      // Both stay open to everyone, since their configuration rows shut nothing.
      EXPECT_TRUE(reg.show("Divisioni"));
      EXPECT_TRUE(reg.show("Bozze"));
    }
    Main::destroyInstance();
    WindowRegistry::instance().reset();
    for (const char *name : {"Rendita_Clienti", "Gestione_Documenti", "Divisioni", "Bozze"})
      registerWindow(name);
  }
}

}  // namespace
