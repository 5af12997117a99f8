/*
 * Tests of the report-validation window, driven through the UI as a supervisor (rossi) or an
 * employee (bianchi). The fixture subclass logs in with as(), opens the window from the main menu
 * and reads its result back both from the list's ticks and from RAPPORTINI.VERIFICATO_DA in the
 * database. The tests check that confirming writes the ticked set of reports and clears the
 * unticked ones. They also check the order in which waiting reports are listed, and that a
 * non-supervisor sees only their own reports, without amounts and unable to confirm.
 */
#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <algorithm>

#include "controls/dtpicker.h"
#include "timereports/rapportini.h"
#include "timereports/rapportinivalidazione.h"
#include "timereports_fixture.h"

namespace {

class ValidazioneTest : public TimereportsTest {
 protected:
  // The operator is switched before the menu fires, so the window opens with that operator's
  // rights; null comes back when the registry holds no such window, which each test asserts
  // against.
  Rapportini_Validazione *openAs(qint32 employee) {
    as(employee);
    main->menuItem("ValidazioneRapportino")->trigger();
    return qobject_cast<Rapportini_Validazione *>(
        WindowRegistry::instance().existing("Rapportini_Validazione"));
  }
  static QList<qint32> ticked(CList *list) { return list->CheckedIds(); }
  // Ordered by key, so the expected lists must be written in ascending id order.
  QList<qint32> validatedBy(qint32 supervisor) {
    QList<qint32> ids;
    const DAL::Recordset rs = db.db().query(
        QString("SELECT RAPPORTINI_ID FROM RAPPORTINI WHERE VERIFICATO_DA=%1 ORDER BY RAPPORTINI_ID")
            .arg(supervisor));
    for (int r = 0; r < rs.rawRowCount(); ++r) ids << rs.rawRow(r).value(0).toInt();
    return ids;
  }
};

TEST_F(ValidazioneTest, ASupervisorValidatesTheTickedReportsAndUnvalidatesTheUnticked) {
  QList<qint32> ids;
  for (int k = 0; k < 5; ++k) ids << report(bianchi, -k);
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Validazione Rapportini");
  EXPECT_EQ(listed(w->CList1).size(), 5);
  EXPECT_TRUE(ticked(w->CList1).isEmpty());
  EXPECT_FALSE(w->Importo->isHidden());

  // Ticks the first, third and fifth of the five reports; the other two stay waiting.
  for (qint32 id : {ids[0], ids[2], ids[4]}) w->CList1->ListItem(w->CList1->IndexOf(id)).setChecked(true);
  w->Conferma->click();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(validatedBy(rossi), (QList<qint32>{ids[0], ids[2], ids[4]}));
  EXPECT_EQ(count("RAPPORTINI", "VERIFICATO_DA IS NULL"), 2);
  EXPECT_EQ(listed(w->CList1).size(), 2);  // still the unvalidated ones

  // "Tutti": the validated ones come ticked; unticking one gives it back to its employee.
  w->Validati[2]->setChecked(true);
  w->Search->click();
  EXPECT_EQ(listed(w->CList1).size(), 5);
  EXPECT_EQ(ticked(w->CList1).size(), 3);
  // Unticking a validated report and confirming must clear its VERIFICATO_DA.
  w->CList1->ListItem(w->CList1->IndexOf(ids[2])).setChecked(false);
  w->Conferma->click();
  EXPECT_EQ(validatedBy(rossi), (QList<qint32>{ids[0], ids[4]}));
  EXPECT_EQ(ticked(w->CList1).size(), 2);

  as(bianchi);
  auto *r = qobject_cast<Rapportini *>(WindowRegistry::instance().open("Rapportini"));
  ASSERT_TRUE(r);
  // Back as the author: only the report given back (ids[2]) may be edited again, while ids[0] is
  // still validated and refused; any box may appear during EditRow.
  for (qint32 id : {ids[2], ids[0]}) {
    r->setRapportini_Id(id);
    boxes.allowAny();
    EXPECT_EQ(r->EditRow(), id == ids[2]);
  }

  // "Seleziona Tutti" and "Deseleziona Tutti" only tick; a list with no report writes nothing.
  as(rossi);
  w->selAll->click();
  EXPECT_EQ(ticked(w->CList1).size(), 5);
  w->DeSelAll->click();
  EXPECT_TRUE(ticked(w->CList1).isEmpty());
  EXPECT_EQ(validatedBy(rossi).size(), 2);
  // A start date of tomorrow leaves the list empty, so the Conferma below must neither show a box
  // nor change the two validations.
  w->Data_Ini->setValue(Clock::today().addDays(1));
  w->Search->click();
  boxes.clear();
  boxes.allowAny(false);
  w->Conferma->click();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(validatedBy(rossi).size(), 2);
}

// Those waiting are found through an index of their own, and still listed in the order they were
// entered, whoever wrote them.
TEST_F(ValidazioneTest, TheReportsWaitingAreListedInTheOrderOfEntry) {
  QList<qint32> attesi;
  for (int k = 0; k < 6; ++k) {
    // Authors alternate between bianchi and rossi; for k = 2 and 5 the report is marked validated
    // directly, so attesi holds k = 0, 1, 3, 4 in insertion order.
    const qint32 id = report(k % 2 ? rossi : bianchi, -k);
    if (k % 3 == 2)
      db.exec(QString("UPDATE RAPPORTINI SET VERIFICATO_DA=%1 WHERE RAPPORTINI_ID=%2").arg(rossi).arg(id));
    else
      attesi << id;
  }
  auto *w = openAs(rossi);
  ASSERT_TRUE(w);
  EXPECT_EQ(listed(w->CList1), attesi);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ValidazioneTest, OtherOperatorsSeeTheirOwnReportsWithoutAmountsAndCannotConfirm) {
  // The third argument presets the validator, so validato starts out already validated by rossi.
  const qint32 mio = report(bianchi, -1), validato = report(bianchi, -2, QString::number(rossi));
  // A report by another operator, which must not reach bianchi's list.
  report(rossi);
  auto *w = openAs(bianchi);
  ASSERT_TRUE(w);
  QList<qint32> ids = listed(w->CList1);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QList<qint32>{mio, validato}));
  EXPECT_EQ(ticked(w->CList1), QList<qint32>{validato});  // from the validator column, the sixth
  EXPECT_EQ(w->CList1->ListView()->model()->columnCount(), 6);
  EXPECT_TRUE(w->Importo->isHidden());
  EXPECT_FALSE(w->Conferma->isEnabled());
  // Even with every filter open the list keeps to the operator's reports.
  w->Validati[2]->setChecked(true);
  w->Search->click();
  EXPECT_EQ(listed(w->CList1).size(), 2);
  w->selAll->click();
  // Called directly because the button is disabled; the count stays at 1, so nothing is written.
  w->Conferma_Click();
  EXPECT_EQ(count("RAPPORTINI", "VERIFICATO_DA IS NOT NULL"), 1);

  // The detail is read-only, and showing a report leaves the filters as they are.
  w->Ragione_Soc->setText("Alfa");
  // Setting the record id shows that report's detail without touching the filter fields.
  w->CList1->setRecordID(mio);
  EXPECT_EQ(w->shownId(), mio);
  EXPECT_FALSE(w->Dettaglio->isHidden());
  EXPECT_EQ(w->Note_Estese->text(), "Nota");
  EXPECT_TRUE(w->Note_Estese->isReadOnly());
  EXPECT_EQ(w->Ragione_Soc->text(), "Alfa");
  EXPECT_FALSE(w->Ragione_Soc->isReadOnly());
  EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
