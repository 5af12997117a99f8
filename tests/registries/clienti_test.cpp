/*
 * Tests the Clienti registry window and the menu and toolbar entries that open client, contact and
 * flat-fee windows, on the RegistriesTest fixture. The cases walk the record buttons Nuovo,
 * Modifica, Salva and Annulla, the two tabs whose frames are Dettaglio and TabFatturazione, the
 * search fields, and the shipping-address copy box. They also cover the boxes shown when another
 * desk changed the row or the database refused a write. recordButtons() reads "0011" while a
 * record is being edited and "1100" while one is shown locked. The fixture seeds courtesy titles
 * and offers helpers that insert subjects, list the names in CList1 and read one column.
 */
#include <QAction>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <set>

#include "controls/help.h"
#include "controls/lookup.h"
#include "registries/clienti.h"
#include "registries/contatti.h"
#include "registries/forfait.h"
#include "registries_fixture.h"

namespace {

class ClientiTest : public RegistriesTest {
 protected:
  void SetUp() override {
    RegistriesTest::SetUp();
    // The courtesy titles as an office has them: an empty one first.
    if (count("LOOKUP_ITEM", "LOOKUP_ID=4") == 0) {
      int position = 0;
      for (const char *titolo : {"", "Spettabile", "Egregio", "Gentile"})
        db.exec(
            QString(
                "INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (4, '%1', -1, %2)")
                .arg(titolo)
                .arg(++position));
    }
  }
  // Quotes in the name are doubled, but piva is pasted as SQL, so callers pass text already quoted
  // (e.g. "'IT0123'"), and the default "NULL" stores null. The id returned comes from insert.
  qint32 soggetto(const QString &nome, const QString &tipo = "Cliente", const QString &piva = "NULL") {
    return insert(
        QString("INSERT INTO CLIENTI (RAGIONE_SOCIALE, TIPO_ANAGRAFICA, PARTITA_IVA) VALUES ('%1', '%2', %3)")
            .arg(QString(nome).replace("'", "''"), tipo, piva));
  }
  // Items whose Id is 0 are left out of the names.
  static QStringList listed(CList *list) {
    QStringList names;
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) names << item.Text();
    return names;
  }
  // col is pasted into the SQL, so it must be a plain column name.
  QVariant column(const QString &col, qint32 id) {
    return db.scalar(QString("SELECT %1 FROM CLIENTI WHERE CLIENTI_ID=%2").arg(col).arg(id));
  }
};

TEST_F(ClientiTest, MenuEntriesAndTheToolbarButtonOpenTheirWindows) {
  const struct {
    bool toolbar;
    const char *opener, *window, *caption;
  } cases[] = {
      {false, "inserimentocliente", "Clienti", "Gestione Clienti"},
      {false, "Gest_contatti", "Contatti", "Contatti"},
      {true, "GestioneContatti", "Contatti", "Contatti"},
      {false, "InserimentoForfait", "Forfait", "Inserimento Forfait Clienti"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.opener);
    // Toolbar cases click a button by name; menu cases also require the entry to be enabled.
    if (c.toolbar) {
      click(c.opener);
    } else {
      QAction *entry = main->menuItem(c.opener);
      ASSERT_TRUE(entry);
      ASSERT_TRUE(entry->isEnabled());
      entry->trigger();
    }
    QWidget *w = WindowRegistry::instance().existing(c.window);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), c.caption);
    // Each opened window must also become the active child.
    EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
  }
  // The flat fees open at the top of the frame.
  auto *forfait = qobject_cast<Forfait *>(WindowRegistry::instance().existing("Forfait"));
  ASSERT_TRUE(forfait && forfait->subWindow());
  EXPECT_EQ(forfait->subWindow()->y(), 0);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ClientiTest, ANameIsRequiredAndANewClientIsAnActiveClientWithoutClassification) {
  auto *w = open<Clienti>("Clienti");
  click("Nuovo");
  // A new client starts editable, active (Stato checked) and on the Dettaglio tab.
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_TRUE(w->Stato->isChecked());
  EXPECT_FALSE(w->Dettaglio->isHidden());
  boxExpected();
  click("Salva");
  // The text is matched exactly as the window writes it, double space included.
  expectBox("Il campo \"Ragione Sociale\" è  Obbligatorio", "Campi Obbligatori");
  // A refused save sets Main::ErrOnSave, keeps the form editable and writes no row.
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_FALSE(on("Cerca"));
  EXPECT_FALSE(w->Ragione_Sociale->isReadOnly());
  EXPECT_EQ(count("CLIENTI"), 0);

  w->Ragione_Sociale->setText("Bianchi Srl");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("CLIENTI"), 1);
  const qint32 id = db.scalar("SELECT CLIENTI_ID FROM CLIENTI").toInt();
  EXPECT_EQ(w->currentId(), id);
  // The type is stored lowercase as "cliente", lookups left unset are null, and the flags are 0.
  EXPECT_EQ(column("TIPO_ANAGRAFICA", id).toString(), "cliente");
  EXPECT_TRUE(column("STATO", id).toBool());
  for (const char *nullo :
       {"TIPO_CONTABILITA", "PERIODO_LIQUIDAZIONE", "MODELLO_REDDITO", "CONDIZIONE_PAGAMENTO", "TITOLO",
        "TIPOLOGIA_COMMERCIALE", "NOME", "RAGIONE_SOCIALE_SPED"}) {
    SCOPED_TRACE(nullo);
    EXPECT_TRUE(column(nullo, id).isNull());
  }
  EXPECT_EQ(count("CLIENTI", "ESCLUDI_IVA=0 AND ESCLUDI_RA=0 AND Spedizione_Uguale_A_Sede=0"), 1);
  EXPECT_EQ(listed(w->CList1), QStringList{"Bianchi Srl"});
}

// After "Salva" the client saved is the row highlighted and its detail shows it, locked, on the
// tab chosen: a new client and one edited alike. "Annulla" leaves no row highlighted over the
// hidden frames.
TEST_F(ClientiTest, TheClientJustSavedIsHighlightedWithItsDetailShownLocked) {
  soggetto("Alfa Srl");
  auto *w = open<Clienti>("Clienti");
  const auto shown = [&](const char *what, const QString &name) {
    SCOPED_TRACE(what);
    // The name is pasted into SQL unescaped; the names used here have no quotes.
    const qint32 id = db.scalar("SELECT CLIENTI_ID FROM CLIENTI WHERE RAGIONE_SOCIALE='" + name + "'").toInt();
    ASSERT_NE(id, 0);
    EXPECT_EQ(w->CList1->RecordID(), id);
    EXPECT_EQ(w->currentId(), id);
    EXPECT_FALSE(w->Dettaglio->isHidden());
    EXPECT_TRUE(w->TabFatturazione->isHidden());
    EXPECT_EQ(w->Ragione_Sociale->text(), name);
    EXPECT_TRUE(w->Ragione_Sociale->isReadOnly());
    EXPECT_EQ(recordButtons(), "1100");
  };
  click("Nuovo");
  typeInto(w->Ragione_Sociale, "Bianchi Srl");
  click("Salva");
  shown("new", "Bianchi Srl");

  click("Modifica");
  w->Ragione_Sociale->selectAll();
  typeInto(w->Ragione_Sociale, "Bianchi e Figli Srl");
  click("Salva");
  shown("edited", "Bianchi e Figli Srl");

  click("Modifica");
  click("Annulla");
  EXPECT_TRUE(w->Dettaglio->isHidden());
  // After Annulla no list row is selected.
  EXPECT_EQ(w->CList1->RecordID(), 0);
}

TEST_F(ClientiTest, EveryFieldOfBothTabsIsWrittenAndReadBack) {
  const qint32 contabilita = insert("INSERT INTO TIPI_CONTABILITA (DESCRIZIONE) VALUES ('Ordinaria')");
  const qint32 pagamento =
      insert("INSERT INTO CONDIZIONI_PAGAMENTO (DESCRIZIONE) VALUES ('Rimessa diretta')");
  auto *w = open<Clienti>("Clienti");
  click("Nuovo");
  w->Ragione_Sociale->setText("L'Orto di Gino");
  w->Titolo->SetValue("Egregio");
  w->Partita_Iva->setText("01234567890");
  w->Telefono2->setText("0521 22");
  w->Tipo_Contabilita->SetValue(contabilita);
  w->Condizione_Pagamento->SetValue(pagamento);
  w->Escludi_RA->setChecked(true);
  w->Ragione_Sociale_Sped->setText("Magazzino");
  w->Citta_SPed->setText("Parma");
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  const qint32 id = w->currentId();
  EXPECT_EQ(count("CLIENTI",
                  QString("CLIENTI_ID=%1 AND RAGIONE_SOCIALE='L''Orto di Gino' AND TITOLO='Egregio' "
                          "AND PARTITA_IVA='01234567890' AND Telefono2='0521 22' "
                          "AND TIPO_CONTABILITA=%2 AND CONDIZIONE_PAGAMENTO=%3 AND ESCLUDI_RA=-1 "
                          "AND ESCLUDI_IVA=0 AND RAGIONE_SOCIALE_SPED='Magazzino' AND CITTA_SPED='Parma'")
                      .arg(id)
                      .arg(contabilita)
                      .arg(pagamento)),
            1);

  // A change keeps what the window has no control for, and what the row had.
  const qint32 altro = soggetto("Rossi Mario", "CLIENTE");
  db.exec(QString("UPDATE CLIENTI SET FORFAIT=1200, ESCLUDI_IVA=-1, Spedizione_Uguale_A_Sede=-1, "
                  "INDIRIZZO='Via Po 1', INDIRIZZO_SPED='Casella postale 9' WHERE CLIENTI_ID=%1")
              .arg(altro));
  w->CList1->Refresh();
  clickRow(w, altro);
  EXPECT_TRUE(w->Spedizione_Uguale_A_Sede->isChecked());
  // Loading a row with the copy box checked keeps the stored shipping address instead of copying
  // the seat over it.
  EXPECT_EQ(w->Indirizzo_Sped->text(), "Casella postale 9");  // as stored, not copied from the seat
  click("Modifica");
  EXPECT_EQ(w->Indirizzo_Sped->text(), "Casella postale 9");
  w->Telefono1->setText("333");
  click("Salva");
  ASSERT_EQ(boxes.count(), 0);
  // Columns set outside the window survive the save, and TITOLO stays null since it was never set.
  EXPECT_EQ(count("CLIENTI", QString("CLIENTI_ID=%1 AND TIPO_ANAGRAFICA='cliente' AND TELEFONO1='333' "
                                     "AND FORFAIT=1200 AND ESCLUDI_IVA=-1 AND Spedizione_Uguale_A_Sede=-1 "
                                     "AND INDIRIZZO_SPED='Casella postale 9' AND TITOLO IS NULL")
                                 .arg(altro)),
            1);
  EXPECT_EQ(count("CLIENTI"), 2);
  EXPECT_EQ(w->CList1->count(), 2);
}

TEST_F(ClientiTest, ExtDetailShowsAnySubjectLockedAndLeavesTheList) {
  const qint32 cliente = soggetto("Blu Srl");
  const qint32 contatto = soggetto("Rossi Mario", "Contatto");
  auto *w = open<Clienti>("Clienti");
  clickRow(w, cliente);
  w->TabStrip1->setCurrentIndex(1);
  // extDetail is called through Qt's meta-object system, so it must stay invokable with an int. It
  // shows even a Contatto on Dettaglio, locked, without changing the list selection.
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "extDetail", Q_ARG(int, contatto)));
  EXPECT_EQ(w->currentId(), contatto);
  EXPECT_EQ(w->Ragione_Sociale->text(), "Rossi Mario");
  EXPECT_TRUE(w->Ragione_Sociale->isReadOnly());
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->TabFatturazione->isHidden());
  EXPECT_EQ(w->CList1->RecordID(), cliente);
  EXPECT_EQ(recordButtons(), "1100");
}

TEST_F(ClientiTest, TheSameAddressBoxCopiesTheSeatOnceAndEmptiesTheShippingWhenCleared) {
  auto *w = open<Clienti>("Clienti");
  click("Nuovo");
  const struct {
    QLineEdit *sede, *sped;
    const char *text;
  } address[] = {{w->Ragione_Sociale, w->Ragione_Sociale_Sped, "Verdi Snc"},
                 {w->Indirizzo, w->Indirizzo_Sped, "Via Emilia 3"},
                 {w->Cap, w->Cap_Sped, "43121"},
                 {w->Citta, w->Citta_SPed, "Parma"},
                 {w->Provincia, w->Provincia_Sped, "PR"}};
  for (const auto &a : address) a.sede->setText(a.text);
  w->Telefono1->setText("0521 1");
  w->TabStrip1->setCurrentIndex(1);
  EXPECT_FALSE(w->TabFatturazione->isHidden());
  EXPECT_TRUE(w->Dettaglio->isHidden());
  // Checking the box copies each of the five seat fields into its shipping counterpart, once.
  w->Spedizione_Uguale_A_Sede->click();
  for (const auto &a : address) EXPECT_EQ(a.sped->text(), a.text) << a.text;
  w->Citta->setText("Fidenza");  // copied once: later changes of the seat stay there
  EXPECT_EQ(w->Citta_SPed->text(), "Parma");

  // GetVetAddress fills the array with the seat boxes for 0 and the shipping boxes for 1, in the
  // order of the table above, so index 3 is Citta and 4 Provincia_Sped. Any other index leaves the
  // value-initialized nulls.
  Clienti::AddressBoxes sede{}, sped{}, unchanged{};
  w->GetVetAddress(0, sede);
  w->GetVetAddress(1, sped);
  w->GetVetAddress(7, unchanged);
  EXPECT_EQ(sede[3], w->Citta);
  EXPECT_EQ(sped[4], w->Provincia_Sped);
  EXPECT_EQ(unchanged[0], nullptr);

  // Unchecking empties every shipping box and leaves the seat as it is.
  w->Spedizione_Uguale_A_Sede->click();
  for (const auto &a : address) EXPECT_EQ(a.sped->text(), "") << a.text;
  EXPECT_EQ(w->Citta->text(), "Fidenza");
}

TEST_F(ClientiTest, SearchListsClientsByPartsOfNameAndVatNumber) {
  soggetto("Rossi Srl", "Cliente", "'IT0123'");
  soggetto("ROSSETTI SPA", "CLIENTE");
  soggetto("Rossini Gino", "Contatto");
  soggetto("D'Amico Sas", "cliente", "'IT9876'");
  soggetto("Verdi", "Cliente", "'0123999'");
  auto *w = open<Clienti>("Clienti");
  // Only clients are listed, whatever the case of TIPO_ANAGRAFICA, in case-insensitive name order;
  // the contact Rossini Gino is not listed.
  EXPECT_EQ(listed(w->CList1), (QStringList{"D'Amico Sas", "ROSSETTI SPA", "Rossi Srl", "Verdi"}));

  // Both fields match anywhere in the value, ignoring case, and both must match. "r" with "0123"
  // keeps Verdi, whose name contains an r. A quoted input matches nothing and shows no box, and
  // two empty fields list every client.
  const struct {
    const char *nome, *piva;
    std::set<QString> expected;
  } cases[] = {
      {"ross", "", {"Rossi Srl", "ROSSETTI SPA"}},
      {"D'Amico", "", {"D'Amico Sas"}},
      {"", "0123", {"Rossi Srl", "Verdi"}},
      {"r", "0123", {"Rossi Srl", "Verdi"}},
      {"ross", "0123", {"Rossi Srl"}},
      {"' OR 1=1 --", "", {}},
      {"", "", {"D'Amico Sas", "ROSSETTI SPA", "Rossi Srl", "Verdi"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.nome) + "|" + c.piva);
    w->Ragione_Soc->setText(c.nome);
    w->PIva->setText(c.piva);
    w->Search->click();
    const QStringList names = listed(w->CList1);
    EXPECT_EQ(std::set<QString>(names.begin(), names.end()), c.expected);
    EXPECT_EQ(boxes.count(), 0);
  }
}

TEST_F(ClientiTest, TheBillingTabShowsTheClientLockedUntilModifica) {
  const qint32 id = soggetto("Gialli Spa");
  db.exec(QString("UPDATE CLIENTI SET ESCLUDI_IVA=-1 WHERE CLIENTI_ID=%1").arg(id));
  auto *w = open<Clienti>("Clienti");
  clickRow(w, id);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->TabFatturazione->isHidden());
  w->TabStrip1->setCurrentIndex(1);
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_FALSE(w->TabFatturazione->isHidden());
  EXPECT_TRUE(w->Escludi_Iva->isChecked());
  // While locked, check boxes are disabled and text boxes read-only.
  EXPECT_FALSE(w->Escludi_Iva->isEnabled());
  EXPECT_TRUE(w->Ragione_Sociale_Sped->isReadOnly());

  click("Modifica");
  // Modifica keeps the tab in front and unlocks its fields.
  EXPECT_FALSE(w->TabFatturazione->isHidden());  // the tab chosen stays
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->Escludi_Iva->isEnabled());
  EXPECT_FALSE(w->Ragione_Sociale_Sped->isReadOnly());
  w->Escludi_Iva->setChecked(false);

  // "Annulla" shows the stored row again, then hides both frames.
  click("Annulla");
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_TRUE(w->TabFatturazione->isHidden());
  // Annulla restores the stored value in the window and writes nothing.
  EXPECT_TRUE(w->Escludi_Iva->isChecked());
  EXPECT_EQ(count("CLIENTI", "ESCLUDI_IVA=-1"), 1);
}

// Another desk changed the client being edited: the refused save names each changed field by its
// label, also a field on the tab not in front ("Anagrafica", "Dati Fatturazione").
TEST_F(ClientiTest, TheChangedClientBoxNamesTheFieldsOfBothTabs) {
  const struct {
    // In each case, change is the SET clause run from another desk, and named is the field labels
    // the box must list, joined with ", ".
    int tab;  // in front: 0 "Anagrafica", 1 "Dati Fatturazione"
    const char *change, *named;
  } cases[] = {
      {0, "ESCLUDI_IVA=-1", "Escludi IVA"},
      {1, "TELEFONO1='0521 9'", "Telefono1"},
      {0, "ESCLUDI_RA=-1,RAGIONE_SOCIALE_SPED='Magazzino'", "Escludi RA, Ragione Soc"},
      {1, "PROVINCIA='PR',TELEFONO1='0521 8'", "Provincia, Telefono1"},
  };
  const qint32 id = soggetto("Viola Srl");
  auto *w = open<Clienti>("Clienti");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.change);
    clickRow(w, id);
    w->TabStrip1->setCurrentIndex(c.tab);
    click("Modifica");
    ASSERT_EQ(recordButtons(), "0011");
    ASSERT_EQ(w->Dettaglio->isHidden(), c.tab == 1);
    ASSERT_FALSE(db.anotherDesk().exec(QString("UPDATE CLIENTI SET %1 WHERE CLIENTI_ID=%2").arg(c.change).arg(id)));
    // Answering No keeps the edit open; Annulla then resets the window for the next case.
    boxes.answer(Ui::Answer::No);
    click("Salva");
    expectRecordChangedBox(c.named);
    EXPECT_EQ(recordButtons(), "0011");
    click("Annulla");
  }
}

TEST_F(ClientiTest, EditClienteReadsTheClientWhenItLoadsTheWindow) {
  const qint32 id = soggetto("Neri Spa");
  QWidget *w = WindowRegistry::instance().create("Clienti");
  ASSERT_TRUE(w);
  // EditCliente on a window just created, not yet shown, shows it, loads the client locked and
  // makes it the active child.
  ASSERT_TRUE(QMetaObject::invokeMethod(w, "EditCliente", Q_ARG(int, id)));
  auto *clienti = qobject_cast<Clienti *>(w);
  EXPECT_TRUE(clienti->isVisible());
  EXPECT_EQ(clienti->currentId(), id);
  EXPECT_EQ(clienti->Ragione_Sociale->text(), "Neri Spa");
  EXPECT_TRUE(clienti->Ragione_Sociale->isReadOnly());
  EXPECT_EQ(WindowRegistry::instance().activeChild(), w);
}

// A client being typed, then another client asked for by name: "No" keeps the one being typed, and
// its save writes it, not the other.
TEST_F(ClientiTest, EditClienteAsksBeforeAnotherClientTakesThePlaceOfTheOneBeingTyped) {
  const qint32 neri = soggetto("Neri Spa");
  const qint32 verdi = soggetto("Verdi Srl");
  auto *w = open<Clienti>("Clienti");
  // The list is refreshed by hand because it was loaded before the two clients were written.
  w->CList1->Refresh();  // the frame loaded it before the clients were written
  w->CList1->setRecordID(neri);
  click("Modifica");
  ASSERT_EQ(recordButtons(), "0011");
  clickInText(w->Citta, -1);
  // Citta was null for this client, so the typed text is the whole value.
  typeInto(w->Citta, "Parma");
  boxes.answer(Ui::Answer::No);
  // OpenRecord returns false once the replacement is declined, and the typed client stays current
  // and editable.
  EXPECT_FALSE(Ui::OpenRecord(w, "EditCliente", verdi));
  expectReplaceAsked(true);
  EXPECT_EQ(w->currentId(), neri);
  EXPECT_EQ(w->Citta->text(), "Parma");
  EXPECT_EQ(recordButtons(), "0011");
  pressKey(w->Citta, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("CLIENTI", QString("CLIENTI_ID=%1 AND CITTA='Parma'").arg(neri)), 1);
  // Ctrl+S saved only the client being typed; no other row got a city.
  EXPECT_EQ(count("CLIENTI", "CITTA IS NOT NULL"), 1);
}

TEST_F(ClientiTest, ARefusedWriteKeepsTheClientBeingEntered) {
  // Inserts into CLIENTI are refused with this message until allowWrites.
  db.refuseWrites("INSERT", "CLIENTI", "scrittura bloccata");
  auto *w = open<Clienti>("Clienti");
  click("Nuovo");
  w->Ragione_Sociale->setText("Azzurri Srl");
  w->Citta->setText("Parma");
  boxExpected();
  click("Salva");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.contains("scrittura bloccata"));
  boxes.clear();
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Ragione_Sociale->text(), "Azzurri Srl");
  EXPECT_EQ(w->Citta->text(), "Parma");
  EXPECT_FALSE(w->Dettaglio->isHidden());
  // The box shows the database's message, the form keeps what was typed, and no row exists until
  // the write is allowed.
  EXPECT_EQ(count("CLIENTI"), 0);

  db.allowWrites();
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(w->currentId(), db.scalar("SELECT CLIENTI_ID FROM CLIENTI WHERE CITTA='Parma'").toInt());
}

TEST_F(ClientiTest, AnEmptyCommercialTypeListRaisesNoErrorAndWritesNull) {
  // With lookup 3 empty, a stored type not in the list shows as "" without a box, and a new client
  // saves the type as null.
  ASSERT_EQ(count("LOOKUP_ITEM", "LOOKUP_ID=3"), 0);  // a new office has none
  const qint32 id = soggetto("Bruni Srl");
  db.exec(QString("UPDATE CLIENTI SET TIPOLOGIA_COMMERCIALE='Grossista' WHERE CLIENTI_ID=%1").arg(id));
  auto *w = open<Clienti>("Clienti");
  clickRow(w, id);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(w->Ragione_Sociale->text(), "Bruni Srl");
  EXPECT_EQ(w->Tipologia_Commerciale->GetValue(), "");

  click("Nuovo");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(recordButtons(), "0011");
  w->Ragione_Sociale->setText("Celesti Srl");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(count("CLIENTI", "RAGIONE_SOCIALE='Celesti Srl' AND TIPOLOGIA_COMMERCIALE IS NULL"), 1);

  // Once the office has its types, a client shows and keeps its own.
  db.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (3, 'Dettaglio', -1, 1)");
  db.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (3, 'Grossista', -1, 2)");
  // The window is unloaded and opened again before the client is read with the new items.
  ASSERT_TRUE(WindowRegistry::instance().unload("Clienti"));
  w = open<Clienti>("Clienti");
  clickRow(w, id);
  EXPECT_EQ(w->Tipologia_Commerciale->GetValue(), "Grossista");
  click("Modifica");
  // Modifica then Salva without changes keeps the stored type.
  click("Salva");
  EXPECT_EQ(count("CLIENTI", QString("CLIENTI_ID=%1 AND TIPOLOGIA_COMMERCIALE='Grossista'").arg(id)), 1);
}

}  // namespace
