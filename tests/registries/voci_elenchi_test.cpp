/*
 * Tests the report-item window (Rapportini_Voci) and the value-list windows (ElencoValori), each
 * of which edits one list of LOOKUP_ITEM rows. VociTest seeds in SetUp the category every item
 * refers to, and voce() inserts items straight into the table. The list tests check the next
 * position offered, that each window writes its own LOOKUP_ID, and the guard on the value
 * "Telefonata" and how each window applies it. They also cover a mouse sequence around the refusal
 * box and the whole-number check on the position.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTableView>

#include "controls/help.h"
#include "controls/helpdialog.h"
#include "controls/lookup.h"
#include "registries/elenchivalori.h"
#include "registries/rapportinivoci.h"
#include "registries_fixture.h"
#include "ui/msgbox.h"

namespace {

class VociTest : public RegistriesTest {
 protected:
  void SetUp() override {
    RegistriesTest::SetUp();
    // The category every item here refers to; its id is kept in categoria.
    categoria = insert("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('Consulenza')");
  }
  qint32 voce(const QString &descrizione, const QString &tariffa) {
    // tariffa goes into the SQL as written, so callers pass NULL or a quoted literal. Each item is
    // enabled (-1), with amount 45 and type Prestazione.
    return insert(
        QString("INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE, CATEGORIE_ID, TIPO, TIPO_TARIFFA, IMPORTO, "
                "ABILITATO) VALUES ('%1', %2, 'Prestazione', %3, 45, -1)")
            .arg(descrizione)
            .arg(categoria)
            .arg(tariffa));
  }
  qint32 categoria = 0;
};

TEST_F(VociTest, ANewItemWithoutTariffTypeIsHourly) {
  auto *w = open<Rapportini_Voci>("Rapportini_Voci");
  click("Nuovo");
  // A new item starts unticked, and saved that way it is stored with ABILITATO = 0.
  EXPECT_FALSE(w->Abilitato->isChecked());
  w->Descrizione->setText("Dichiarazione");
  w->Categorie_Id->SetValue(categoria);
  w->Importo->setText("45,50");
  w->Imponibile_Cassa->setChecked(true);
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  // With no tariff type chosen, TIPO_TARIFFA stays NULL (the hourly case), "45,50" becomes 45.5
  // and TIPO gets Prestazione.
  EXPECT_EQ(count("RAPPORTINI_VOCI", "TIPO_TARIFFA IS NULL AND IMPORTO=45.5 AND TIPO='Prestazione'"), 1);
  // The ticked box is stored as -1 and the unticked ones as 0.
  EXPECT_EQ(count("RAPPORTINI_VOCI", "IMPONIBILE_CASSA = -1 AND IMPONIBILE_RA = 0 AND ABILITATO = 0"), 1);
  EXPECT_TRUE(db.scalar("SELECT CODICE_IVA FROM RAPPORTINI_VOCI").isNull());
}

TEST_F(VociTest, AnItemSavedUnchangedKeepsItsTariffType) {
  const struct {
    const char *descrizione, *tariffa;  // as stored
    const char *where;
  } cases[] = {{"Oraria", "NULL", "TIPO_TARIFFA IS NULL"}, {"Fissa", "'FISSA'", "TIPO_TARIFFA='FISSA'"}};
  auto *w = open<Rapportini_Voci>("Rapportini_Voci");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tariffa);
    const qint32 id = voce(c.descrizione, c.tariffa);
    // The row was inserted after the window opened, so the list is refreshed to hold it before
    // clickRow selects it.
    w->CList1->Refresh();
    clickRow(w, id);
    click("Modifica");
    EXPECT_EQ(w->Descrizione->text(), c.descrizione);
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    // Saved with nothing changed, both a NULL and a 'FISSA' tariff type come back as stored.
    EXPECT_EQ(count("RAPPORTINI_VOCI", QString("RAPPORTINI_VOCI_ID=%1 AND ").arg(id) + c.where), 1);
  }
}

TEST_F(VociTest, DescriptionAndCategoryAreRequired) {
  auto *w = open<Rapportini_Voci>("Rapportini_Voci");
  click("Nuovo");
  // The category is left empty, so the save is refused.
  w->Descrizione->setText("Dichiarazione");
  boxExpected();
  click("Salva");
  expectBox("I Campi \"Descrizione\" e \"Categoria\" sono obbligatori", "Campi Obbligatori");
  EXPECT_EQ(count("RAPPORTINI_VOCI"), 0);
  EXPECT_EQ(recordButtons(), "0011");
}

TEST_F(VociTest, AnItemLeftDisabledIsNotOffered) {
  // This item is stored enabled. The one saved through the window below is left unticked, so it is
  // disabled.
  voce("Abilitata", "NULL");
  auto *w = open<Rapportini_Voci>("Rapportini_Voci");
  click("Nuovo");
  w->Descrizione->setText("Disabilitata");
  w->Categorie_Id->SetValue(categoria);
  click("Salva");
  ASSERT_EQ(count("RAPPORTINI_VOCI"), 2);
  EXPECT_EQ(w->CList1->count(), 2);  // this window lists both

  HelpDialog::registerWindow();
  HelpDialog *picker = HelpDialog::open();
  // The picker is filled with the query HelpKeys gives for this table, and it lists only the
  // enabled item.
  picker->preparePick("RAPPORTINI_VOCI", HelpKeys::pickerQuery("RAPPORTINI_VOCI"));
  QStringList offered;
  for (const CListItem &item : picker->CList1->Items()) offered << item.Text();
  EXPECT_EQ(offered, QStringList{"Abilitata"});
}

class ElenchiTest : public RegistriesTest {};

TEST_F(ElenchiTest, NewProposesTheNextPositionActive) {
  // An item at position 7 in list 2, the list the Tipi_Attivita window edits, so Nuovo proposes 8,
  // one past the highest.
  insert("INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (2, 'Scadenza', -1, 7)");
  auto *w = open<ElencoValori>("Tipi_Attivita");
  // Before any row is chosen, the detail panel is hidden.
  EXPECT_TRUE(w->Dettaglio->isHidden());
  click("Nuovo");
  EXPECT_EQ(w->Ordinamento->text(), "8");
  EXPECT_TRUE(w->Stato->isChecked());
  EXPECT_TRUE(w->Valore->text().isEmpty());

  auto *empty = open<ElencoValori>("Clienti_Tipologia");  // a list without items
  click("Nuovo");
  // A list with no items starts at position 1.
  EXPECT_EQ(empty->Ordinamento->text(), "1");
}

TEST_F(ElenchiTest, EachWindowWritesItsOwnList) {
  // Pairs each window with the LOOKUP_ID it must write.
  const struct {
    const char *window;
    int listId;
  } cases[] = {{"Tipi_Attivita", 2}, {"Clienti_Tipologia", 3}, {"Tipi_Documento", 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.window);
    auto *w = open<ElencoValori>(c.window);
    const int before = w->CList1->count();
    click("Nuovo");
    w->Valore->setText(QString("Valore %1").arg(c.listId));
    // A negative position is accepted and stored as -3.
    w->Ordinamento->setText("-3");
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(
        count("LOOKUP_ITEM",
              QString("VALORE='Valore %1' AND LOOKUP_ID=%1 AND STATO AND ORDINAMENTO=-3").arg(c.listId)),
        1);
    EXPECT_EQ(w->CList1->count(), c.listId == 2 ? before + 1 : 1);  // list 3 and 5 start empty
    EXPECT_FALSE(w->Dettaglio->isHidden());  // the saved value shown, locked
    EXPECT_TRUE(w->Valore->isReadOnly());
    EXPECT_EQ(w->Valore->text(), QString("Valore %1").arg(c.listId));
  }
}

TEST_F(ElenchiTest, TheExactTextTelefonataAndAnEmptyValueAreNeverSaved) {
  const char *windows[] = {"Tipi_Attivita", "Clienti_Tipologia", "Tipi_Documento"};
  const char *values[] = {"Telefonata", ""};
  for (const char *window : windows) {
    auto *w = open<ElencoValori>(window);
    for (const char *value : values) {
      SCOPED_TRACE(std::string(window) + " [" + value + "]");
      click("Nuovo");
      w->Valore->setText(value);
      w->Ordinamento->setText("abc");  // the value is checked first
      boxExpected();
      click("Salva");
      // The exact text and the empty value both get this box, ahead of the position check. After
      // it, the detail panel is hidden.
      expectBox(
          "la Descrizione è un Campo obbligatorio e non è possibile modificare il valore \"Telefonata\"",
          "Errore Compilazione");
      EXPECT_TRUE(w->Dettaglio->isHidden());
    }
  }
  // No refused value reached list 3 or list 5.
  EXPECT_EQ(count("LOOKUP_ITEM", "LOOKUP_ID IN (3,5)"), 0);
  EXPECT_EQ(count("LOOKUP_ITEM", "LOOKUP_ID=2 AND VALORE LIKE '%telefonata%'"), 1);  // the seeded one
}

TEST_F(ElenchiTest, OtherSpellingsAndBlanksPassTheSaveTest) {
  auto *w = open<ElencoValori>("Tipi_Attivita");
  // Lower-case "telefonata" is not the exact text, and a single blank is not empty at the save;
  // the blank is stored as an empty string.
  const struct { const char *typed, *stored; } cases[] = {{"telefonata", "telefonata"}, {" ", ""}};
  qint32 minuscola = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    click("Nuovo");
    w->Valore->setText(c.typed);
    click("Salva");
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_NE(w->currentId(), 0);
    const QVariant stored =
        db.scalar(QString("SELECT VALORE FROM LOOKUP_ITEM WHERE LOOKUP_ID=2 AND LOOKUP_ITEM_ID=%1")
                      .arg(w->currentId()));
    EXPECT_FALSE(stored.isNull());
    EXPECT_EQ(stored.toString(), c.stored);
    // Keeps the id of the first case, the lower-case item.
    if (!minuscola) minuscola = w->currentId();
  }
  // Once stored, the lower-case spelling is guarded as the phone call it names.
  clickRow(w, minuscola);
  // The Modifica button is off for it, and a direct EditRow call is refused with the box.
  EXPECT_FALSE(on("Modifica"));
  boxExpected();
  EXPECT_FALSE(w->EditRow());
  expectBox("Questo valore non si può modificare", "Dato Sensibile");
}

TEST_F(ElenchiTest, TheStoredTelefonataIsGuardedByEachWindowsRule) {
  // The seeded Telefonata of list 2; the same value is added to lists 5 and 3, so each window has
  // one.
  const qint32 telefonata =
      db.scalar("SELECT LOOKUP_ITEM_ID FROM LOOKUP_ITEM WHERE VALORE='Telefonata'").toInt();
  const qint32 documento = insert(
      "INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (5, 'Telefonata', -1, 1)");
  const qint32 tipologia = insert(
      "INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (3, 'Telefonata', -1, 1)");

  auto *attivita = open<ElencoValori>("Tipi_Attivita");
  clickRow(attivita, telefonata);
  EXPECT_EQ(attivita->Valore->text(), "Telefonata");
  // Tipi_Attivita refuses the edit outright: the button is off, EditRow returns false with the
  // box, and the field stays read-only.
  EXPECT_FALSE(on("Modifica"));
  boxExpected();
  EXPECT_FALSE(attivita->EditRow());
  expectBox("Questo valore non si può modificare", "Dato Sensibile");
  EXPECT_TRUE(attivita->Valore->isReadOnly());

  auto *documenti = open<ElencoValori>("Tipi_Documento");
  clickRow(documenti, documento);
  EXPECT_FALSE(on("Modifica"));
  EXPECT_TRUE(documenti->EditRow());  // opens, but saving it unchanged is refused
  boxExpected();
  // Saving it unchanged gets the same box as typing Telefonata into a new item.
  click("Salva");
  expectBox("la Descrizione è un Campo obbligatorio e non è possibile modificare il valore \"Telefonata\"",
            "Errore Compilazione");

  auto *tipologie = open<ElencoValori>("Clienti_Tipologia");
  clickRow(tipologie, tipologia);
  // Clienti_Tipologia does not guard the value, so Modifica is on.
  EXPECT_TRUE(on("Modifica"));
}

// The user double-clicks the protected row, answers the box, then clicks another row. The box
// is modal: the release that ends the double click goes to it, never to the list.
TEST_F(ElenchiTest, AClickAfterARefusedDoubleClickShowsTheClickedRow) {
  auto *w = open<ElencoValori>("Tipi_Attivita");
  QTableView *view = w->CList1->ListView();
  QWidget *vp = view->viewport();
  // Returns the centre of the row showing that text. Index() is one-based, hence the -1 for the
  // model row. Text that is not found fails the test and gives a null point.
  auto rowOf = [&](const QString &text) {
    for (const CListItem &item : w->CList1->Items())
      if (item.Text() == text) return view->visualRect(view->model()->index(item.Index() - 1, 0)).center();
    ADD_FAILURE() << text.toStdString();
    return QPoint();
  };
  // Sends the event straight to the viewport. A release holds no buttons, while a press and a
  // double click hold the left one.
  auto mouse = [&](QEvent::Type type, QPoint pos) {
    QMouseEvent e(type, pos, vp->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &e);
  };
  const QPoint telefonata = rowOf("Telefonata"), appuntamento = rowOf("Appuntamento");
  // Press, release, then double click, the order in which a double click arrives. Only the double
  // click raises the box.
  mouse(QEvent::MouseButtonPress, telefonata);
  mouse(QEvent::MouseButtonRelease, telefonata);
  boxExpected();
  mouse(QEvent::MouseButtonDblClick, telefonata);
  expectBox("Questo valore non si può modificare", "Dato Sensibile");
  // The single click before the double click had already selected the row.
  EXPECT_EQ(w->Valore->text(), "Telefonata");

  mouse(QEvent::MouseButtonPress, appuntamento);
  mouse(QEvent::MouseButtonRelease, appuntamento);
  // The next click selects the other row as usual, and Modifica being on shows that Appuntamento
  // is not guarded.
  EXPECT_EQ(w->Valore->text(), "Appuntamento");
  EXPECT_TRUE(on("Modifica"));
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ElenchiTest, APositionMustBeAWholeNumber) {
  auto *w = open<ElencoValori>("Tipi_Documento");
  click("Nuovo");
  w->Valore->setText("Fattura");
  // A comma decimal, text, an empty box and 40000 are each refused with the same box, and the
  // record stays in edit.
  const char *refused[] = {"2,5", "abc", "", "40000"};
  for (const char *position : refused) {
    SCOPED_TRACE(position);
    w->Ordinamento->setText(position);
    boxExpected();
    click("Salva");
    expectBox("Previsto numero intero", "Errore inputazione");
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_FALSE(w->Dettaglio->isHidden());
  }
  // None of the refused saves wrote to list 5.
  EXPECT_EQ(count("LOOKUP_ITEM", "LOOKUP_ID=5"), 0);

  // Leaving the box with no number empties it.
  w->Ordinamento->setText("x");
  boxExpected();
  moveFocus(w->Ordinamento, w->Valore);
  expectBox("Previsto numero intero", "Errore inputazione");
  EXPECT_TRUE(w->Ordinamento->text().isEmpty());
  // After the refusal, the focus stays in the box.
  EXPECT_EQ(QApplication::focusWidget(), w->Ordinamento);
}

}  // namespace
