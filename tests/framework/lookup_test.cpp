/*
 * Tests the Lookup control, a combo box filled from the enabled LOOKUP_ITEM rows of a named list.
 * Each test starts from a test database where two values of list 1 are switched off. It then
 * checks how setElenco, SetValue, setCanAdd and setModo change the entries, the value and the
 * onChange count. The tests show that SetValue moves a known value to the top of the list, while
 * an unknown value brings back the stored order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls/looks.h"
#include "controls/lookup.h"
#include "dal/dberror.h"
#include "testdb.h"

namespace {

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With 'Eseguita' and 'Annullata' switched off, "Activity_Stato" is expected to load only the
    // three values the tests list.
    db.exec("UPDATE LOOKUP_ITEM SET STATO=0 WHERE LOOKUP_ID=1 AND VALORE IN ('Eseguita','Annullata')");
    // Counts every onChange, so a test can tell whether a SetValue really changed the text.
    QObject::connect(&stato, &Lookup::onChange, [this] { ++changes; });
  }
  // Returns the combo's item texts in display order, so the tests can compare the whole order at
  // once.
  QStringList entries() const {
    QStringList e;
    for (int i = 0; i < stato.Combo()->count(); ++i) e << stato.Combo()->itemText(i);
    return e;
  }
  TestDb db;
  Lookup stato;
  int changes = 0;
};

TEST_F(LookupTest, LoadsTheEnabledValuesInTheirOrder) {
  stato.setElenco("Activity_Stato");
  EXPECT_EQ(stato.Elenco(), "Activity_Stato");
  EXPECT_EQ(entries(), (QStringList{"Pianificata", "In Corso", "Sospesa"}));
  EXPECT_EQ(stato.GetValue(), "Pianificata");
  EXPECT_EQ(changes, 1);  // the first value set while loading

  stato.SetValue("Sospesa");
  // The chosen value moves to the top, and the other values keep their stored order behind it.
  EXPECT_EQ(entries(), (QStringList{"Sospesa", "Pianificata", "In Corso"}));
  EXPECT_EQ(stato.GetValue(), "Sospesa");
  EXPECT_EQ(changes, 2);
  stato.SetValue(" sospesa ");  // trimmed, and compared without regard to case
  EXPECT_EQ(entries().first(), "Sospesa");
  EXPECT_EQ(changes, 2);  // the text did not change

  // An empty, disabled or unknown value brings back the stored order with its first value,
  // "Pianificata".
  for (const char *v : {"", "Eseguita", "Mai vista"}) {
    stato.SetValue(v);
    EXPECT_EQ(entries(), (QStringList{"Pianificata", "In Corso", "Sospesa"})) << v;
    EXPECT_EQ(stato.GetValue(), "Pianificata") << v;
  }
}

TEST_F(LookupTest, ListNameIgnoresLetterCaseAndValuesMayHoldQuotes) {
  // Clears list 6 so that exactly the two rows inserted below are its enabled values, which the
  // count of 2 checks.
  db.exec("DELETE FROM LOOKUP_ITEM WHERE LOOKUP_ID=6");  // the seeded document states
  db.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (6, 'Da rivedere', -1, 1)");
  db.exec("INSERT INTO LOOKUP_ITEM (LOOKUP_ID, VALORE, STATO, ORDINAMENTO) VALUES (6, 'L''ultimo', -1, 2)");
  stato.setElenco("encyclopedia_STATO");
  stato.SetValue("L'ultimo");
  EXPECT_EQ(stato.GetValue(), "L'ultimo");
  EXPECT_EQ(stato.Combo()->count(), 2);
}

TEST_F(LookupTest, CanAddOffersAltroUntilTheFirstSetValue) {
  stato.setCanAdd(true);
  // setCanAdd comes before setElenco, so the load appends "Altro..." after the three values, at
  // index 3.
  stato.setElenco("Activity_Stato");
  EXPECT_EQ(entries().last(), "Altro...");
  stato.Combo()->setCurrentIndex(3);
  EXPECT_EQ(stato.GetValue(), "Altro...");
  stato.SetValue("In Corso");
  EXPECT_FALSE(entries().contains("Altro..."));
}

TEST_F(LookupTest, TypedTextIsTheValue) {
  stato.setElenco("Activity_Stato");
  // Mode 1 makes the combo editable, so free text counts as the value. Going back to mode 0 keeps
  // the text that was typed.
  stato.setModo(1);
  stato.Combo()->setEditText("Da decidere");
  EXPECT_EQ(stato.GetValue(), "Da decidere");
  stato.setModo(0);
  EXPECT_EQ(stato.GetValue(), "Da decidere");
}

TEST_F(LookupTest, ModoTogglesLockAndLook) {
  stato.setElenco("Activity_Stato");
  stato.setModo(0);
  EXPECT_TRUE(stato.Combo()->isLocked());
  EXPECT_TRUE(stato.Combo()->lineEdit()->isReadOnly());
  EXPECT_FALSE(Looks::hasEditableLook(stato.Combo()));
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(stato.Combo(), &down);
  // Mode 0 locks the combo, so Key_Down leaves the first value in place. In mode 1 the same key
  // moves to the second value.
  EXPECT_EQ(stato.GetValue(), "Pianificata");  // locked: no picking by keyboard
  stato.setModo(1);
  EXPECT_FALSE(stato.Combo()->isLocked());
  EXPECT_TRUE(Looks::hasEditableLook(stato.Combo()));
  QApplication::sendEvent(stato.Combo(), &down);
  EXPECT_EQ(stato.GetValue(), "In Corso");
}

TEST_F(LookupTest, WithoutAListThereIsNoValue) {
  EXPECT_EQ(stato.GetValue(), "");
  EXPECT_THROW(stato.SetValue("x"), std::logic_error);
  Lookup broken;
  // The test expects a DAL::DbError for a list name that holds a quote.
  EXPECT_THROW(broken.setElenco("Nome'Errato"), DAL::DbError);
}

TEST_F(LookupTest, AListWithoutEnabledValuesLeavesTheControlEmpty) {
  db.exec("UPDATE LOOKUP_ITEM SET STATO=0 WHERE LOOKUP_ID=1");
  stato.setElenco("Activity_Stato");
  EXPECT_EQ(stato.Combo()->count(), 0);
  for (int modo : {1, 0}) {
    SCOPED_TRACE(modo);
    stato.setModo(modo);
    for (const char *v : {"", "Pianificata", "Mai vista"}) {
      SCOPED_TRACE(v);
      // In both modes SetValue on an empty list must not throw, and it leaves no text behind.
      EXPECT_NO_THROW(stato.SetValue(v));
      EXPECT_EQ(stato.Combo()->count(), 0);
      EXPECT_EQ(stato.Combo()->currentText(), "");
      EXPECT_EQ(stato.GetValue(), "");
    }
  }
  // A text typed into the empty list is no value of it.
  stato.setModo(1);
  stato.Combo()->setEditText("Da decidere");
  EXPECT_EQ(stato.GetValue(), "");
  stato.SetValue("Da decidere");
  EXPECT_EQ(stato.Combo()->currentText(), "");
}

}  // namespace
