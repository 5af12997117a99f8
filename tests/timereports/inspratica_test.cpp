/*
 * Tests insPratica, the dialog that adds or edits a case for the cases window (Pratiche), and
 * PraticheSelezione, the picker a help field opens to choose a case. Dialog tests open the cases
 * window with apri(), reach the dialog through the toolbar or a double click on the tree, then
 * check the PRATICHE rows, the boxes and what the opener's tree and labels show. Picker tests
 * queue an action on a zero-delay timer before calling the field's Pick, so the action runs on the
 * shown picker and the field's value is read once Pick returns.
 */
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/lookup.h"
#include "pratiche_fixture.h"
#include "timereports/inspratica.h"
#include "timereports/praticheselezione.h"

namespace {

class InsPraticaTest : public PraticheTest {
 protected:
  void SetUp() override {
    PraticheTest::SetUp();
    // Each test gets a client to link cases to; its id replaces the default 0.
    rossi = cliente("Rossi Srl");
  }
  // The dialog is looked up, not opened: it exists only once the cases window has opened it.
  insPratica *dialogo() {
    return qobject_cast<insPratica *>(WindowRegistry::instance().existing("insPratica"));
  }
  QVariant colonna(const QString &col, qint32 id) {
    // Reads one column of one case straight from the table, bypassing the windows.
    return db.scalar(QString("SELECT %1 FROM PRATICHE WHERE PRATICHE_ID=%2").arg(col).arg(id));
  }
  qint32 rossi = 0;
};

TEST_F(InsPraticaTest, ANewCaseFromTheToolbarNeedsItsNameAndRefreshesTheCases) {
  auto *w = apri();
  click("Nuovo");
  insPratica *d = dialogo();
  ASSERT_TRUE(d && d->isVisible());
  EXPECT_EQ(d->windowTitle(), "Inserimento Pratica");
  // The dialog is the registry's active child, the window the toolbar buttons act on.
  EXPECT_EQ(WindowRegistry::instance().activeChild(), d);
  EXPECT_TRUE(on("Salva") && on("Annulla"));
  EXPECT_EQ(d->Data_Apertura->date(), kOggi);
  EXPECT_EQ(d->Data_Scadenza->date(), kOggi);

  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  // Without a name nothing is written and the dialog stays up with Salva still on.
  expectBox("Il campo nome è obbligatorio", "Campo Obbligatorio");
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(on("Salva"));
  EXPECT_EQ(count("PRATICHE"), 0);

  d->Nome->setText("Successione O'Neil");
  d->Clienti_Id->SetValue(rossi);
  // Italian format, dot for thousands and comma for decimals: 1.250,50 is expected to be stored as
  // 1250.5.
  d->Valore_Preventivato->setText("1.250,50");
  d->Stato->SetValue("In Corso");
  click("Salva");
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(count("PRATICHE"), 1);
  const qint32 id = db.scalar("SELECT PRATICHE_ID FROM PRATICHE").toInt();
  EXPECT_EQ(colonna("NOME", id).toString(), "Successione O'Neil");
  EXPECT_EQ(colonna("CLIENTI_ID", id).toInt(), rossi);
  EXPECT_EQ(colonna("DATA_APERTURA", id).toDate(), kOggi);
  EXPECT_DOUBLE_EQ(colonna("VALORE_PREVENTIVATO", id).toDouble(), 1250.5);
  EXPECT_EQ(colonna("STATO", id).toString(), "In Corso");
  // The dialog sets no responsible person for a new case.
  EXPECT_TRUE(colonna("RESPONSABILE", id).isNull());
  EXPECT_FALSE(d->isVisible());

  // The new case is in the opener's tree at once, with no filter touched: it is not saved twice.
  EXPECT_EQ(nodi(w), QStringList{QString("%1:Successione O'Neil(Rossi Srl)").arg(id)});
}

TEST_F(InsPraticaTest, EditingACaseUpdatesOnlyThatCaseAndANewOneKeepsTheLastFields) {
  // Case 12 has no due date (an empty QDate, stored as NULL) and a value of 900, which a later
  // Nuovo carries over.
  pratica(12, "Bilancio", rossi, {2026, 2, 1}, {}, "In Corso", 900);
  pratica(13, "Interno", 0, {2026, 3, 1}, {2026, 9, 30}, "In Corso");
  auto *w = apri();
  seleziona(w, 12);
  // With the tree focused, Modifica opens the dialog on the tree's selected case.
  w->trPratiche->setFocus();
  click("Modifica");
  insPratica *d = dialogo();
  ASSERT_TRUE(d && d->isVisible());
  EXPECT_EQ(d->Pratiche_Id.toInt(), 12);
  EXPECT_EQ(d->Nome->text(), "Bilancio");
  EXPECT_EQ(d->Clienti_Id->GetValue(), rossi);
  // A NULL due date shows as an unticked date picker, and saving keeps it NULL.
  EXPECT_FALSE(d->Data_Scadenza->isChecked());
  EXPECT_TRUE(on("Salva") && on("Annulla"));

  d->Nome->setText("Bilancio 2025");
  click("Salva");
  EXPECT_EQ(colonna("NOME", 12).toString(), "Bilancio 2025");
  EXPECT_EQ(colonna("NOME", 13).toString(), "Interno");
  EXPECT_TRUE(colonna("DATA_SCADENZA", 12).isNull());
  EXPECT_EQ(colonna("DATA_APERTURA", 12).toDate(), QDate(2026, 2, 1));
  EXPECT_EQ(count("PRATICHE"), 2);
  EXPECT_EQ(w->lblPratica[0]->text(), "Bilancio 2025");  // its opener's data again

  // Another case without client shows none; the dialog reached from a double click on the tree.
  seleziona(w, 13);
  // Emitting the tree's signal directly loads case 13 into the same dialog instance d.
  emit w->trPratiche->itemDoubleClicked(w->trPratiche->currentItem(), 0);
  EXPECT_EQ(d->Nome->text(), "Interno");
  EXPECT_EQ(d->Clienti_Id->GetValue(), 0);
  // Case 13 has a due date, so the picker shows it.
  EXPECT_EQ(d->Data_Scadenza->date(), QDate(2026, 9, 30));
  click("Annulla");
  EXPECT_FALSE(d->isVisible());

  // A new case starts from what the dialog showed, with no client and today's dates.
  seleziona(w, 12);
  emit w->trPratiche->itemDoubleClicked(w->trPratiche->currentItem(), 0);
  // The cases window is brought forward so the toolbar's Nuovo acts for it rather than for the
  // dialog.
  WindowRegistry::instance().show("Pratiche");
  click("Nuovo");
  // Nuovo keeps the name and value of the case shown (12 as renamed), clears the id and the client
  // and resets the opening date to today, without any box.
  EXPECT_EQ(d->Pratiche_Id.toInt(), 0);
  EXPECT_EQ(d->Nome->text(), "Bilancio 2025");
  EXPECT_EQ(d->Valore_Preventivato->text(), "900");
  EXPECT_EQ(d->Clienti_Id->GetValue(), 0);
  EXPECT_EQ(d->Data_Apertura->date(), kOggi);
  EXPECT_EQ(boxes.count(), 0);
}

// A case being typed in the dialog, then "Nuovo" of the cases window or a double click on another
// case: the question comes first, and "No" keeps the case as typed, to be saved as such; the same
// case double-clicked again comes forward as typed without a question.
TEST_F(InsPraticaTest, ACaseBeingTypedIsKeptOrAskedForWhenTheCasesWindowOpensAnother) {
  pratica(12, "Bilancio", rossi, {2026, 2, 1}, {}, "In Corso");
  pratica(13, "Interno", 0, {2026, 3, 1}, {}, "In Corso");
  auto *w = apri();
  // Three ways of asking for another case while case 12 is being edited: the same case, which asks
  // nothing, and another case or Nuovo, each answered No.
  const struct {
    const char *how;
    qint32 altra;  // the case double-clicked; 0: "Nuovo"
    bool asked;
  } cases[] = {{"the same case", 12, false}, {"another case", 13, true}, {"Nuovo", 0, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    seleziona(w, 12);
    emit w->trPratiche->itemDoubleClicked(w->trPratiche->currentItem(), 0);
    insPratica *d = dialogo();
    ASSERT_TRUE(d && d->isVisible());
    // Clicking at the end of the name and typing leaves unsaved input in the dialog; fieldsShown
    // keeps a snapshot to compare against afterwards.
    clickInText(d->Nome, -1);
    typeInto(d->Nome, " 2025");
    const std::string typed = fieldsShown(d);

    // The cases window must be in front for its tree or its Nuovo to act.
    bringForward(w);
    // The No answer is queued only where a question is expected; expectReplaceAsked then checks
    // whether it was asked.
    if (c.asked) boxes.answer(Ui::Answer::No);
    if (c.altra) {
      seleziona(w, c.altra);
      emit w->trPratiche->itemDoubleClicked(w->trPratiche->currentItem(), 0);
    } else {
      click("Nuovo");
    }
    expectReplaceAsked(c.asked);
    // Whatever the way, the dialog comes back in front on case 12 with the typing intact.
    EXPECT_EQ(WindowRegistry::instance().activeChild(), d);
    EXPECT_EQ(d->Pratiche_Id.toInt(), 12);
    EXPECT_EQ(fieldsShown(d), typed);
    EXPECT_TRUE(on("Salva") && on("Annulla"));
    // Ctrl+S from the name field saves case 12 only; case 13 keeps its name and no row is added.
    pressKey(d->Nome, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(colonna("NOME", 12).toString(), "Bilancio 2025");
    EXPECT_EQ(colonna("NOME", 13).toString(), "Interno");
    EXPECT_EQ(count("PRATICHE"), 2);
    // Puts case 12's name back so every way starts from the same row.
    db.exec("UPDATE PRATICHE SET NOME='Bilancio' WHERE PRATICHE_ID=12");
  }
}

TEST_F(InsPraticaTest, ARefusedWriteKeepsTheDialogAndAClosedOpenerIsSkipped) {
  pratica(12, "Bilancio", rossi, {2026, 2, 1}, {}, "In Corso");
  apri();
  WindowRegistry::instance().open("insPratica");
  insPratica *d = dialogo();
  {
    // An opener made on the heap, stored in ObjSorgente and deleted before the save, so the dialog
    // saves with its opener gone and is expected to show no box about it.
    auto *opener = new QObject;
    d->setProperty("ObjSorgente", QVariant::fromValue(opener));
    QMetaObject::invokeMethod(d, "NewPratica");
    delete opener;
  }
  // Only inserts whose name is No are refused, so the next save of the same dialog goes through.
  db.refuseWrites("INSERT", "PRATICHE", "rifiutata", "NEW.NOME='No'");
  d->Nome->setText("No");
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  ASSERT_EQ(boxes.count(), 1);
  // The refused statement's box starts with the query error text; Main::ErrOnSave is set and the
  // dialog keeps the input and Salva.
  EXPECT_TRUE(boxes.last().text.startsWith("Errore nell'esecuzione della query : "));
  boxes.clear();
  EXPECT_TRUE(Main::ErrOnSave);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->Nome->text(), "No");
  EXPECT_TRUE(on("Salva"));

  d->Nome->setText("Sì");
  click("Salva");
  EXPECT_FALSE(d->isVisible());
  // After the Sì save the dialog hides and the row exists.
  EXPECT_EQ(count("PRATICHE", "NOME='Sì'"), 1);

  // A value that is no number is refused by its own box.
  QMetaObject::invokeMethod(d, "NewPratica");
  // NewPratica empties the loaded dialog for a fresh case before the bad value is typed.
  d->Valore_Preventivato->setText("mille");
  boxes.answer(Ui::Answer::Ok);
  click("Salva");
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, "Dato non valido");
  boxes.clear();
  EXPECT_TRUE(d->isVisible());
  // Still two rows, case 12 and Sì: mille wrote nothing.
  EXPECT_EQ(count("PRATICHE"), 2);
}

class PraticheSelezioneTest : public PraticheTest {
 protected:
  void SetUp() override {
    PraticheTest::SetUp();
    // These ids are local; the picker tests need no client field of their own.
    const qint32 rossi = cliente("Rossi Srl");
    const qint32 verdi = cliente("Verdi Snc");
    // Four cases in four states; the picker is expected to leave out case 3, the Annullata one,
    // until its state is searched.
    pratica(1, "Successione", rossi, {2026, 1, 1}, {}, "Pianificata");
    pratica(2, "Bilancio", verdi, {2026, 1, 1}, {}, "In Corso");
    pratica(3, "Annullata", rossi, {2026, 1, 1}, {}, "Annullata");
    pratica(4, "Contenzioso l'avviso", rossi, {2026, 1, 1}, {}, "Eseguita");
    avvia();
    // A help field on the frame, bound to the Pratiche table; its Pick opens the picker and
    // receives the chosen id.
    campo = new help(main);
    campo->setTabella("Pratiche");
    campo->setModo(1);
  }
  PraticheSelezione *picker() {
    return qobject_cast<PraticheSelezione *>(WindowRegistry::instance().existing("PraticheSelezione"));
  }
  // Picks through the field; `act` runs on the shown picker.
  void pick(std::function<void(PraticheSelezione *)> act) {
    // The timer is queued before Pick is called, so act runs when Pick processes events; the
    // assertion checks the picker is shown at that point.
    QTimer::singleShot(0, [this, act] {
      ASSERT_TRUE(picker() && picker()->isVisible());
      act(picker());
    });
    campo->Pick();
  }
  static QStringList titoli(CList *list) {
    QStringList out;
    // Rows with id 0 are not cases and are left out.
    for (const CListItem &item : list->Items())
      if (item.Id() != 0) out << item.Text();
    return out;
  }
  help *campo = nullptr;
};

TEST_F(PraticheSelezioneTest, ListsOpenCasesByTitleAndReturnsTheChosenOne) {
  pick([](PraticheSelezione *p) {
    EXPECT_EQ(p->windowTitle(), "Seleziona la Pratica");
    // Sorted by title, with case 3 left out by its state.
    EXPECT_EQ(titoli(p->CList1), (QStringList{"Bilancio", "Contenzioso l'avviso", "Successione"}));
    // Selects case 2 by id; the double click returns it to the field.
    p->CList1->setSelIndex(p->CList1->IndexOf(2));
    p->CList1->DoubleClick();
  });
  EXPECT_EQ(campo->GetValue(), 2);

  // The search: title (quotes and all), client, state; the list stays as it was left.
  pick([](PraticheSelezione *p) {
    EXPECT_EQ(titoli(p->CList1).size(), 3);
    // The title search runs as the text is typed and keeps the apostrophe as part of the text.
    p->Titolo->setText("l'avv");
    EXPECT_EQ(titoli(p->CList1), QStringList{"Contenzioso l'avviso"});
    p->Titolo->clear();
    // The state search needs its tick, a state and the Search button.
    p->flStato->setChecked(true);
    p->LkStato->SetValue("Annullata");
    p->Search->click();
    EXPECT_EQ(titoli(p->CList1), QStringList{"Annullata"});
    p->OKButton->click();
  });
  EXPECT_EQ(campo->GetValue(), 3);
  pick([](PraticheSelezione *p) {
    EXPECT_EQ(titoli(p->CList1), QStringList{"Annullata"});
    // With no row selected, OK returns 0 and empties the field without a box.
    p->CList1->ListView()->selectionModel()->clear();
    p->OKButton->click();
  });
  EXPECT_EQ(campo->GetValue(), 0);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PraticheSelezioneTest, CancelEmptiesTheFieldAndTheCloseBoxKeepsIt) {
  campo->SetValue(1);
  // The close box leaves the field's value of 1 and unloads the picker.
  pick([](PraticheSelezione *p) { p->close(); });
  EXPECT_EQ(campo->GetValue(), 1);
  EXPECT_FALSE(picker());  // unloaded

  pick([](PraticheSelezione *p) {
    p->CList1->setSelIndex(p->CList1->IndexOf(2));
    // Annulla empties the field even with a row selected; the picker stays loaded but hidden, with
    // Return_Id 0.
    p->Annulla->click();
  });
  EXPECT_EQ(campo->GetValue(), 0);
  EXPECT_EQ(picker()->Return_Id, 0);
  EXPECT_FALSE(picker()->isVisible());
}

}  // namespace
