/*
 * Tests Scadenze_Eliminazione, which lists deadlines in the checkable list CList1 and deletes the
 * ticked ones after one confirmation. The list can be filtered by an upper date DataIni and by a
 * responsible. Each list item carries its deadline id as tag, and remaining() reads the table
 * directly, so the tests see both what the list shows and what the database holds. Message-box
 * answers are queued in boxes before the click that asks.
 */
#include <QPushButton>
#include <QStyle>
#include <QTableView>

#include "controls/clist.h"
#include "controls/dtpicker.h"
#include "controls/help.h"
#include "deadlines/scadenzeeliminazione.h"
#include "deadlines_fixture.h"

namespace {

// Five deadlines of two clients; the first is verified, the last is due after March.
class ScadenzeEliminazioneTest : public DeadlinesTest {
 protected:
  // ids[0] is verified on 5 March and ids[1] is due 20 March with no responsible. ids[2] is due 31
  // March with dipendente as responsible, ids[3] on 12 March and ids[4] on 1 April.
  void SetUp() override {
    DeadlinesTest::SetUp();
    const qint32 alfa = cliente("Alfa"), beta = cliente("Beta"), iva = tipo("IVA");
    const QString dip = QString::number(dipendente);
    ids = {scadenza(alfa, iva, QDate(2024, 3, 5), "Verificata", dip, "'2024-03-04'", dip, "'2024-03-05'"),
           scadenza(beta, iva, QDate(2024, 3, 20), "Senza responsabile"),
           scadenza(alfa, iva, QDate(2024, 3, 31), "Ultimo giorno", "NULL", "NULL", "NULL", "NULL", dip),
           scadenza(beta, iva, QDate(2024, 3, 12), "Altra"),
           scadenza(alfa, iva, QDate(2024, 4, 1), "Aprile")};
    w = open<Scadenze_Eliminazione>("Scadenze_Eliminazione");
    ASSERT_TRUE(w);
  }
  QList<qint32> listed() const {
    QList<qint32> out;
    // CList1 counts items from 1. Items without a tag, such as the placeholder row, are skipped,
    // and the ids are sorted so list order does not matter.
    for (int k = 1; k <= w->CList1->count(); ++k)
      if (const QString tag = w->CList1->ListItem(k).Tag(); !tag.isEmpty()) out << tag.toInt();
    std::sort(out.begin(), out.end());
    return out;
  }
  // IndexOf returns the 1-based index that ListItem expects.
  void tick(qint32 id) { w->CList1->ListItem(w->CList1->IndexOf(id)).setChecked(true); }
  QList<qint32> remaining() {
    QList<qint32> out;
    for (qint32 id : ids)
      if (count("SCADENZE", QString("SCADENZE_ID=%1").arg(id))) out << id;
    return out;
  }

  QList<qint32> ids;
  Scadenze_Eliminazione *w = nullptr;
};

TEST_F(ScadenzeEliminazioneTest, DeletesTheTickedRowsOfTheUpperBoundedListAfterOneQuestion) {
  EXPECT_EQ(w->windowTitle(), "Eliminazione Scadenze");
  EXPECT_TRUE(w->CList1->CheckBox());
  EXPECT_EQ(listed().size(), 5);

  // An upper bound of 31 March keeps ids[2], due that very day, and drops the April deadline.
  w->DataIni->setValue(QDate(2024, 3, 31));
  w->Refresh->click();
  EXPECT_EQ(listed(), (QList<qint32>{ids[0], ids[1], ids[2], ids[3]}));

  // Cancel deletes nothing.
  for (qint32 id : {ids[0], ids[1], ids[2]}) tick(id);
  boxes.answer(Ui::Answer::Cancel);
  w->btnElimina->click();
  expectBox("Verranno eliminate 3 scadenze. Attenzione,l'operazione è irreversibile,continuare?",
            "Conferma Cancellazione", Ui::Icon::Question);
  EXPECT_EQ(remaining(), ids);

  // OK deletes exactly the three ticked, the verified one included, and the list keeps its filter.
  boxes.answer(Ui::Answer::Ok);
  w->btnElimina->click();
  expectBox("Verranno eliminate 3 scadenze. Attenzione,l'operazione è irreversibile,continuare?",
            "Conferma Cancellazione", Ui::Icon::Question);
  // ids[3] survives and the April deadline was never listed. The refreshed list still applies the
  // 31 March bound.
  EXPECT_EQ(remaining(), (QList<qint32>{ids[3], ids[4]}));
  EXPECT_EQ(listed(), (QList<qint32>{ids[3]}));
}

TEST_F(ScadenzeEliminazioneTest, TickAllAndNoneAndNothingTicked) {
  w->DataIni->setValue(QDate(2024, 3, 31));
  // The date bound and the responsible together leave only ids[2].
  w->srcResponsabile->SetValue(dipendente);
  w->Refresh->click();
  EXPECT_EQ(listed(), (QList<qint32>{ids[2]}));
  // Unchecking DataIni removes the date bound and 0 clears the responsible, so all five deadlines
  // are listed again.
  w->DataIni->setChecked(false);
  w->srcResponsabile->SetValue(0);
  w->Refresh->click();

  w->selAll->click();
  EXPECT_EQ(w->CList1->CheckedIds().size(), 5);
  w->DeSelAll->click();
  EXPECT_TRUE(w->CList1->CheckedIds().isEmpty());

  // Nothing ticked: still asked, then nothing happens.
  boxes.answer(Ui::Answer::Ok);
  w->btnElimina->click();
  // The question is asked even with nothing ticked, and answering Ok then deletes nothing.
  EXPECT_EQ(boxes.count(), 1);
  boxes.clear();
  EXPECT_EQ(remaining(), ids);

  w->selAll->click();
  boxes.answer(Ui::Answer::Ok);
  w->btnElimina->click();
  boxes.clear();
  EXPECT_EQ(count("SCADENZE"), 0);
}

// The date column shows its dates whole beside the tick box; the "no record" row has none.
TEST_F(ScadenzeEliminazioneTest, TheDatesShowWholeAndTheEmptyListHasNoTickBox) {
  QTableView *view = w->CList1->ListView();
  // The list is made narrower than its columns so each column falls to its minimum width.
  w->CList1->resize(120, w->CList1->height());  // narrower than its columns: each at its least
  QCoreApplication::processEvents();
  // IndexOf is 1-based while model rows are 0-based.
  const int riga = w->CList1->IndexOf(ids[0]) - 1;
  const QString data = view->model()->index(riga, 0).data().toString();
  ASSERT_FALSE(data.isEmpty());
  // The check indicator's width is added to the text width, because the date shares its column
  // with the tick box.
  const int casella = view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view);
  EXPECT_GE(view->columnWidth(0), view->fontMetrics().horizontalAdvance(data) + casella) << data.toStdString();
  boxes.answer(Ui::Answer::Ok);
  tick(ids[4]);
  w->btnElimina->click();
  // With a single deadline the question uses the singular form.
  expectBox("Verrà eliminata 1 scadenza. Attenzione,l'operazione è irreversibile,continuare?",
            "Conferma Cancellazione", Ui::Icon::Question);

  // Emptying the table behind the window leaves, after Refresh, a single placeholder row with no
  // check box.
  db.exec("DELETE FROM SCADENZE");
  w->Refresh->click();
  ASSERT_EQ(view->model()->rowCount(), 1);
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), "Nessun Record Trovato");
  EXPECT_FALSE(view->model()->flags(view->model()->index(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(view->model()->index(0, 0).data(Qt::CheckStateRole).isValid());
}

TEST_F(ScadenzeEliminazioneTest, DetailShowsTheDeadlineLockedAndTheToolbarEditsNothing) {
  // Opens the detail of ids[2], whose date and responsible are shown. EditRow returning false
  // means the record cannot be edited from here.
  w->CList1->setRecordID(ids[2]);
  w->CList1->Click();
  EXPECT_TRUE(w->Dettaglio->isVisible());
  EXPECT_EQ(w->Data->date(), QDate(2024, 3, 31));
  EXPECT_EQ(w->Responsabile->GetValue(), dipendente);
  EXPECT_FALSE(w->EditRow());
  w->CancelEditRow();
  EXPECT_FALSE(w->Dettaglio->isVisible());
}

TEST_F(ScadenzeEliminazioneTest, OpensFromItsMenuEntry) {
  w->close();
  // Pending deferred deletions are run so the closed window is gone before the menu entry opens
  // one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QAction *a = main->menuItem("mnDelScadenze");
  ASSERT_TRUE(a);
  a->trigger();
  QWidget *opened = WindowRegistry::instance().existing("Scadenze_Eliminazione");
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->isVisible());
}

}  // namespace
