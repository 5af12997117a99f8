/*
 * Drives the office window (Studio) and the employee window (Dipendenti) through the registry
 * fixture, then checks what reaches the database, the boxes shown and the record buttons. The
 * office window edits its single STUDIO row straight away. Its tests cover how its two check boxes
 * are written, the row being changed or deleted at another desk, where it opens in the frame,
 * dropping unsaved typing, and reloading the billing configuration after a save. The employee
 * tests cover required fields, comma decimals, the number check on leaving a box and on saving,
 * and the fields only a supervisor may change.
 */
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QRegularExpression>

#include "controls/help.h"
#include "registries/dipendenti.h"
#include "registries/studio.h"
#include "registries_fixture.h"
#include "statements.h"

namespace {

using StudioTest = RegistriesTest;

// The one UPDATE of STUDIO run.
QString studioUpdate(const Statements &sql) {
  // Anchored at the start and ending on a word break, so an UPDATE of a table whose name only
  // begins with STUDIO is not counted.
  const QStringList updates = sql.matching("^\\s*UPDATE\\s+STUDIO\\b");
  // On a wrong count every recorded statement is printed. With none recorded, value(0) gives an
  // empty string, so the checks that follow fail without crashing.
  EXPECT_EQ(updates.size(), 1) << sql.all.join('\n').toStdString();
  return updates.value(0);
}

TEST_F(StudioTest, ApplicaRaTickedByTheUserIsWrittenAsTrueTheOthersAsOne) {
  auto *w = open<Studio>("Studio");
  ASSERT_FALSE(w->Applica_RA->isChecked());
  w->Applica_RA->click();  // the user ticks it
  w->Applica_Cassa->click();
  w->telefono->setText("06 7654321");
  {
    // The block closes this recorder's scope, so a second one with the same name can be declared
    // after the window is opened again.
    Statements sql(db.db());
    click("Salva");
    const QString update = studioUpdate(sql);
    // Both boxes were clicked, yet only the one the user ticks is expected as -1 and the other as
    // 1.
    EXPECT_TRUE(update.contains(QRegularExpression("\\bApplica_Ra\\s*=\\s*-1\\b"))) << update.toStdString();
    EXPECT_TRUE(update.contains(QRegularExpression("\\bApplica_Cassa\\s*=\\s*1\\b"))) << update.toStdString();
    EXPECT_TRUE(update.contains(QRegularExpression("\\bTelefono\\s*=\\s*'06 7654321'")))
        << update.toStdString();
  }
  // The condition holds for any non-zero value, so the row counts whether each column got -1 or 1.
  EXPECT_EQ(count("STUDIO", "Applica_Ra AND Applica_Cassa"), 1);

  // Read back ticked and left untouched, every box writes 1.
  w->subWindow()->close();
  // Runs the pending deferred delete, so the closed window is destroyed and the next open builds a
  // fresh one from the stored row.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w = open<Studio>("Studio");
  EXPECT_TRUE(w->Applica_RA->isChecked());
  Statements sql(db.db());
  click("Salva");
  const QString update = studioUpdate(sql);
  // Loaded ticked and left alone, the box is written as 1, not the -1 of a user's tick.
  EXPECT_TRUE(update.contains(QRegularExpression("\\bApplica_Ra\\s*=\\s*1\\b"))) << update.toStdString();
  EXPECT_EQ(count("STUDIO", "Applica_Ra"), 1);
}

// The office's row is deleted at another desk while it is being edited here.
TEST_F(StudioTest, AnOfficeRowDeletedMeanwhileIsNotReportedSaved) {
  auto *w = open<Studio>("Studio");
  w->telefono->setText("06 7654321");
  ASSERT_FALSE(db.anotherDesk().exec("DELETE FROM STUDIO"));
  boxExpected();
  click("Salva");
  // The save finds no row, so it is refused with its box, and the window keeps the typing while
  // still editing.
  expectRecordDeletedBox();
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->telefono->text(), "06 7654321");
  EXPECT_EQ(recordButtons(), "0011");
}

// The window brings itself to the top left of the frame when it loads, also when the frame
// already holds another window and would have placed it elsewhere.
TEST_F(StudioTest, OpensAtTheTopLeftOfTheFrame) {
  // The first pass opens no other window first. The others do, so the frame already holds a child
  // when the menu entry loads the office window.
  for (const char *first : {"", "Categorie", "Divisioni"}) {
    SCOPED_TRACE(first);
    if (*first) {
      ASSERT_TRUE(open<RegistryEditor>(first));
    }
    main->menuItem("AnagraficaStudio")->trigger();
    auto *w = qobject_cast<Studio *>(WindowRegistry::instance().existing("Studio"));
    ASSERT_TRUE(w && w->isVisible());
    ASSERT_TRUE(w->subWindow());
    EXPECT_EQ(w->subWindow()->pos(), QPoint(0, 0));
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
    w->close();  // unloaded: the next opening loads it again
  }
}

TEST_F(StudioTest, AnnullaAndClosingDropUnsavedChanges) {
  auto *w = open<Studio>("Studio");
  EXPECT_EQ(w->Ragione_Sociale->text(), "Studio");
  EXPECT_EQ(recordButtons(), "0011");  // always editing
  w->Ragione_Sociale->setText("Studio Bianchi");
  // Annulla hides the window. When it is opened again, the field shows the stored text, not the
  // typing.
  click("Annulla");
  EXPECT_FALSE(w->isVisible());
  w = open<Studio>("Studio");
  EXPECT_EQ(w->Ragione_Sociale->text(), "Studio");  // hidden, the typing dropped
  EXPECT_EQ(recordButtons(), "0011");
  w->Ragione_Sociale->setText("Studio Bianchi");

  boxes.answer(Ui::Answer::Yes);
  // Closing with unsaved typing asks one question. Answered Yes, the window closes, and the
  // database check below shows nothing was written.
  w->subWindow()->close();  // the user closes it, and confirms
  EXPECT_EQ(boxes.count(), 1);
  boxes.clear();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w = open<Studio>("Studio");
  EXPECT_EQ(w->Ragione_Sociale->text(), "Studio");
  EXPECT_EQ(db.scalar("SELECT RAGIONE_SOCIALE FROM STUDIO").toString(), "Studio");
}

// Two desks on the office's row. However this desk left the window (Esc, a save, "Sì" on the box
// of a row changed meanwhile and then Esc), shown again it holds the row as the other desk saved
// it, editing, and its next save goes through.
TEST_F(StudioTest, ShownAgainTheWindowHoldsTheRowAsStoredAndSaves) {
  const auto showStudio = [this] {
    main->menuItem("AnagraficaStudio")->trigger();
    return qobject_cast<Studio *>(WindowRegistry::instance().existing("Studio"));
  };
  DAL::Connection &b = db.anotherDesk();
  // Each case sets a different CAP, so the count at the end of a pass cannot be met by an earlier
  // pass's value.
  const struct {
    const char *left, *cap;
  } cases[] = {{"Esc", "00100"}, {"Salva", "00118"}, {"Sì, then Esc", "00135"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.left);
    Studio *w = showStudio();
    ASSERT_TRUE(w && w->isVisible());
    const QString left = c.left;
    if (left == "Salva") {
      clickInText(w->Fax, -1);
      typeInto(w->Fax, "06 1234567");
      // Ctrl+S saves from the keyboard. A save that goes through hides the window, as the check
      // below it confirms.
      pressKey(w->Fax, Qt::Key_S, Qt::ControlModifier);
      ASSERT_EQ(boxes.count(), 0);
    } else {
      if (left != "Esc") {
        clickInText(w->Fax, -1);
        typeInto(w->Fax, "06 7654321");
        // The other desk changes CITTA under this desk's typing. "Sì" on the changed-row box
        // reloads the row, so Città shows Milano while the window stays in edit.
        ASSERT_FALSE(b.exec("UPDATE STUDIO SET CITTA='Milano'"));
        boxes.answer(Ui::Answer::Yes);
        pressKey(w->Fax, Qt::Key_S, Qt::ControlModifier);
        expectRecordChangedBox(QString::fromUtf8("Città"));
        EXPECT_EQ(w->Citta->text(), "Milano");
        EXPECT_EQ(recordButtons(), "0011");
      }
      // Esc hides the window without saving.
      pressKey(w->Cap, Qt::Key_Escape);
    }
    ASSERT_FALSE(w->isVisible());

    // The change lands while the window is hidden, so showing it again must read the row afresh to
    // display this CAP.
    ASSERT_FALSE(b.exec(QString("UPDATE STUDIO SET CAP='%1'").arg(c.cap)));
    w = showStudio();
    EXPECT_EQ(w->Cap->text(), c.cap);
    EXPECT_EQ(recordButtons(), "0011");
    // The expected phone is the shown text with the typed "1" appended. The count then needs both
    // this desk's phone and the other desk's CAP in one stored row.
    const QString telefono = w->telefono->text() + "1";
    clickInText(w->telefono, -1);
    typeInto(w->telefono, "1");
    pressKey(w->telefono, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    boxes.clear();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count("STUDIO", QString("CAP='%1' AND TELEFONO='%2'").arg(c.cap, telefono)), 1);
  }
}

TEST_F(StudioTest, SaveWritesTheRowAndReloadsTheBillingParameters) {
  const qint32 iva =
      insert("INSERT INTO CODICI_IVA (CODICE, DESCRIZIONE, PERCENTUALE) VALUES ('22', 'Ordinaria', 22)");
  // Seeds the values the window must show on load: a fax, Applica_Cassa ticked and a percentage of
  // 4.
  db.exec("UPDATE STUDIO SET FAX='06 1234567', Applica_Cassa=-1, Percentuale_Cassa=4");
  auto *w = open<Studio>("Studio");
  EXPECT_EQ(w->Fax->text(), "06 1234567");
  EXPECT_TRUE(w->Applica_Cassa->isChecked());
  EXPECT_EQ(w->Percentuale_Cassa->text(), "4");
  w->Fax->clear();
  w->Applica_RA->setChecked(true);
  // Comma decimal: "20,5" is expected to be stored as 20.5.
  w->Percentuale_Ra->setText("20,5");
  w->Iva_Per_Cassa->SetValue(iva);
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(w->isVisible());
  // A cleared box is written as NULL, not as an empty string.
  EXPECT_TRUE(db.scalar("SELECT FAX FROM STUDIO").isNull());
  EXPECT_EQ(db.scalar("SELECT Applica_Ra FROM STUDIO").toBool(), true);
  EXPECT_EQ(db.scalar("SELECT Percentuale_Ra FROM STUDIO").toDouble(), 20.5);
  EXPECT_EQ(db.scalar("SELECT Applica_Cassa FROM STUDIO").toBool(), true);  // left ticked
  EXPECT_EQ(db.scalar("SELECT Iva_Per_Cassa FROM STUDIO").toInt(), iva);
  EXPECT_EQ(db.scalar("SELECT RAGIONE_SOCIALE FROM STUDIO").toString(), "Studio");
  // The configuration is reloaded at once.
  EXPECT_EQ(PercentualeRa(), 20.5);
  EXPECT_EQ(PercentualeCassa(), 4.0);
  EXPECT_TRUE(Configurazione().Item("Applica_Ra").toBool());
}

TEST_F(StudioTest, APercentageThatIsNoNumberKeepsTheWindowOpen) {
  auto *w = open<Studio>("Studio");
  w->Percentuale_Ra->setText("venti");
  boxExpected();
  click("Salva");
  // The non-number stops the save with the field named, and Percentuale_Ra stays NULL.
  expectBox("Il valore del campo \"Percentuale RA\" non è valido", "Dato non valido");
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_TRUE(db.scalar("SELECT Percentuale_Ra FROM STUDIO").isNull());
}

class DipendentiTest : public RegistriesTest {
 protected:
  // Inserts an active (STATO -1), non-supervisor employee with an hourly cost of 30, and returns
  // the id from insert.
  qint32 rossi() {
    return insert(
        "INSERT INTO EMPLOYEE (NOME, COGNOME, COSTO_ORARIO, Supervisore, STATO) "
        "VALUES ('Mario', 'Rossi', 30, 0, -1)");
  }
};

TEST_F(DipendentiTest, NameAndSurnameAreRequired) {
  auto *w = open<Dipendenti>("Dipendenti");
  click("Nuovo");
  // Only the surname is typed, so the required-field box is expected and nothing is written.
  w->Cognome->setText("Rossi");
  boxExpected();
  click("Salva");
  expectBox("I Campi Nome e Cognome sono obbligatori", "Campi Obbligatori");
  EXPECT_EQ(count("EMPLOYEE"), 0);
  EXPECT_EQ(recordButtons(), "0011");
}

TEST_F(DipendentiTest, ANewEmployeeIsActiveAndItsCostIsReadTheItalianWay) {
  auto *w = open<Dipendenti>("Dipendenti");
  click("Nuovo");
  // For a supervisor operator, a new employee starts active and with the Supervisore box enabled.
  EXPECT_TRUE(w->Stato->isChecked());
  EXPECT_TRUE(w->Supervisore->isEnabled());
  w->Nome->setText("Anna");
  w->Cognome->setText("Verdi");
  w->Costo_Orario->setText("25,50");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("EMPLOYEE", "COGNOME='Verdi' AND STATO AND NOT Supervisore"), 1);
  EXPECT_EQ(db.scalar("SELECT COSTO_ORARIO FROM EMPLOYEE").toDouble(), 25.5);
  // Boxes left empty are stored as NULL.
  EXPECT_TRUE(db.scalar("SELECT INDIRIZZO FROM EMPLOYEE").isNull());
  EXPECT_TRUE(db.scalar("SELECT DIVISION_ID FROM EMPLOYEE").isNull());
}

TEST_F(DipendentiTest, ACostThatIsNoNumberIsRefusedOnLeavingAndOnSaving) {
  auto *w = open<Dipendenti>("Dipendenti");
  click("Nuovo");
  w->Nome->setText("Anna");
  w->Cognome->setText("Verdi");
  w->Costo_Orario->setText("25 euro");

  boxExpected();
  // Leaving the box holding "25 euro" is refused and the focus stays in it. The save below applies
  // the same check again.
  moveFocus(w->Costo_Orario, w->Supervisore);
  expectBox("Dato non valido", "Errore immisione numero");
  EXPECT_EQ(QApplication::focusWidget(), w->Costo_Orario);

  boxExpected();
  click("Salva");
  expectBox("Dato non valido", "Errore immisione numero");
  EXPECT_EQ(count("EMPLOYEE"), 0);
  EXPECT_EQ(recordButtons(), "0011");
}

TEST_F(DipendentiTest, OnlyASupervisorChangesTheSupervisorFlagAndTheCost) {
  const qint32 id = rossi();
  // Clears the flag the fixture set, before the window opens, so the window locks these two
  // controls.
  OperatoreCorrente().setItem("Supervisore", false);
  auto *w = open<Dipendenti>("Dipendenti");
  clickRow(w, id);
  click("Modifica");
  EXPECT_FALSE(w->Supervisore->isEnabled());
  EXPECT_TRUE(w->Costo_Orario->isReadOnly());
  EXPECT_EQ(w->Costo_Orario->text(), "30");
  // Whatever reaches the locked controls, the stored values stay.
  w->Supervisore->setChecked(true);
  w->Costo_Orario->setText("99");
  w->Email->setText("mario.rossi@example.it");
  // The email is written, while Supervisore and COSTO_ORARIO keep their stored values.
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(db.scalar("SELECT Supervisore FROM EMPLOYEE").toBool(), false);
  EXPECT_EQ(db.scalar("SELECT COSTO_ORARIO FROM EMPLOYEE").toDouble(), 30.0);
  EXPECT_EQ(db.scalar("SELECT EMAIL FROM EMPLOYEE").toString(), "mario.rossi@example.it");

  // A supervisor may.
  OperatoreCorrente().setItem("Supervisore", true);
  // The flag takes effect at the next Modifica, which enables the Supervisore box.
  click("Modifica");
  EXPECT_TRUE(w->Supervisore->isEnabled());
  w->Supervisore->setChecked(true);
  w->Costo_Orario->setText("32,5");
  click("Salva");
  EXPECT_EQ(db.scalar("SELECT Supervisore FROM EMPLOYEE").toBool(), true);
  EXPECT_EQ(db.scalar("SELECT COSTO_ORARIO FROM EMPLOYEE").toDouble(), 32.5);
}

}  // namespace
