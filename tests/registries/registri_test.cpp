/*
 * Tests the registry windows by driving them through the main frame's menu actions, key presses
 * and button clicks, then checking the window registry, the focus, the message boxes and the rows
 * written. Every test relies on the RegistriesTest fixture helpers. A box is announced with
 * boxExpected before the action that raises it and checked with expectBox afterwards. The tests
 * inspect the database through count and scalar queries, so each check reflects what was stored,
 * not only what the window shows.
 */
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>

#include "registries/codiciiva.h"
#include "registries/costifissi.h"
#include "registries/divisioni.h"
#include "registries/registrodescrizione.h"
#include "registries_fixture.h"

namespace {

using RegistriTest = RegistriesTest;

// All the cases share one fixture, so earlier windows stay open; the activeChild check shows that
// each newly triggered window comes to the front over them.
TEST_F(RegistriTest, EveryMenuEntryOpensItsWindow) {
  const struct {
    const char *entry, *window, *caption;
  } cases[] = {
      {"AnagraficaStudio", "Studio", "Dati Studio"},
      {"Gestione_costi_fissi", "CostiFissi", "Costi Fissi"},
      {"GestioneDivisioni", "Divisioni", "Gestione Divisioni"},
      {"GestioneDipendenti", "Dipendenti", "Gestione Dipendenti"},
      {"gestVoci", "Rapportini_Voci", "Voci Rapportini"},
      {"GestioneCategorie", "Categorie", "Gestione Categorie"},
      {"mnuTipi_attivita", "Tipi_Attivita", "Tipi Attivita"},
      {"mnGestione_Tipi_Documento", "Tipi_Documento", "Tipologia documenti"},
      {"mnModalita_Pagamento", "Condizioni_Pagamento", "Condizioni Pagamento"},
      {"mnCodici_Iva", "CodiciIva", "Codici Iva"},
      {"ClientiTipologie", "Clienti_Tipologia", "Tipologie Commerciali"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.entry);
    QAction *entry = main->menuItem(QString::fromUtf8(c.entry));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    // The registry is looked up by window name rather than by the action's result, so the test
    // also checks that the entry registers the window under that name.
    QWidget *w = WindowRegistry::instance().existing(QString::fromUtf8(c.window));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
  }
}

// Ctrl+N in a registry's list: the keyboard goes to the record's first field, so what is typed
// then, field after field with Tab, fills the fields in their order.
TEST_F(RegistriTest, NuovoPutsTheKeyboardInTheFirstField) {
  const struct {
    // A null second field ends that case after the first-field check, as for Categorie.
    const char *window, *first, *second;  // second: the field Tab goes to, if it is a text box's
  } cases[] = {
      {"Dipendenti", "Nome", "Cognome"},
      {"Categorie", "Descrizione", nullptr},
      {"Rapportini_Voci", "Descrizione", "Categorie_Id"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    auto *w = open<RegistryEditor>(QString::fromUtf8(c.window));
    ASSERT_TRUE(w);
    w->CList1->setFocus();
    pressKey(w->CList1, Qt::Key_N, Qt::ControlModifier);
    ASSERT_FALSE(w->Dettaglio->isHidden());
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(w->Dettaglio->isAncestorOf(focus)) << focus->objectName().toStdString();
    EXPECT_EQ(focus->objectName(), c.first);
    if (!c.second) continue;
    typeKeys(focus, "Prima");
    pressKey(focus, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    while (next && next->parentWidget() != w->Dettaglio) next = next->parentWidget();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->objectName(), c.second);
    // Typing "Prima" and then Tab must leave the text in the first field; this shows the
    // keystrokes reached that field and not another one.
    EXPECT_EQ(qobject_cast<QLineEdit *>(focus)->text(), "Prima");
  }
}

TEST_F(RegistriTest, AnEmptyDescriptionIsRefusedWithTheWindowsOwnBox) {
  const struct {
    const char *window, *table, *text;
    bool detailStays;  // Divisioni hides its detail after the box
  } cases[] = {
      {"Categorie", "CATEGORIE", "Il Campo \"Descrizione\" è Obbligatorio", true},
      {"Condizioni_Pagamento", "CONDIZIONI_PAGAMENTO", "Il Campo \"Descrizione\" è Obbligatorio", true},
      {"CostiFissi", "COSTI", "Il Campo \"Descrizione\" è Obbligatorio", true},
      {"Divisioni", "DIVISION", "Campo descrizione obbligatorio", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    auto *w = open<RegistryEditor>(QString::fromUtf8(c.window));
    ASSERT_TRUE(w);
    click("Nuovo");
    // The description is cleared after "Nuovo" so that the save sees an empty text whatever
    // "Nuovo" puts there.
    w->findChild<QLineEdit *>("Descrizione")->clear();
    boxExpected();
    click("Salva");
    expectBox(QString::fromUtf8(c.text), "Campo Obbligatorio");
    // A count of zero shows that the refusal wrote no row, not even a partial one.
    EXPECT_EQ(count(c.table), 0);
    EXPECT_EQ(w->Dettaglio->isHidden(), !c.detailStays);
    // A window left editing keeps "Salva" for the corrected record.
    EXPECT_EQ(on("Salva"), c.detailStays);
  }
}

TEST_F(RegistriTest, CategorieStoresTheTrimmedTextAndKnowsItsNewRow) {
  auto *w = open<Categorie>("Categorie");
  click("Nuovo");
  // The four record buttons' states read "0011" while editing; after a save they read "1100", the
  // opposite pattern.
  EXPECT_EQ(recordButtons(), "0011");
  // The spaces must be trimmed and the apostrophe must reach the table unchanged, giving exactly
  // "L'Aquila".
  w->Descrizione->setText(" L'Aquila ");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(db.scalar("SELECT DESCRIZIONE FROM CATEGORIE").toString(), "L'Aquila");
  const qint32 id = db.scalar("SELECT CATEGORIE_ID FROM CATEGORIE").toInt();
  EXPECT_EQ(w->currentId(), id);
  // The new row's id must be known to both the window and the list, so the list highlights the
  // saved row at once.
  EXPECT_EQ(w->CList1->RecordID(), id);  // the saved row is highlighted and shown, locked
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->Descrizione->isReadOnly());
  EXPECT_EQ(recordButtons(), "1100");

  // "Modifica" opens the saved row; the change updates it.
  click("Modifica");
  EXPECT_EQ(w->Descrizione->text(), "L'Aquila");
  EXPECT_FALSE(w->Descrizione->isReadOnly());
  w->Descrizione->setText("Pescara");
  click("Salva");
  EXPECT_EQ(count("CATEGORIE"), 1);
  EXPECT_EQ(db.scalar("SELECT DESCRIZIONE FROM CATEGORIE").toString(), "Pescara");

  // A click shows the row locked; "Annulla" after "Nuovo" hides the detail and writes nothing.
  clickRow(w, id);
  EXPECT_TRUE(w->Descrizione->isReadOnly());
  EXPECT_EQ(w->Descrizione->text(), "Pescara");
  click("Nuovo");
  click("Annulla");
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(count("CATEGORIE"), 1);
}

// The lists read in the order the rows were entered: a row renamed keeps its place.
TEST_F(RegistriTest, ARenamedRowKeepsItsPlaceInTheList) {
  const struct {
    const char *window, *table;
  } cases[] = {{"Categorie", "CATEGORIE"}, {"Condizioni_Pagamento", "CONDIZIONI_PAGAMENTO"}, {"Divisioni", "DIVISION"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    qint32 first = 0;
    for (const char *name : {"Bianchi", "Verdi", "Neri"}) {
      const qint32 id = insert(QString("INSERT INTO %1 (DESCRIZIONE) VALUES ('%2')").arg(c.table, name));
      // insert returns each new row's id; only the first is kept, to rename it later.
      if (!first) first = id;
    }
    auto *w = open<RegistryEditor>(QString::fromUtf8(c.window));
    ASSERT_TRUE(w);
    clickRow(w, first);
    click("Modifica");
    w->findChild<QLineEdit *>("Descrizione")->setText("Rossi");
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    QStringList shown;
    for (const CListItem &item : w->CList1->Items()) shown << item.Text();
    // Alphabetically the list would read Neri, Rossi, Verdi, so "Rossi" staying first shows the
    // order follows entry and not the text.
    EXPECT_EQ(shown, (QStringList{"Rossi", "Verdi", "Neri"}));
  }
}

TEST_F(RegistriTest, DivisioniWritesItsOwnStatements) {
  const qint32 first = insert("INSERT INTO DIVISION (DESCRIZIONE) VALUES ('Paghe')");
  auto *w = open<Divisioni>("Divisioni");
  EXPECT_EQ(w->CList1->ListItem(1).Text(), "Paghe");
  clickRow(w, first);
  EXPECT_EQ(w->Descrizione->text(), "Paghe");
  EXPECT_TRUE(w->Descrizione->isReadOnly());

  click("Modifica");
  // "Modifica" selects the whole description, so typing replaces it.
  EXPECT_EQ(w->Descrizione->selectedText(), "Paghe");
  w->Descrizione->setText("Paghe e contributi");
  click("Salva");
  EXPECT_EQ(db.scalar(QString("SELECT DESCRIZIONE FROM DIVISION WHERE DIVISION_ID=%1").arg(first)).toString(),
            "Paghe e contributi");

  click("Nuovo");
  w->Descrizione->setText("Contabilità");
  click("Salva");
  EXPECT_EQ(count("DIVISION"), 2);
  // After an insert, currentId must follow the new row, found here by its description.
  EXPECT_EQ(w->currentId(),
            db.scalar("SELECT DIVISION_ID FROM DIVISION WHERE DESCRIZIONE='Contabilità'").toInt());
  EXPECT_EQ(w->CList1->count(), 2);
}

// Ctrl+N puts the keyboard in the description: what is typed then is the division saved by Ctrl+S.
TEST_F(RegistriTest, ADivisionTypedAfterCtrlNIsTheOneSaved) {
  auto *w = open<Divisioni>("Divisioni");
  w->CList1->setFocus();
  pressKey(w->CList1, Qt::Key_N, Qt::ControlModifier);
  typeKeys(w, "Paghe");
  QWidget *focus = QApplication::focusWidget();
  // If nothing holds the focus, Ctrl+S goes to the window itself so the shortcut is still sent.
  pressKey(focus ? focus : w, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("DIVISION", "DESCRIZIONE='Paghe'"), 1);
  EXPECT_EQ(count("DIVISION"), 1);
}

TEST_F(RegistriTest, CodiciIvaNeedsAllThreeFieldsAndANumber) {
  auto *w = open<CodiciIva>("CodiciIva");
  const struct {
    const char *codice, *descrizione, *percentuale;
  } missing[] = {{"", "Ordinaria", "22"}, {"22", "", "22"}, {"22", "Ordinaria", ""}};
  click("Nuovo");
  for (const auto &m : missing) {
    SCOPED_TRACE(std::string(m.codice) + "|" + m.descrizione + "|" + m.percentuale);
    w->Codice->setText(m.codice);
    w->Descrizione->setText(m.descrizione);
    w->Percentuale->setText(m.percentuale);
    // CheckField fails when any one of the three fields is empty; each case leaves a different one
    // blank.
    EXPECT_FALSE(w->CheckField());
    boxExpected();
    click("Salva");
    expectBox("I Campi \"Descrizione\",\"Codice\" e \"Percentuale\" sono Obbligatori", "Campi Obbligatori");
  }

  w->Codice->setText("22");
  w->Descrizione->setText("Ordinaria");
  // A single space passes CheckField because the box is not empty, but it is no number, so the
  // second, different box appears.
  for (const char *percentuale : {"abc", " "}) {  // blanks are no empty box, and no number
    SCOPED_TRACE(percentuale);
    w->Percentuale->setText(percentuale);
    EXPECT_TRUE(w->CheckField());
    boxExpected();
    click("Salva");
    expectBox("Il valore del campo \"Percentuale\" non è valido", "Dato non valido");
    EXPECT_EQ(count("CODICI_IVA"), 0);
    // After the refusal the window is still editing and the typed percentage stays in place for
    // correction.
    EXPECT_EQ(recordButtons(), "0011");  // still editing
    EXPECT_EQ(w->Percentuale->text(), percentuale);
  }

  // The decimal comma is accepted: "22,5" is stored as 22.5.
  w->Percentuale->setText("22,5");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(db.scalar("SELECT PERCENTUALE FROM CODICI_IVA WHERE CODICE='22'").toDouble(), 22.5);
  EXPECT_EQ(db.scalar("SELECT DESCRIZIONE FROM CODICI_IVA").toString(), "Ordinaria");
}

TEST_F(RegistriTest, CostiFissiShowsTheTotalAfterEverySave) {
  auto *w = open<CostiFissi>("CostiFissi");
  // With no costs, the label shows only its caption and no amount.
  EXPECT_EQ(w->Totale->text(), "Totale Costi:");  // no costs yet
  const struct { const char *descrizione, *costo; } costi[] = {{"Affitto", "1.000,00"}, {"Utenze", "250,50"}};
  for (const auto &c : costi) {
    click("Nuovo");
    w->Descrizione->setText(c.descrizione);
    w->Costo->setText(c.costo);
    click("Salva");
  }
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(db.scalar("SELECT COSTO FROM COSTI WHERE DESCRIZIONE='Affitto'").toDouble(), 1000.0);
  // The sum 1000.00 + 250.50 = 1250.50 is shown as currency, with a dot for thousands and a comma
  // for decimals.
  EXPECT_EQ(w->Totale->text(), QString("Totale Costi:") + QString::fromUtf8("€ 1.250,50"));

  // A click fills the detail, locked, without showing it.
  const qint32 affitto = db.scalar("SELECT COSTI_ID FROM COSTI WHERE DESCRIZIONE='Affitto'").toInt();
  clickRow(w, affitto);
  // A list click fills and locks the fields while the detail stays hidden; only "Modifica" shows
  // it.
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(w->Descrizione->text(), "Affitto");
  EXPECT_TRUE(w->Descrizione->isReadOnly());
  click("Modifica");
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_FALSE(w->Descrizione->isReadOnly());

  // A cost that is no number: the binders' box, nothing written, the total as it was.
  click("Nuovo");
  w->Descrizione->setText("Varie");
  w->Costo->setText("12a");
  boxExpected();
  click("Salva");
  // The box names the field "Valore", not "Costo", and count stays at 2.
  expectBox("Il valore del campo \"Valore\" non è valido", "Dato non valido");
  EXPECT_EQ(count("COSTI"), 2);

  // Opened again, the window shows the sum as read, not as currency. The refused entry is
  // dropped on purpose: the close box asks first.
  boxes.answer(Ui::Answer::Yes);
  // Closing with the refused entry still open raises the unsaved-changes question, which the Yes
  // answer set above accepts.
  w->subWindow()->close();
  expectBox("Le modifiche non salvate andranno perse. Chiudere comunque la finestra?", "Costi Fissi",
            Ui::Icon::Question);
  // Flushing deferred deletes destroys the closed window, so open builds a new one that reads the
  // total afresh.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  w = open<CostiFissi>("CostiFissi");
  // Read at opening, the total is a plain number, "1250,5", unlike the currency text shown after a
  // save.
  EXPECT_EQ(w->Totale->text(), "Totale Costi:1250,5");
}

}  // namespace
