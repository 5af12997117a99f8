/*
 * Tests the deadlines pop-up opened from the analysis grid. The fixture opens the grid, finds the
 * cell that holds a given deadline and emits the grid's double-click signal for it, then fetches
 * the pop-up from the window registry. Through that path the tests check which of the six actions
 * are enabled for each deadline state and operator role, and that each action writes its stamps,
 * recolours only its own cell and hides the pop-up. They also check that actions on a deadline
 * changed or deleted since it was shown write nothing and open no time report.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "deadlines/analisiscadenze.h"
#include "deadlines/scadenzepopup.h"
#include "deadlines_fixture.h"

namespace {

// The fields grid, row and column are shared state: apri and trova set them, and cella and the
// tests read them afterwards, so cella only makes sense after a trova that succeeded.
class PopUpTest : public DeadlinesTest {
 protected:
  void SetUp() override {
    DeadlinesTest::SetUp();
    alfa = cliente("Alfa Srl");
    iva = tipo("Dichiarazione IVA");
  }
  // The grid of March 2024 and the pop-up opened by a double click on the deadline's cell.
  Scadenze_PopUp *apri(qint32 id) {
    grid = open<Analisi_Scadenze>("Analisi_Scadenze");
    // When no cell matches, trova has already recorded a failure, and the null return lets the
    // caller's ASSERT_TRUE stop the test.
    if (!trova(id)) return nullptr;
    // The signal is emitted directly, so the grid's handler runs without any mouse events; the
    // pop-up is then looked up by name rather than returned by the handler.
    emit grid->DG->cellDoubleClicked(row, column);
    auto *popup = qobject_cast<Scadenze_PopUp *>(WindowRegistry::instance().existing("Scadenze_PopUp"));
    EXPECT_TRUE(popup && popup->isVisible());
    return popup;
  }
  bool trova(qint32 id) {
    // Row 0 and column 0 are never searched. The first match wins and leaves row and column
    // pointing at it; after a miss they are left at the loop bounds, so cella must not follow a
    // failed search.
    for (row = 1; row < grid->DG->rowCount(); ++row)
      for (column = 1; column < grid->DG->columnCount(); ++column)
        if (grid->idAt(row, column) == id) return true;
    ADD_FAILURE() << "no cell for deadline " << id;
    return false;
  }
  // Expects an item at the current row and column; a cell without one would be dereferenced as
  // null here.
  QColor cella() const { return grid->DG->item(row, column)->background().color(); }
  // Gives one character per button in the fixed order listed, '1' for enabled and '0' for
  // disabled; e.g. "101000" means only Esegui and Inserisci Rapp. are enabled.
  static QString abilitati(const Scadenze_PopUp *p) {
    QString s;
    for (const QWidget *w :
         std::initializer_list<const QWidget *>{p->btnEsegui, p->btnEsegui_E_Verifica, p->InsRapportino,
                                                p->btnDelExec, p->btnVerifica, p->btnDelVerifica})
      s += w->isEnabled() ? "1" : "0";
    return s;
  }
  // Each of the four stamp columns is rendered as its text or "NULL" and joined with commas, e.g.
  // an executed, unverified deadline reads "<employee id>,2024-03-04,NULL,NULL".
  QString stamps(qint32 id) {
    DAL::Recordset rs = db.db().query(
        QString(
            "SELECT ESEGUITA_DA,ESEGUITA_IL,VERIFICATA_DA,VERIFICATA_IL FROM SCADENZE WHERE SCADENZE_ID=%1")
            .arg(id));
    QStringList v;
    for (int i = 0; i < 4; ++i) v << (rs.Fields(i).isNull() ? "NULL" : rs.Fields(i).toString());
    return v.join(',');
  }
  // The three builders make a deadline with no stamps, one with only execution stamps by `who`,
  // and one with both execution and verification stamps; all are dated in March 2024, so they
  // appear in the grid apri opens.
  qint32 aperta() { return scadenza(alfa, iva, QDate(2024, 3, 20), "Aperta"); }
  qint32 eseguitaDa(qint32 who) {
    return scadenza(alfa, iva, QDate(2024, 3, 5), "Eseguita", QString::number(who), "'2024-03-04'");
  }
  qint32 verificata() {
    return scadenza(alfa, iva, QDate(2024, 3, 6), "Verificata", QString::number(dipendente), "'2024-03-04'",
                    QString::number(supervisore), "'2024-03-05'");
  }

  Analisi_Scadenze *grid = nullptr;
  int row = 0, column = 0;
  qint32 alfa = 0, iva = 0;
};

TEST_F(PopUpTest, TheActionsOfferedFollowTheStateAndTheOperatorsRole) {
  const qint32 open = aperta(), mine = eseguitaDa(dipendente), theirs = eseguitaDa(collega),
               checked = verificata();
  // Esegui, Esegui e verifica, Inserisci Rapp., Annulla Esecuzione, Verifica, Annulla Verifica.
  const struct {
    const char *caso;
    bool sup;
    qint32 id;
    const char *atteso;
  } cases[] = {
      {"aperta, supervisore", true, open, "111000"},
      {"aperta, dipendente", false, open, "101000"},
      {"eseguita da lui", false, mine, "000100"},
      {"eseguita da un altro", false, theirs, "000000"},
      {"eseguita, supervisore", true, theirs, "000110"},
      {"verificata, supervisore", true, checked, "000001"},
      {"verificata, dipendente", false, checked, "000000"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    // The login comes before apri so that the pop-up's enabled buttons are computed for this
    // case's role.
    accedi(c.sup ? supervisore : dipendente, c.sup);
    Scadenze_PopUp *p = apri(c.id);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->windowTitle(), "Scadenze");
    EXPECT_EQ(abilitati(p), c.atteso);
    EXPECT_TRUE(p->Descrizione->isReadOnly());
    // The description shown must match the stored column, and it stays read-only whatever the
    // role.
    EXPECT_EQ(p->Descrizione->text(), colonna("DESCRIZIONE", c.id).toString());
  }
  EXPECT_EQ(boxes.count(), 0);
}

// Opened by name, before any deadline is loaded, the window offers nothing to act on.
TEST_F(PopUpTest, WithoutADeadlineLoadedNoActionIsOffered) {
  for (const bool sup : {false, true}) {
    SCOPED_TRACE(sup);
    accedi(sup ? supervisore : dipendente, sup);
    auto *p = open<Scadenze_PopUp>("Scadenze_PopUp");
    ASSERT_TRUE(p);
    EXPECT_EQ(abilitati(p), "000000");
    // Each pass unloads the window it opened by name, and the test requires that unload to
    // succeed.
    ASSERT_TRUE(WindowRegistry::instance().unload("Scadenze_PopUp"));
  }
  Scadenze_PopUp *p = apri(aperta());
  ASSERT_TRUE(p);
  EXPECT_EQ(abilitati(p), "111000");  // a loaded deadline turns its actions on
}

TEST_F(PopUpTest, EachActionWritesItsStampsRecoloursOnlyItsCellAndHides) {
  const qint32 a = aperta(), b = aperta(), e = eseguitaDa(dipendente), v = verificata();
  const QString sup = QString::number(supervisore), dip = QString::number(dipendente);
  const struct {
    const char *caso;
    bool isSup;
    qint32 id;
    // A pointer to member lets one loop press a different button of the pop-up for each case.
    QPushButton *Scadenze_PopUp::*button;
    QString after;
    QColor colour;
  } cases[] = {
      {"Esegui", false, a, &Scadenze_PopUp::btnEsegui, dip + ",2024-03-10,NULL,NULL", QColor(0, 192, 0)},
      {"Esegui e verifica", true, b, &Scadenze_PopUp::btnEsegui_E_Verifica,
       sup + ",2024-03-10," + sup + ",2024-03-10", QColor(128, 128, 255)},
      {"Verifica", true, e, &Scadenze_PopUp::btnVerifica, dip + ",2024-03-04," + sup + ",2024-03-10",
       QColor(128, 128, 255)},
      {"Annulla Verifica", true, v, &Scadenze_PopUp::btnDelVerifica, dip + ",2024-03-04,NULL,NULL",
       QColor(0, 192, 0)},
      {"Annulla Esecuzione", true, v, &Scadenze_PopUp::btnDelExec, "NULL,NULL,NULL,NULL",
       QColor(255, 128, 128)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.caso);
    accedi(c.isSup ? supervisore : dipendente, c.isSup);
    Scadenze_PopUp *p = apri(c.id);
    ASSERT_TRUE(p);
    const QString text = grid->DG->item(row, column)->text();
    // Every other cell that has an item has its background recorded before the click, so that
    // afterwards only the acted-on cell may differ.
    QMap<std::pair<int, int>, QColor> others;
    for (int r = 1; r < grid->DG->rowCount(); ++r)
      for (int k = 1; k < grid->DG->columnCount(); ++k)
        if (grid->DG->item(r, k) && (r != row || k != column))
          others.insert({r, k}, grid->DG->item(r, k)->background().color());
    (p->*c.button)->click();
    EXPECT_EQ(stamps(c.id), c.after);
    EXPECT_EQ(cella(), c.colour);
    // The action changes the cell's colour but never its text.
    EXPECT_EQ(grid->DG->item(row, column)->text(), text);
    for (auto it = others.cbegin(); it != others.cend(); ++it)
      EXPECT_EQ(grid->DG->item(it.key().first, it.key().second)->background().color(), it.value());
    EXPECT_FALSE(p->isVisible());
  }
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(PopUpTest, EseguiWithInserisciRappOpensATimeReportAndTheGridWaitsForIt) {
  const qint32 a = aperta(), b = aperta();
  accedi(dipendente, false);
  Scadenze_PopUp *p = apri(a);
  ASSERT_TRUE(p);
  p->InsRapportino->setChecked(true);
  p->btnEsegui->click();
  // The stub records each call's arguments in chiamate, which is what the checks below read.
  auto *r = qobject_cast<RapportiniStub *>(WindowRegistry::instance().existing("Rapportini"));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->chiamate.size(), 1);
  EXPECT_EQ(r->chiamate[0].refForm, p);
  EXPECT_EQ(r->chiamate[0].data.date(), oggi());
  EXPECT_EQ(r->chiamate[0].cliente, alfa);
  EXPECT_EQ(r->chiamate[0].tempoImp.time(), QTime(0, 0));
  // While the report is pending, the grid stays disabled.
  EXPECT_FALSE(grid->DG->isEnabled());

  // While the report is pending a double click opens nothing.
  ASSERT_TRUE(trova(b));
  emit grid->DG->cellDoubleClicked(row, column);
  EXPECT_FALSE(p->isVisible());
  // Invoking SaveRow on the stub ends the pending report, and the grid must be enabled again.
  QMetaObject::invokeMethod(r, "SaveRow");
  EXPECT_TRUE(grid->DG->isEnabled());

  // The tick stays for the next deadline; "Esegui e verifica" never opens a report.
  accedi(supervisore, true);
  emit grid->DG->cellDoubleClicked(row, column);
  ASSERT_TRUE(p->isVisible());
  EXPECT_TRUE(p->InsRapportino->isChecked());
  p->btnEsegui_E_Verifica->click();
  // The call count stays at one, so "Esegui e verifica" added no report even with the tick set.
  EXPECT_EQ(r->chiamate.size(), 1);
  EXPECT_TRUE(grid->DG->isEnabled());
}

TEST_F(PopUpTest, AnActionOnADeadlineChangedSinceItWasShownWritesNothing) {
  const qint32 e = eseguitaDa(dipendente);
  accedi(dipendente, false);
  Scadenze_PopUp *p = apri(e);
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->btnDelExec->isEnabled());
  // A supervisor verifies it meanwhile.
  db.exec(QString("UPDATE SCADENZE SET VERIFICATA_DA=%1,VERIFICATA_IL='2024-03-10' WHERE SCADENZE_ID=%2")
              .arg(supervisore)
              .arg(e));
  boxExpected();
  p->btnDelExec->click();
  expectBox("Lo stato della scadenza è cambiato,operazione annullata", "Blocco Scadenza");
  EXPECT_EQ(stamps(e), QString("%1,2024-03-04,%2,2024-03-10").arg(dipendente).arg(supervisore));
  EXPECT_EQ(cella(), QColor(128, 128, 255));
  EXPECT_FALSE(p->isVisible());

  // With "Inserisci Rapp." ticked, a refused "Esegui" opens no time report.
  const qint32 a = aperta();
  // The grid is refreshed so that the deadline just inserted gets a cell that trova can find.
  grid->Refresh->click();
  ASSERT_TRUE(trova(a));
  emit grid->DG->cellDoubleClicked(row, column);
  ASSERT_TRUE(p->isVisible());
  p->InsRapportino->setChecked(true);
  db.exec(QString("UPDATE SCADENZE SET ESEGUITA_DA=%1,ESEGUITA_IL='2024-03-10' WHERE SCADENZE_ID=%2")
              .arg(collega)
              .arg(a));
  boxExpected();
  p->btnEsegui->click();
  expectBox("Lo stato della scadenza è cambiato,operazione annullata", "Blocco Scadenza");
  // The stamps are the colleague's, written behind the pop-up, not the logged-in employee's.
  EXPECT_EQ(stamps(a), QString("%1,2024-03-10,NULL,NULL").arg(collega));
  auto *r = qobject_cast<RapportiniStub *>(WindowRegistry::instance().existing("Rapportini"));
  EXPECT_TRUE(!r || r->chiamate.isEmpty());

  // Another desk undoes the execution shown and a colleague executes it again: still executed,
  // but not the execution shown, so a supervisor's "Verifica" does not verify it unseen.
  const qint32 e2 = eseguitaDa(dipendente);
  accedi(supervisore, true);
  grid->Refresh->click();
  ASSERT_TRUE(trova(e2));
  emit grid->DG->cellDoubleClicked(row, column);
  ASSERT_TRUE(p->isVisible());
  ASSERT_TRUE(p->btnVerifica->isEnabled());
  ASSERT_FALSE(db.anotherDesk().exec(
      QString("UPDATE SCADENZE SET ESEGUITA_DA=%1,ESEGUITA_IL='2024-03-10' WHERE SCADENZE_ID=%2")
          .arg(collega)
          .arg(e2)));
  boxExpected();
  p->btnVerifica->click();
  expectBox("Lo stato della scadenza è cambiato,operazione annullata", "Blocco Scadenza");
  // Only the other desk's re-execution is stored; no verification stamps were added.
  EXPECT_EQ(stamps(e2), QString("%1,2024-03-10,NULL,NULL").arg(collega));
}

// Deleted at another desk since it was shown: the box says so and no time report is opened.
TEST_F(PopUpTest, AnActionOnADeadlineDeletedSinceItWasShownSaysSo) {
  const qint32 a = aperta();
  Scadenze_PopUp *p = apri(a);
  ASSERT_TRUE(p);
  p->InsRapportino->setChecked(true);
  ASSERT_FALSE(db.anotherDesk().exec(QString("DELETE FROM SCADENZE WHERE SCADENZE_ID=%1").arg(a)));
  boxExpected();
  p->btnEsegui->click();
  // The refusal shows the record-deleted box instead of the changed-state box that the other
  // refusals show.
  expectRecordDeletedBox();
  EXPECT_EQ(count("SCADENZE"), 0);
  EXPECT_FALSE(p->isVisible());
  auto *r = qobject_cast<RapportiniStub *>(WindowRegistry::instance().existing("Rapportini"));
  EXPECT_TRUE(!r || r->chiamate.isEmpty());

  // The grid is read again: no cell leads to the deadline, and a double click where it stood
  // opens nothing.
  for (int r = 0; r < grid->DG->rowCount(); ++r)
    for (int c = 0; c < grid->DG->columnCount(); ++c) EXPECT_NE(grid->idAt(r, c), a) << r << "," << c;
  // After the refusal the grid is read again, and only one row remains.
  EXPECT_EQ(grid->DG->rowCount(), 1);
  // Row and column still point where the deleted deadline's cell stood, so this double click
  // targets a place with no deadline.
  emit grid->DG->cellDoubleClicked(row, column);
  EXPECT_FALSE(p->isVisible());
  EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
