/*
 * Tests the help control, a field that holds a record id, shows its description and can open the
 * shared picker window, HelpDialog, to choose another id. The fixture fills a test database with
 * clients and records every onChange(old, new) the field raises. It also resets the window
 * registry after each test. Pick() returns only once the picker is hidden, so each test queues its
 * actions on the open picker with a zero-delay timer before calling it. A guard timer ends any
 * pick left open. The tests cover key normalisation, description lookup, the panels for each
 * table, keyboard use, toolbar state and hand-off to a separately registered case picker.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTableView>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "boxes.h"
#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "controls/helpdialog.h"
#include "dal/dberror.h"
#include "testdb.h"
#include "ui/form.h"
#include "ui/msgbox.h"
#include "ui/toolbar.h"
#include "ui/windowregistry.h"

namespace {

// Stands in for the case picker: chooses the id it is told when shown.
class FakeCasePicker : public Ui::Form {
  Q_OBJECT
  Q_PROPERTY(qint32 Return_Id MEMBER Return_Id)
 public:
  // Readable by name through the Return_Id property declared above.
  qint32 Return_Id = 0;
  // The id written into Return_Id at the next show.
  qint32 answer = 0;
  int shown = 0;

 protected:
  // Each show queues, for the next pass of the event loop, writing answer into Return_Id and
  // hiding. The choice is therefore made while the window is already visible.
  void showEvent(QShowEvent *e) override {
    Ui::Form::showEvent(e);
    ++shown;
    QTimer::singleShot(0, this, [this] {
      Return_Id = answer;
      hide();
    });
  }
};

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the picker before each test; TearDown's registry reset keeps registrations from
    // leaking between tests.
    HelpDialog::registerWindow();
    // Client 15 is inactive and 14 is a contact, so the client list shows only 12, 13 and 16,
    // while a text search reaches every row.
    db.exec(
        "INSERT INTO CLIENTI (CLIENTI_ID, RAGIONE_SOCIALE, TIPO_ANAGRAFICA, STATO) VALUES "
        "(12, 'Rossi Srl', 'Cliente', -1), (13, 'Abete Spa', 'Cliente', -1), "
        "(14, 'Rosa Maria', 'Contatto', -1), (15, 'Rossini Sas', 'Cliente', 0), (16, 'Zeta', 'Cliente', -1)");
    // Records each change as (old id, new id).
    QObject::connect(&field, &help::onChange, [this](qint32 o, qint32 n) { changes << qMakePair(o, n); });
  }
  void TearDown() override { WindowRegistry::instance().reset(); }

  // Runs a pick; `during` acts on the picker window while the pick waits for it. A pick the
  // step leaves open is ended after a while, so a failing test cannot hang.
  void pick(std::function<void(HelpDialog *)> during) {
    QTimer step;
    step.setSingleShot(true);
    // The zero-delay timer can fire only once Pick has entered its wait, so `during` finds the
    // picker already open.
    QObject::connect(&step, &QTimer::timeout, [&] { during(HelpDialog::open()); });
    step.start(0);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      ADD_FAILURE() << "the pick was still open";
      // Hiding the picker ends the wait, so Pick returns and the test goes on to its own checks.
      HelpDialog::open()->hide();
    });
    guard.start(5000);
    field.Pick();
  }
  // The display text of each item, in list order.
  static QStringList texts(CList *l) {
    QStringList t;
    for (const CListItem &i : l->Items()) t << i.Text();
    return t;
  }

  TestDb db;
  RecordingBoxes boxes;
  Ui::Toolbar bar;
  help field;
  QList<QPair<qint32, qint32>> changes;
};

TEST_F(HelpTest, KeysAreTrimmedAndNormalised) {
  const std::pair<const char *, const char *> cases[] = {{"clienti ", "CLIENTI"},
                                                         {" Clienti", "CLIENTI"},
                                                         {"prestazioni orarie", "PRESTAZIONI_ORARIE"},
                                                         {"Codici_Iva", "CODICI_IVA"}};
  for (const auto &[written, key] : cases) {
    help h;
    // The written name is trimmed, upper-cased, and its spaces become underscores before the key
    // is looked up.
    h.setTabella(written);
    EXPECT_EQ(h.key(), key) << written;
    EXPECT_EQ(h.pickerQuery(), HelpKeys::pickerQuery(key)) << written;
    EXPECT_FALSE(h.pickerQuery().isEmpty()) << written;
  }
  help h;
  h.setTabella("clienti ");
  EXPECT_EQ(h.Tabella(), "CLIENTI");
  h.setTabella("FORNITORI");  // unknown: the previous query stays
  EXPECT_EQ(h.pickerQuery(), HelpKeys::pickerQuery("CLIENTI"));
  // A control that never had a known key has no query: SetValue fails to its caller.
  help none;
  none.setTabella("FORNITORI");
  EXPECT_THROW(none.SetValue(1), DAL::DbError);
}

TEST_F(HelpTest, SetValueShowsTheDescription) {
  EXPECT_EQ(field.Modo(), 0);
  EXPECT_TRUE(field.Bottone()->isEnabled());  // a search field that no binder locks can pick
  field.setTabella("clienti ");
  field.SetValue(12);
  EXPECT_EQ(field.laBEL()->text(), "Rossi Srl");
  EXPECT_EQ(field.GetValue(), 12);
  field.SetValue(15);  // no restriction: an inactive client still shows
  EXPECT_EQ(field.laBEL()->text(), "Rossini Sas");
  // An id with no row empties the description and GetValue gives 0, yet the change recorded
  // carries 999.
  field.SetValue(999);
  EXPECT_EQ(field.laBEL()->text(), "");
  EXPECT_EQ(field.GetValue(), 0);
  // The second argument holds back onChange: the recorded list stops at (15, 999) although the
  // value moved from 0 back to 12.
  field.SetValue(12, true);
  EXPECT_EQ(changes, (QList<QPair<qint32, qint32>>{{0, 12}, {12, 15}, {15, 999}}));

  field.setModo(1);  // the editable look empties the text and keeps the id
  EXPECT_EQ(field.laBEL()->text(), "");
  EXPECT_EQ(field.GetValue(), 12);
  EXPECT_TRUE(field.Bottone()->isEnabled());
  // In the read-only look the button is disabled.
  field.setModo(0);
  EXPECT_FALSE(field.Bottone()->isEnabled());

  help none;
  EXPECT_THROW(none.SetValue(1), DAL::DbError);  // no known key was ever written
}

TEST_F(HelpTest, ClientPickerListsActiveClientsByNameAndSearchesEveryRow) {
  field.setTabella("clienti ");
  field.setModo(1);
  pick([](HelpDialog *dlg) {
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Help");
    EXPECT_TRUE(dlg->srcClienti->isVisibleTo(dlg));
    EXPECT_FALSE(dlg->srcAttivita->isVisibleTo(dlg));
    EXPECT_FALSE(dlg->srcRapportini->isVisibleTo(dlg));
    EXPECT_EQ(texts(dlg->CList1), (QStringList{"Abete Spa", "Rossi Srl", "Zeta"}));
    dlg->Ragione_Soc->setText("ros");
    // Typing in the filter rebuilds the query with a LIKE on the name and no active-client
    // condition, so contacts and inactive clients match too.
    EXPECT_EQ(dlg->CList1->query(),
              "SELECT CLIENTI_ID AS ID,RAGIONE_SOCIALE FROM CLIENTI  WHERE (1=1)  AND RAGIONE_SOCIALE LIKE "
              "'%ros%'");
    QStringList found = texts(dlg->CList1);
    // The found names are sorted so the check does not depend on the order the query returns.
    found.sort();
    EXPECT_EQ(found, (QStringList{"Rosa Maria", "Rossi Srl", "Rossini Sas"}));
    dlg->CList1->setSelIndex(dlg->CList1->IndexOf(15));
    dlg->CList1->DoubleClick();  // calls the window's EditRow, which chooses and hides
  });
  EXPECT_EQ(field.GetValue(), 15);
  EXPECT_EQ(field.laBEL()->text(), "Rossini Sas");
  EXPECT_EQ(changes, (QList<QPair<qint32, qint32>>{{0, 15}}));
}

// Keys pressed and released on a control of the picker.
void keys(QWidget *target, std::initializer_list<int> pressed) {
  for (int k : pressed) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }
}

TEST_F(HelpTest, ThePickerIsWorkedFromTheKeyboard) {
  field.setTabella("CLIENTI");
  field.setModo(1);
  // The starting value 12 is set without raising a change.
  field.SetValue(12, true);
  // The cases share the field, so each one starts from the value the previous case left: 13 after
  // the first, 16 after the second.
  const struct {
    const char *name;
    std::function<void(HelpDialog *)> keys;
    qint32 value;  // the field's value after the pick
  } cases[] = {
      {"filter, Down, Enter",
       [](HelpDialog *dlg) {
         dlg->Ragione_Soc->setFocus();
         dlg->Ragione_Soc->setText("abe");
         keys(dlg->Ragione_Soc, {Qt::Key_Down});
         EXPECT_EQ(dlg->focusWidget(), dlg->CList1->ListView());
         keys(dlg->CList1->ListView(), {Qt::Key_Return});
       },
       13},
      {"Enter in the filter: the row the list stands on",
       [](HelpDialog *dlg) {
         dlg->Ragione_Soc->setText("zet");
         // Only Zeta matches "zet", so index 1 is that single row.
         ASSERT_EQ(dlg->CList1->SelIndex(), 1);
         keys(dlg->Ragione_Soc, {Qt::Key_Enter});
       },
       16},
      {"Esc in the filter", [](HelpDialog *dlg) {
         dlg->Ragione_Soc->setText("ros");
         keys(dlg->Ragione_Soc, {Qt::Key_Escape});
       }, 16},
      {"Esc in the list", [](HelpDialog *dlg) {
         keys(dlg->Ragione_Soc, {Qt::Key_Down});
         keys(dlg->CList1->ListView(), {Qt::Key_Escape});
       }, 16},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    pick([&](HelpDialog *dlg) {
      c.keys(dlg);
    });
    // Every case, Esc included, ends with the picker hidden.
    EXPECT_FALSE(HelpDialog::open()->isVisible());
    EXPECT_EQ(field.GetValue(), c.value);
  }
  // Esc leaves the field as it was: no change was raised for it.
  EXPECT_EQ(changes, (QList<QPair<qint32, qint32>>{{12, 13}, {13, 16}}));
}

TEST_F(HelpTest, ButtonComesBackOnlyInEditModeAfterTheFieldWasHidden) {
  QWidget window;
  auto *f = new help(&window);
  window.show();
  window.hide();  // the window's own hiding changes nothing
  window.show();
  EXPECT_TRUE(f->Bottone()->isVisible());
  f->setModo(0);
  // Hiding and showing the field itself in mode 0 shows the description and hides the button;
  // after setModo(1) the same steps bring the button back.
  f->hide();
  f->show();
  EXPECT_TRUE(f->laBEL()->isVisible());
  EXPECT_FALSE(f->Bottone()->isVisible());
  f->setModo(1);
  f->hide();
  f->show();
  EXPECT_TRUE(f->Bottone()->isVisible());
}

TEST_F(HelpTest, ChiudiEmptiesTheField) {
  field.setTabella("CLIENTI");
  field.setModo(1);
  field.SetValue(12, true);
  // OKButton is the Chiudi button: it clears the value to 0 and raises (12, 0).
  pick([](HelpDialog *dlg) { dlg->OKButton->click(); });
  EXPECT_EQ(field.GetValue(), 0);
  EXPECT_EQ(field.laBEL()->text(), "");
  EXPECT_EQ(changes, (QList<QPair<qint32, qint32>>{{12, 0}}));
}

// The toolbar's record buttons belong to the frame's window: a search window whose field is
// picked has no record to save, whatever the picker's list was clicked with.
TEST_F(HelpTest, APickLeavesTheRecordButtonsAsTheyWere) {
  field.setTabella("CLIENTI");
  field.setModo(1);
  const QStringList record = {"Nuovo", "Modifica", "Salva", "Annulla", "Cerca"};
  const struct {
    const char *name;
    std::function<void(HelpDialog *)> during;
  } cases[] = {
      {"click, double click",
       [](HelpDialog *dlg) {
         dlg->CList1->setSelIndex(dlg->CList1->IndexOf(13));
         dlg->CList1->Click();
         dlg->CList1->DoubleClick();
       }},
      {"click, Enter",
       [](HelpDialog *dlg) {
         dlg->CList1->setSelIndex(dlg->CList1->IndexOf(16));
         dlg->CList1->Click();
         keys(dlg->CList1->ListView(), {Qt::Key_Return});
       }},
      {"click, Chiudi",
       [](HelpDialog *dlg) {
         dlg->CList1->setSelIndex(dlg->CList1->IndexOf(12));
         dlg->CList1->Click();
         dlg->OKButton->click();
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Every record button is switched on before each pick, so that each case checks the state the
    // pick leaves behind.
    SetToolbarButtons(true, true, true, true, true);
    pick(c.during);
    for (const QString &key : record) EXPECT_FALSE(bar.isOn(key)) << key.toStdString();
  }
  // The value goes 0 to 13 by double click, 13 to 16 by Enter, and 16 to 0 by Chiudi.
  EXPECT_EQ(changes, (QList<QPair<qint32, qint32>>{{0, 13}, {13, 16}, {16, 0}}));
}

TEST_F(HelpTest, PlaceholderRowChoosesNothing) {
  field.setTabella("CATEGORIE");
  field.setModo(1);
  pick([](HelpDialog *dlg) {
    // No CATEGORIE rows are inserted, so the list holds only this placeholder; double clicking it
    // still raises (0, 0).
    EXPECT_EQ(dlg->CList1->ListItem(1).Text(), "Nessun Record Trovato");
    dlg->CList1->DoubleClick();
  });
  EXPECT_EQ(changes, (QList<QPair<qint32, qint32>>{{0, 0}}));
}

TEST_F(HelpTest, PickEndedFromElsewhereKeepsTheValue) {
  field.setTabella("CLIENTI");
  field.setModo(1);
  pick([](HelpDialog *dlg) {
    dlg->CList1->setSelIndex(dlg->CList1->IndexOf(13));
    dlg->EditRow();
  });
  ASSERT_EQ(field.GetValue(), 13);
  changes.clear();
  // The next pick starts from no choice; another part of the program hides the picker.
  pick([](HelpDialog *dlg) {
    // Each pick starts with Return_Id at 0, even after an earlier choice.
    EXPECT_EQ(dlg->Return_Id, 0);
    // Hidden without a choice: the field keeps 13 and raises nothing.
    dlg->hide();
  });
  EXPECT_EQ(field.GetValue(), 13);
  EXPECT_EQ(field.laBEL()->text(), "Abete Spa");
  EXPECT_TRUE(changes.isEmpty());
}

TEST_F(HelpTest, ServiceItemAndEmployeePickers) {
  // Item 3 is disabled and employee 2 inactive, so each list holds only the enabled or active
  // rows.
  db.exec(
      "INSERT INTO RAPPORTINI_VOCI (RAPPORTINI_VOCI_ID, DESCRIZIONE, ABILITATO) VALUES "
      "(1, 'Paghe', -1), (2, 'Bilancio', -1), (3, 'Vecchia', 0)");
  db.exec("INSERT INTO EMPLOYEE (EMPLOYEE_ID, COGNOME, STATO) VALUES (1, 'Verdi', -1), (2, 'Neri', 0)");
  field.setTabella("prestazioni orarie");
  field.setModo(1);
  pick([](HelpDialog *dlg) {
    EXPECT_TRUE(dlg->srcRapportini->isVisibleTo(dlg));
    // The PRESTAZIONI_ORARIE key picks from RAPPORTINI_VOCI.
    EXPECT_EQ(dlg->Tabella, "RAPPORTINI_VOCI");
    EXPECT_EQ(texts(dlg->CList1), (QStringList{"Bilancio", "Paghe"}));
    dlg->Descrizione_Voce->setText("pag");
    EXPECT_EQ(texts(dlg->CList1), QStringList{"Paghe"});
    dlg->Descrizione_Voce->clear();  // the enabled items again, unordered
    EXPECT_TRUE(dlg->CList1->query().endsWith(" WHERE (1=1)  AND ABILITATO"));
    EXPECT_EQ(dlg->CList1->count(), 2);
    dlg->OKButton->click();
  });
  help employee;
  employee.setTabella("EMPLOYEE");
  employee.setModo(1);
  // The timer is queued here directly because the pick helper works only on the fixture's field.
  QTimer::singleShot(0, [] {
    HelpDialog *dlg = HelpDialog::open();
    for (QGroupBox *panel : {dlg->srcAttivita, dlg->srcClienti, dlg->srcRapportini})
      EXPECT_FALSE(panel->isVisibleTo(dlg));
    EXPECT_EQ(texts(dlg->CList1), QStringList{"Verdi"});
    dlg->EditRow();
  });
  employee.Pick();
  EXPECT_EQ(employee.GetValue(), 1);
}

// Service items and deadline types share the description panel, each under its own caption.
TEST_F(HelpTest, TheDescriptionPanelIsCaptionedForItsTable) {
  db.exec("INSERT INTO TIPI_SCADENZE (TIPI_SCADENZE_ID, DESCRIZIONE) VALUES (1, 'IVA'), (2, 'F24')");
  // PRESTAZIONI_ORARIE shows the same caption as RAPPORTINI_VOCI.
  const std::pair<const char *, const char *> cases[] = {{"RAPPORTINI_VOCI", "Ricerca Voce di Rapportino"},
                                                         {"TIPI_SCADENZE", "Ricerca Tipo Scadenza"},
                                                         {"PRESTAZIONI_ORARIE", "Ricerca Voce di Rapportino"}};
  for (const auto &[key, caption] : cases) {
    SCOPED_TRACE(key);
    field.setTabella(key);
    field.setModo(1);
    pick([caption = caption](HelpDialog *dlg) {
      EXPECT_TRUE(dlg->srcRapportini->isVisibleTo(dlg));
      EXPECT_EQ(dlg->srcRapportini->title(), caption);
      dlg->OKButton->click();
    });
  }
}

TEST_F(HelpTest, ActivityPickerSearchesByTitleDateAndEmployee) {
  db.exec("INSERT INTO EMPLOYEE (EMPLOYEE_ID, COGNOME, STATO) VALUES (1, 'Verdi', -1), (2, 'Neri', -1)");
  db.exec(
      "INSERT INTO ACTIVITY (ACTIVITY_ID, TITOLO, DATA_PIANIFICATA, EMPLOYEE_ID, CLIENTI_ID) VALUES "
      "(1, 'Bilancio', '2024-01-10', 1, 12), (2, 'Bilancio', '2024-03-10', 2, 12), (3, 'Paghe', "
      "'2024-03-10', 1, 13)");
  field.setTabella("ACTIVITY");
  field.setModo(1);
  for (int round = 0; round < 2; ++round) {  // the employee box is not filled twice
    pick([](HelpDialog *dlg) {
      EXPECT_TRUE(dlg->srcAttivita->isVisibleTo(dlg));
      // Both employees are active, so the box holds two; filling it a second time would show four
      // in the second round.
      EXPECT_EQ(dlg->Dipendente->count(), 2);
      EXPECT_EQ(dlg->CList1->count(), 3);
      dlg->Titolo->setText("bil");
      // Title "bil" keeps activities 1 and 2, the start date of 1 Feb 2024 drops 1 (10 Jan), and
      // employee Neri keeps only 2.
      dlg->Data_Ini->setValue(QDate(2024, 2, 1));
      dlg->Dipendente->setCurrentIndex(dlg->Dipendente->findText("Neri"));
      dlg->Search->click();
      EXPECT_EQ(dlg->CList1->count(), 1);
      EXPECT_EQ(dlg->CList1->RecordID(), 2);
      dlg->EditRow();
    });
  }
  EXPECT_EQ(field.GetValue(), 2);
  // The description shown for an activity is its title.
  EXPECT_EQ(field.laBEL()->text(), "Bilancio");
}

TEST_F(HelpTest, CasesUseTheCasePickerWhenTheProgramHasIt) {
  db.exec("INSERT INTO PRATICHE (PRATICHE_ID, NOME) VALUES (7, 'Successione Bianchi')");
  field.setTabella("Pratiche");
  field.setModo(1);
  field.Pick();  // no case picker yet: nothing happens
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_FALSE(HelpDialog::open()->isVisible());

  FakeCasePicker *picker = nullptr;
  // The factory stores the window it makes, so the test can set the answer once the case picker is
  // opened.
  WindowRegistry::instance().registerWindow(
      "PraticheSelezione", [&picker] { return picker = new FakeCasePicker; }, WindowRegistry::Kind::TopLevel);
  WindowRegistry::instance().open("PraticheSelezione");
  ASSERT_TRUE(picker);
  picker->answer = 7;
  picker->Return_Id = 99;  // left from an earlier pick
  field.Pick();
  EXPECT_EQ(picker->shown, 1);
  // The field takes 7, which the picker wrote over the stale 99 when shown, and looks up its name.
  EXPECT_EQ(field.GetValue(), 7);
  EXPECT_EQ(field.laBEL()->text(), "Successione Bianchi");
}

}  // namespace

#include "help_test.moc"
