/*
 * Tests the supervisor's window for setting an employee's access password, driving it as a user
 * would through an admin fixture. The helpers must run in order: `modifica` logs in a new
 * supervisor, opens the window through the registry, selects the employee and presses the
 * toolbar's "Modifica"; only then does `salva` fill both password boxes and press "Salva". Each
 * test then reads the outcome from the ACCESSO table, `Main::ErrOnSave`, the recorded message
 * boxes and the widgets' visibility. It also covers a save after another desk deleted the
 * employee, the window's size on opening, and the refusal shown to non-supervisors.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include "admin/accesso.h"
#include "admin/adminwindows.h"
#include "admin/gestioneaccesso.h"
#include "admin_fixture.h"
#include "controls/clist.h"
#include "dal/clock.h"
#include "dal/password.h"
#include "dbinit.h"
#include "startup/login.h"

namespace {

class GestioneAccessoTest : public AdminTest {
 protected:
  // Gives an active employee STATO -1 and an inactive one 0, then returns the highest EMPLOYEE_ID
  // as the id of the row just inserted.
  qint32 addEmployee(const QString &cognome, bool active = true) {
    db.exec(QString("INSERT INTO EMPLOYEE (NOME,COGNOME,STATO) VALUES ('N','%1',%2)")
                .arg(cognome, active ? "-1" : "0"));
    return db.scalar("SELECT MAX(EMPLOYEE_ID) FROM EMPLOYEE").toInt();
  }
  // The supervisor logged in, with the window shown and `employee` being edited.
  Gestione_Accesso *modifica(qint32 employee) {
    // Creates a supervisor whose password is "capo", the one the next line logs in with.
    const qint32 capo = Schema::createOperator(db.db(), "Capo", "N", "capo", true, false);
    accedi(capo, "capo");
    // `show` returns nullptr when the window is refused, so callers can ASSERT on the result.
    auto *w = qobject_cast<Gestione_Accesso *>(WindowRegistry::instance().show("Gestione_Accesso"));
    if (!w) return nullptr;
    // The record must be selected before "Modifica", which edits the selected employee.
    w->CList1->setRecordID(employee);
    Main::existing()->Toolbar1_ButtonClick("Modifica");
    return w;
  }
  // Only presses "Salva"; whether the save worked is read afterwards from the boxes, `ErrOnSave`
  // and the ACCESSO row.
  void salva(Gestione_Accesso *w, const QString &pass, const QString &conferma) {
    w->Pass->setText(pass);
    w->Conferma_Password->setText(conferma);
    Main::existing()->Toolbar1_ButtonClick("Salva");
  }
};

TEST_F(GestioneAccessoTest, NewPasswordMakesTheEmployeeAnOperatorWhoMustChangeIt) {
  // A 90-day expiry, so DATA_SCADENZA must come out as today plus 90.
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Scadenza_Password','90')");
  const qint32 bianchi = addEmployee("Bianchi");
  const qint32 inattivo = addEmployee("Inattivo", false);
  Gestione_Accesso *w = modifica(bianchi);
  ASSERT_TRUE(w);
  // Every employee is listed, active or not.
  EXPECT_GT(w->CList1->IndexOf(inattivo), 0);
  EXPECT_EQ(w->currentEmployee(), bianchi);
  EXPECT_TRUE(w->Dettaglio->isVisible());
  EXPECT_FALSE(w->Pass->isReadOnly());
  EXPECT_TRUE(Main::existing()->Toolbar1()->isOn("Salva"));

  // Outer blanks and an upper-case letter: the check below succeeds with "nuova1", and the login
  // further down succeeds with "Nuova1".
  salva(w, " Nuova1 ", " Nuova1 ");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(Main::ErrOnSave);
  EXPECT_FALSE(w->Dettaglio->isVisible());
  EXPECT_TRUE(w->Pass->text().isEmpty());
  // Reads one column of this employee's ACCESSO row.
  const auto col = [&](const char *c) {
    return db.scalar(QString("SELECT %1 FROM ACCESSO WHERE EMPLOYEE_ID=%2").arg(c).arg(bianchi));
  };
  // A password set by the supervisor is what forces the change at the login below.
  EXPECT_EQ(col("INSERITA_DA_ADMIN"), QVariant(true));
  EXPECT_EQ(col("DATA_CREAZIONE"), QVariant(kToday));
  EXPECT_EQ(col("DATA_SCADENZA"), QVariant(kToday.addDays(90)));
  EXPECT_TRUE(Password::verify(col("PASS").toString(), "nuova1"));

  // A click on the employee shows nothing of the stored password.
  w->CList1->setRecordID(bianchi);
  EXPECT_TRUE(w->Dettaglio->isVisible());
  EXPECT_TRUE(w->Pass->text().isEmpty());
  EXPECT_TRUE(w->Pass->isReadOnly());

  // Next start: the employee is listed at login and must change the password first.
  login_.reset();
  WindowRegistry::instance().reset();
  Main::destroyInstance();
  registerAdminWindows();
  accedi(bianchi, "Nuova1");
  // The flag is set, the change window is shown and the main frame stays hidden until the password
  // is changed.
  EXPECT_TRUE(Main::ForzaAccesso);
  QWidget *accesso = WindowRegistry::instance().existing("Accesso");
  EXPECT_TRUE(accesso && accesso->isVisible());
  EXPECT_FALSE(Main::existing()->isVisible());
}

// The employee is deleted at another desk while his password is being typed here.
TEST_F(GestioneAccessoTest, APasswordForAnEmployeeDeletedMeanwhileIsNotWritten) {
  const qint32 bianchi = addEmployee("Bianchi");
  Gestione_Accesso *w = modifica(bianchi);
  ASSERT_TRUE(w);
  // Deletes the employee through a second connection while this window still holds him.
  ASSERT_FALSE(db.anotherDesk().exec(QString("DELETE FROM EMPLOYEE WHERE EMPLOYEE_ID=%1").arg(bianchi)));
  boxExpected();
  salva(w, "Nuova1", "Nuova1");
  expectRecordDeletedBox();
  // The failed save leaves editing open with "Salva" still on, and writes no ACCESSO row.
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_TRUE(w->Dettaglio->isVisible());
  EXPECT_TRUE(Main::existing()->Toolbar1()->isOn("Salva"));
  EXPECT_EQ(count("ACCESSO", QString("EMPLOYEE_ID=%1").arg(bianchi)), 0);
}

TEST_F(GestioneAccessoTest, RefusalsKeepEditingAndWriteNothing) {
  // Minimum length 8, which the third case breaks with 3 characters.
  db.exec("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Lunghezza_Password','8')");
  const qint32 bianchi = addEmployee("Bianchi");
  Gestione_Accesso *w = modifica(bianchi);
  ASSERT_TRUE(w);
  const QString conferma =
      QString::fromUtf8("La password inserita nel campo \"Conferma Password\" non è corretta");
  struct Case {
    const char *pass, *conferma, *title;
    QString text;
  } cases[] = {
      {"Lunga1234", "", "Errore campi obbligatori", "Compilare tutti i campi"},
      {"Lunga1234", "lunga1234", "Campo \"Conferma Password\" Errato", conferma},
      {"abc", "abc", "Lunghezza Password errata", "La password inserita deve essere almeno di 8 caratteri"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    // Each case starts with no recorded boxes and answers Ok, so the box returns and the loop goes
    // on.
    boxes.clear();
    boxes.answer(Ui::Answer::Ok);
    salva(w, c.pass, c.conferma);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, QString::fromUtf8(c.title));
    EXPECT_EQ(boxes.last().text, c.text);
    EXPECT_EQ(boxes.last().icon, Ui::Icon::Critical);
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_TRUE(Main::existing()->Toolbar1()->isOn("Salva"));
    EXPECT_TRUE(w->Dettaglio->isVisible());
  }
  // After all three refusals no password was stored for the employee.
  EXPECT_FALSE(db.scalar(QString("SELECT PASS FROM ACCESSO WHERE EMPLOYEE_ID=%1").arg(bianchi)).isValid());
}

// Opened from the menu, the window shows its list and its detail whole: every column and every
// row of a small office without scroll bars, and both password boxes.
TEST_F(GestioneAccessoTest, OpensLargeEnoughForItsListAndDetail) {
  // Eight employees plus the supervisor created below make the nine rows expected in the list.
  for (const char *cognome : {"Bianchi", "Verdi", "Neri", "Gialli", "Russo", "Ferrari", "Esposito", "Romano"})
    addEmployee(cognome);
  const qint32 capo = Schema::createOperator(db.db(), "Capo", "N", "capo", true, false);
  // Fills names and e-mails on every row, so the columns are measured with text in them.
  db.exec("UPDATE EMPLOYEE SET NOME='Giulia', EMAIL=LOWER(COGNOME) || '@rossibianchi.example'");
  accedi(capo, "capo");
  Main *main = Main::existing();
  ASSERT_TRUE(main && main->isVisible());
  // Opened from the menu, so the window gets the size it takes on a real opening.
  main->menuItem("mnGestione_Password")->trigger();
  auto *w = qobject_cast<Gestione_Accesso *>(WindowRegistry::instance().existing("Gestione_Accesso"));
  ASSERT_TRUE(w && w->isVisible());
  w->CList1->setRecordID(capo);
  // Lets layout and scroll bars settle before anything is measured.
  QApplication::processEvents();

  ASSERT_TRUE(w->subWindow());
  EXPECT_TRUE(main->mdiArea()->viewport()->rect().contains(w->subWindow()->geometry()));
  QTableView *view = w->CList1->ListView();
  EXPECT_EQ(w->CList1->count(), 9);
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(view->verticalScrollBar()->isVisible());
  int columns = 0;
  // The columns' total width must fit the viewport, which is why no horizontal scroll bar is
  // shown.
  for (int c = 0; c < view->model()->columnCount(); ++c) columns += view->columnWidth(c);
  EXPECT_LE(columns, view->viewport()->width());
  EXPECT_TRUE(w->Dettaglio->isVisible());
  for (QLineEdit *box : {w->Pass, w->Conferma_Password}) {
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_TRUE(box->isVisible());
    EXPECT_GE(box->height(), box->minimumSizeHint().height());
    // A visible region equal to the whole rect means no part of the box is clipped.
    EXPECT_EQ(box->visibleRegion().boundingRect(), box->rect());
  }
}

TEST_F(GestioneAccessoTest, AdministrationWindowsAreForSupervisorsOnly) {
  // Not a supervisor (fourth argument false).
  const qint32 id = Schema::createOperator(db.db(), "Rossi", "N", "a", false, false);
  accedi(id, "a");
  ASSERT_TRUE(Main::existing() && Main::existing()->isVisible());
  for (const char *window : {"Gestione_Accesso", "Conf_Applicazione"}) {
    SCOPED_TRACE(window);
    boxes.clear();
    boxes.answer(Ui::Answer::Ok);
    // The registry refuses with nullptr after one "Accesso Negato" box and keeps no instance of
    // the window.
    EXPECT_EQ(WindowRegistry::instance().show(window), nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, "Funzione riservata al supervisore");
    EXPECT_EQ(boxes.last().title, "Accesso Negato");
    EXPECT_FALSE(WindowRegistry::instance().existing(window));
  }
}

}  // namespace
