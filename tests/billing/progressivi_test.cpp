/*
 * Tests for the window that keeps the yearly invoice and draft counters, each driven as a user
 * would: open it from its menu, click toolbar keys, type into the detail and read the results back
 * from the list, the toolbar and the counter tables. Unless a test clicks the second option, it
 * works on the invoice counters. Saves are checked for refusing a duplicate year, a value that is
 * not a whole number, and a row another desk changed or deleted. One test also checks that an
 * edited counter sets the number the billing wizard proposes next.
 */
#include <QAction>
#include <QLineEdit>
#include <QRadioButton>

#include "billing/progressivi.h"
#include "billing/wizardparcellazione.h"
#include "billing_fixture.h"
#include "controls/clist.h"
#include "controls/lookup.h"
#include "dal/dal.h"

namespace {

class ProgressiviTest : public BillingTest {
 protected:
  // The window exists only once its menu entry has run, so it is looked up by its registry name
  // afterwards; a missing or disabled entry fails the test and yields null.
  Gestione_Progressivi *apri() {
    QAction *entry = main->menuItem("mnProgBozzeFatture");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    return qobject_cast<Gestione_Progressivi *>(WindowRegistry::instance().existing("Gestione_Progressivi"));
  }
  void click(const QString &key) { main->Toolbar1_ButtonClick(key); }
  // "Nuovo", "Modifica", "Salva", "Annulla" as 1 (on) and 0 (off).
  QString recordButtons() const {
    QString s;
    for (const char *k : {"Nuovo", "Modifica", "Salva", "Annulla"})
      s += main->Toolbar1()->isOn(QString::fromLatin1(k)) ? "1" : "0";
    return s;
  }
  // Rows with Id 0 are skipped, so a list with no counters gives an empty result rather than a
  // blank entry; each kept row reads as year=number, e.g. "2024=12".
  static QStringList righe(CList *list) {
    QStringList out;
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) out << item.Tag() + "=" + item.SubItems(1);
    return out;
  }
  // Counters as "year=number", by year.
  QStringList contatori(const QString &tabella) {
    QStringList out;
    DAL::Recordset rs = DAL::OpenRecordset("SELECT ANNO,PROGRESSIVO FROM " + tabella + " ORDER BY ANNO");
    for (; !rs.Eof(); rs.MoveNext())
      out << rs.Fields(0).toString() + "=" + (rs.Fields(1).isNull() ? "NULL" : rs.Fields(1).toString());
    return out;
  }
  // The order matters: Nuovo clears and unlocks the detail before the fields are typed, and Salva
  // then runs the window's own checks, whose refusals land in the recorded message boxes.
  void nuovo(Gestione_Progressivi *w, const QString &anno, const QString &progressivo) {
    click("Nuovo");
    w->Anno->setText(anno);
    w->Progressivo->setText(progressivo);
    click("Salva");
  }
};

}  // namespace

TEST_F(ProgressiviTest, OpensOnTheInvoiceCountersAndTheOptionSwitchesToDrafts) {
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2024,12)");
  db.exec("INSERT INTO NUMERI_BOZZE VALUES (2023,40),(2024,3)");
  Gestione_Progressivi *w = apri();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Gestione Progressivi Bozze/Fatture");
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->flTipo[0]->isChecked());
  EXPECT_EQ(w->flTipo[0]->text(), "Fatture");
  EXPECT_EQ(righe(w->CList1), QStringList{"2024=12"});
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(recordButtons(), "1000");

  // List rows are keyed by year, so selecting record 2024 selects that year's counter.
  w->CList1->setRecordID(2024);  // a click shows the row, locked
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_EQ(w->Progressivo->text(), "12");
  EXPECT_TRUE(w->Progressivo->isReadOnly());

  w->flTipo[1]->click();
  EXPECT_EQ(righe(w->CList1), QStringList({"2023=40", "2024=3"}));
  EXPECT_TRUE(w->Dettaglio->isHidden());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ProgressiviTest, ANewYearIsAddedOnceWhateverTheDigitsTyped) {
  Gestione_Progressivi *w = apri();
  w->flTipo[1]->click();
  nuovo(w, "2007", "0");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_FALSE(Main::ErrOnSave);
  EXPECT_EQ(contatori("NUMERI_BOZZE"), QStringList{"2007=0"});
  EXPECT_EQ(righe(w->CList1), QStringList{"2007=0"});
  EXPECT_EQ(w->Anno->text(), "2007");  // shown again, locked
  EXPECT_TRUE(w->Anno->isReadOnly());
  EXPECT_EQ(recordButtons(), "1100");
  EXPECT_EQ(count("NUMERI_FATTURE"), 0);

  boxExpected();
  // The year is read as a number, so "07" becomes 2007; that year already has a counter, and the
  // save is refused with the fields left as typed.
  nuovo(w, "07", "5");
  expectBox("Esiste già un progressivo per l'anno fornito,impossibile duplicare",
            "Tentata duplicazione progressivo");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Anno->text(), "07");  // as typed, still editable
  EXPECT_EQ(w->Progressivo->text(), "5");
  EXPECT_FALSE(w->Anno->isReadOnly());
  EXPECT_EQ(contatori("NUMERI_BOZZE"), QStringList{"2007=0"});

  // Put right, the same entry is saved as a new year: "08" is 2008.
  w->Anno->setText("08");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(contatori("NUMERI_BOZZE"), QStringList({"2007=0", "2008=5"}));
  EXPECT_FALSE(w->CheckField("NUMERI_BOZZE"));  // 2008 is shown, and has its counter
}

TEST_F(ProgressiviTest, AYearOrANumberThatIsNoneIsRefusedBeforeAnyWrite) {
  // Each case must be refused naming only the field given; "2,5" fails because the number must be
  // whole, and the SQL-like texts fail as non-numbers before any query runs.
  const struct {
    const char *anno, *progressivo, *campo;
  } cases[] = {
      {"", "0", "Anno"},
      {"due", "0", "Anno"},
      {"2024 OR 1=1", "0", "Anno"},
      {"2024", "abc", "Progressivo"},
      {"2024", "1; DELETE FROM NUMERI_FATTURE", "Progressivo"},
      {"2024", "2,5", "Progressivo"},
  };
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2023,9)");
  Gestione_Progressivi *w = apri();
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.anno) + " / " + c.progressivo);
    boxExpected();
    nuovo(w, QString::fromUtf8(c.anno), QString::fromUtf8(c.progressivo));
    expectBox(QString("Il valore del campo \"%1\" non è valido").arg(c.campo), "Dato non valido");
    EXPECT_TRUE(Main::ErrOnSave);
    EXPECT_EQ(recordButtons(), "0011");
    EXPECT_EQ(w->Progressivo->text(), QString::fromUtf8(c.progressivo));
    EXPECT_FALSE(w->Progressivo->isReadOnly());
    // Annulla returns the window to browsing so the next case's Nuovo starts from the same state.
    click("Annulla");
  }
  EXPECT_EQ(contatori("NUMERI_FATTURE"), QStringList{"2023=9"});
}

TEST_F(ProgressiviTest, AnEditedCounterIsWhatTheWizardProposesNext) {
  // The year comes from the fixed clock (2024), because the wizard numbers by the current year.
  const int anno = oggi().year();
  db.exec(QString("INSERT INTO NUMERI_FATTURE VALUES (%1,12),(2007,4)").arg(anno));
  Gestione_Progressivi *w = apri();
  w->CList1->setRecordID(anno);
  click("Modifica");
  EXPECT_EQ(w->Progressivo->text(), "12");
  EXPECT_EQ(recordButtons(), "0011");
  w->Progressivo->setText("11");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(progressivo("NUMERI_FATTURE").toInt(), 11);
  EXPECT_EQ(recordButtons(), "1100");

  QAction *entry = main->menuItem("mnParcellazione");
  ASSERT_TRUE(entry);
  entry->trigger();
  auto *wizard =
      qobject_cast<Wizard_Parcellazione *>(WindowRegistry::instance().existing("Wizard_Parcellazione"));
  ASSERT_TRUE(wizard);
  wizard->Tipo->SetValue("Fattura");
  // With the counter lowered to 11, the wizard proposes 12, one past the stored value, so the edit
  // is exactly what decides the next number.
  EXPECT_EQ(wizard->Numero_Documento->text(), "12");
}

TEST_F(ProgressiviTest, AnEditedCounterMovesOnlyToAYearWithoutOne) {
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2006,30),(2007,4)");
  Gestione_Progressivi *w = apri();
  w->CList1->setRecordID(2007);
  click("Modifica");
  boxExpected();
  // "06" means 2006, which already holds 30, so moving the 2007 counter onto it is refused and
  // both rows stay untouched.
  w->Anno->setText("06");
  w->Progressivo->setText("5");
  click("Salva");
  expectBox("Esiste già un progressivo per l'anno fornito,impossibile duplicare",
            "Tentata duplicazione progressivo");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Anno->text(), "06");
  EXPECT_EQ(w->Progressivo->text(), "5");
  EXPECT_EQ(contatori("NUMERI_FATTURE"), QStringList({"2006=30", "2007=4"}));

  // Put right: the counter moves to the new year, with the number typed.
  w->Anno->setText("2009");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(contatori("NUMERI_FATTURE"), QStringList({"2006=30", "2009=5"}));
  EXPECT_EQ(righe(w->CList1), QStringList({"2006=30", "2009=5"}));

  // The year kept, the number changed.
  w->CList1->setRecordID(2009);
  click("Modifica");
  w->Progressivo->setText("7");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(contatori("NUMERI_FATTURE"), QStringList({"2006=30", "2009=7"}));
}

// Another desk's wizard moves the counter on while it is being edited here: nothing is written,
// the field is named and the number typed stays.
TEST_F(ProgressiviTest, ACounterChangedMeanwhileIsNeverOverwrittenUnseen) {
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2024,12)");
  Gestione_Progressivi *w = apri();
  ASSERT_TRUE(w);
  w->CList1->setRecordID(2024);
  click("Modifica");
  w->Progressivo->setText("11");
  // The other desk moves the counter to 13 after this desk loaded 12; answering No keeps the typed
  // 11 on screen and writes nothing.
  ASSERT_FALSE(db.anotherDesk().exec("UPDATE NUMERI_FATTURE SET PROGRESSIVO=13 WHERE ANNO=2024"));
  boxes.answer(Ui::Answer::No);
  click("Salva");
  expectRecordChangedBox("Progressivo");
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_EQ(recordButtons(), "0011");
  EXPECT_EQ(w->Progressivo->text(), "11");
  EXPECT_EQ(contatori("NUMERI_FATTURE"), QStringList{"2024=13"});
}

// The counter is deleted at another desk while it is being edited here.
TEST_F(ProgressiviTest, ACounterDeletedMeanwhileIsNotReportedSaved) {
  db.exec("INSERT INTO NUMERI_FATTURE VALUES (2024,12)");
  Gestione_Progressivi *w = apri();
  ASSERT_TRUE(w);
  w->CList1->setRecordID(2024);
  click("Modifica");
  w->Progressivo->setText("20");
  // The helper deletes the row through the given statement and checks the refusal; wrapping it
  // stops the test if that helper hits a fatal failure.
  ASSERT_NO_FATAL_FAILURE(expectSaveRefusedAsDeleted(w->Dettaglio, "DELETE FROM NUMERI_FATTURE WHERE ANNO=2024"));
  EXPECT_EQ(w->Progressivo->text(), "20");
  EXPECT_TRUE(contatori("NUMERI_FATTURE").isEmpty());
}
