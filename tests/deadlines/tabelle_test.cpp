/*
 * Drives the deadline registry windows through menu entries, the toolbar and keyboard shortcuts,
 * then checks the rows they leave in the database. The tests run on the DeadlinesTest fixture,
 * which provides the main window, the recorded message boxes and the helpers click, open, insert
 * and count. Dati_StatCliente switches among several tables with its cbTabella options. The tests
 * pin down which table a save reaches when the option is changed between starting a record and
 * saving it.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "controls/clist.h"
#include "deadlines/tabelle.h"
#include "deadlines_fixture.h"

namespace {

using TabelleTest = DeadlinesTest;

// Rows whose Id is 0 are skipped, so a list holding only its placeholder row gives an empty
// QStringList.
QStringList elencate(CList *list) {
  QStringList testi;
  for (const CListItem &item : list->Items())
    if (item.Id() != 0) testi << item.Text();
  return testi;
}

TEST_F(TabelleTest, MenuEntriesAndTheToolbarButtonOpenTheDeadlineWindows) {
  // Each case gives the menu entry or toolbar button to use, the registry name of the window it
  // must open, and that window's title; toolbar cases are clicked, menu cases go through
  // QAction::trigger.
  const struct {
    bool toolbar;
    const char *opener, *window, *caption;
  } cases[] = {
      {false, "mnDatiStatCli", "Dati_StatCliente", "Dati Statistici Cliente"},
      {false, "mnTipi_Scadenze", "Tipi_Scadenze", "Tipi Scadenze"},
      {false, "mnScadenze", "Gestione_Scadenze", "Gestione Scadenze"},
      {false, "mnAnalisi_Scadenze", "Analisi_Scadenze", "Analisi Scadenze"},
      {true, "Scadenze", "Analisi_Scadenze", "Analisi Scadenze"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.opener);
    if (c.toolbar) {
      click(c.opener);
    } else {
      QAction *entry = main->menuItem(c.opener);
      // ASSERT stops the case on a missing entry, before trigger would be called through a null
      // pointer.
      ASSERT_TRUE(entry);
      ASSERT_TRUE(entry->isEnabled());
      entry->trigger();
    }
    // The window is looked up by registry name, so the check holds however it was opened, and it
    // must also be the active child.
    QWidget *w = WindowRegistry::instance().existing(c.window);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), c.caption);
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
  }
  // None of the five openings may show a message box.
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(TabelleTest, ADescriptionIsRequiredInBothRegistries) {
  for (const char *name : {"Dati_StatCliente", "Tipi_Scadenze"}) {
    SCOPED_TRACE(name);
    auto *w = open<RegistroDescrizione>(name);
    click("Nuovo");
    // boxExpected announces the box the empty save will raise, and expectBox then checks its text
    // and title.
    boxExpected();
    click("Salva");
    expectBox("Il Campo \"Descrizione\" è Obbligatorio", "Campo Obbligatorio");
    EXPECT_TRUE(Main::ErrOnSave);
    // The refused save leaves the record open: the buttons read 0011 and Descrizione stays
    // writable, so Annulla can close it.
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_FALSE(w->Descrizione->isReadOnly());
    click("Annulla");
  }
  // Neither refused save wrote a row into any of the four tables.
  for (const char *table : {"TIPI_CONTABILITA", "PERIODI_LIQUIDAZIONE", "MODELLI_REDDITI", "TIPI_SCADENZE"})
    EXPECT_EQ(count(table), 0) << table;
}

TEST_F(TabelleTest, NewRowsGoToTheTableChosenAndAnEditedRowStaysInItsOwnTable) {
  const qint32 ordinaria = insert("INSERT INTO TIPI_CONTABILITA (DESCRIZIONE) VALUES ('Ordinaria')");
  // The same key in another table: the row an update by the chosen table would overwrite.
  const qint32 pf = insert("INSERT INTO MODELLI_REDDITI (DESCRIZIONE) VALUES ('Redditi PF')");
  // The later MODELLI_REDDITI checks catch an update sent to the wrong table only when both keys
  // are equal, so the test stops if they differ.
  ASSERT_EQ(ordinaria, pf);
  auto *w = open<Dati_StatCliente>("Dati_StatCliente");
  EXPECT_TRUE(w->cbTabella[0]->isChecked());
  EXPECT_EQ(elencate(w->CList1), QStringList{"Ordinaria"});

  // Choosing the second option switches the list's query to Periodi_Liquidazione before Nuovo
  // starts a row there.
  w->cbTabella[1]->click();
  EXPECT_TRUE(w->CList1->query().startsWith("SELECT * FROM Periodi_Liquidazione"));
  click("Nuovo");
  w->Descrizione->setText("Trimestrale");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("PERIODI_LIQUIDAZIONE"), 1);
  EXPECT_EQ(count("PERIODI_LIQUIDAZIONE", "DESCRIZIONE='Trimestrale'"), 1);
  EXPECT_EQ(elencate(w->CList1), QStringList{"Trimestrale"});

  w->cbTabella[0]->click();
  w->CList1->setRecordID(ordinaria);
  click("Modifica");
  EXPECT_EQ(w->Descrizione->text(), "Ordinaria");
  // The option changes after Modifica, and the list then shows MODELLI_REDDITI, yet the save must
  // update the row in TIPI_CONTABILITA where it was opened.
  w->cbTabella[2]->click();
  w->Descrizione->setText("Ordinaria annuale");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("TIPI_CONTABILITA",
                  QString("DESCRIZIONE='Ordinaria annuale' AND TIPI_CONTABILITA_ID=%1").arg(ordinaria)),
            1);
  // The row with the same key in MODELLI_REDDITI keeps its description, and no row is added there
  // or to PERIODI_LIQUIDAZIONE.
  EXPECT_EQ(count("MODELLI_REDDITI", "DESCRIZIONE='Redditi PF'"), 1);
  EXPECT_EQ(count("MODELLI_REDDITI"), 1);
  EXPECT_EQ(count("PERIODI_LIQUIDAZIONE"), 1);
  EXPECT_EQ(elencate(w->CList1), QStringList{"Redditi PF"});
}

// A row begun with Ctrl+N and typed is saved into the table shown when it was begun, whatever
// option is clicked before Ctrl+S.
TEST_F(TabelleTest, ANewRowGoesToTheTableItWasBegunIn) {
  auto *w = open<Dati_StatCliente>("Dati_StatCliente");
  // Makes main the active window before any shortcut is sent.
  QApplication::setActiveWindow(main);
  QTest::mouseClick(w->cbTabella[0], Qt::LeftButton);
  ASSERT_TRUE(w->cbTabella[0]->isChecked());
  pressKey(w->CList1, Qt::Key_N, Qt::ControlModifier);
  // Ctrl+N must leave focus on Descrizione, so that typeKeys writes the description there.
  ASSERT_EQ(QApplication::focusWidget(), w->Descrizione);
  typeKeys(w, "Semplificata");
  QTest::mouseClick(w->cbTabella[2], Qt::LeftButton);
  ASSERT_TRUE(w->cbTabella[2]->isChecked());
  // Ctrl+S goes to whatever holds focus after the option was clicked.
  pressKey(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("TIPI_CONTABILITA", "DESCRIZIONE='Semplificata'"), 1);
  EXPECT_EQ(count("MODELLI_REDDITI"), 0);
  EXPECT_FALSE(on("Salva"));
}

TEST_F(TabelleTest, ADeadlineTypeIsAddedAndRenamed) {
  auto *w = open<RegistroDescrizione>("Tipi_Scadenze");
  click("Nuovo");
  w->Descrizione->setText("Dichiarazione IVA");
  click("Salva");
  ASSERT_EQ(count("TIPI_SCADENZE"), 1);
  // Reads back the key the engine gave the new row, so the rename can be checked against that same
  // row.
  const qint32 id = db.scalar("SELECT TIPI_SCADENZE_ID FROM TIPI_SCADENZE").toInt();
  click("Modifica");
  w->Descrizione->setText("Dichiarazione IVA annuale");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("TIPI_SCADENZE",
                  QString("TIPI_SCADENZE_ID=%1 AND DESCRIZIONE='Dichiarazione IVA annuale'").arg(id)),
            1);
  // The rename updated the row in place rather than adding a second one.
  EXPECT_EQ(count("TIPI_SCADENZE"), 1);
}

}  // namespace
