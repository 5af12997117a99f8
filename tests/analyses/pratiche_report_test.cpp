/*
 * Tests the case (pratiche) reports end to end through their filter windows. A fixture helper
 * inserts cases by SQL, another opens a filter window, optionally ticks and sets a state, clicks
 * Search and returns the pages of the one preview the click adds, and a third collects the
 * left-column detail texts. The tests check the case list's order and exact state match, that a
 * quoted state is compared as one literal, and the per-case groups of time reports and activities
 * with their totals.
 */
#include <QCheckBox>

#include "analyses_fixture.h"
#include "controls/lookup.h"

class PraticheReportTest : public AnalysesTest {
 protected:
  // Returns the new row's id; the responsible employee is always rossi. Name and state are quoted
  // through DAL::SqlString, but the client goes in unquoted, so a caller can pass "NULL" for a
  // case without a client.
  qint32 pratica(const QString &nome, const QString &cliente, const QDate &apertura, const QString &stato) {
    return insert(QString("INSERT INTO PRATICHE (NOME,CLIENTI_ID,DATA_APERTURA,RESPONSABILE,STATO) "
                          "VALUES (%1,%2,%3,%4,%5)")
                      .arg(DAL::SqlString(nome), cliente, DAL::SqlDate(apertura))
                      .arg(rossi)
                      .arg(DAL::SqlString(stato)));
  }
  // A null state leaves the state flag unchecked, so no state filter applies; an empty model comes
  // back if the window does not open.
  Report::PageModel stampa(const QString &window, const QString &stato = {}) {
    auto *w = open<FiltroReportPratiche>(window);
    if (!w) return {};
    w->flagStato->setChecked(!stato.isNull());
    if (!stato.isNull()) {
      EXPECT_EQ(w->Stato->Modo(), 1);
      w->Stato->SetValue(stato);
    }
    // Counting previews first checks that the click added exactly one, so back() is that report.
    const int before = previews.previews.size();
    w->Search->click();
    EXPECT_EQ(previews.previews.size(), before + 1);
    return previews.previews.isEmpty() ? Report::PageModel{} : previews.previews.back().pages;
  }
  static QStringList nomi(const Report::PageModel &m) {
    QStringList out;
    for (const Report::Page &p : m.pages)
      for (const Report::PlacedItem &it : p.items)
        if (it.section == "Dettaglio" && it.rect.left() < 1400 && it.kind == Report::PlacedItem::Kind::Text)
          out << it.text;
    return out;
  }
};

TEST_F(PraticheReportTest, CaseListInOpeningOrderAndExactState) {
  pratica("Successione", QString::number(alfa), QDate(2024, 5, 1), "In Corso");
  // Passed unquoted, "NULL" stores a case with no client, which the unfiltered list must still
  // show.
  pratica("Contenzioso", "NULL", QDate(2024, 1, 10), "Pianificata");
  // "In Corso bis" begins with "In Corso", so only an exact comparison leaves it out of the second
  // run.
  pratica("Fusione", QString::number(beta), QDate(2024, 3, 2), "In Corso bis");

  // Nothing chosen: every case, also one without a client, by opening date.
  EXPECT_EQ(nomi(stampa("Pratiche_FiltroReport")), (QStringList{"Contenzioso", "Fusione", "Successione"}));
  // The state matches exactly (a seeded value of the list).
  EXPECT_EQ(nomi(stampa("Pratiche_FiltroReport", "In Corso")), QStringList{"Successione"});
}

TEST_F(PraticheReportTest, AStateWithAQuoteIsALiteral) {
  pratica("Successione", QString::number(alfa), QDate(2024, 5, 1), "In Corso");
  Analyses::dtePratiche &dte = Analyses::stampe().pratiche;
  // Were the quotes not kept inside the value, the OR 1=1 would select every case; zero rows shows
  // the whole text is compared as one state.
  dte.Stato = "L'altro' OR 1=1 OR STATO='";
  dte.ApplyFilter();
  Report::ReportData rows;
  ASSERT_NO_THROW(rows = dte.open());
  EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(PraticheReportTest, CasesWithTheirTimeReportsAndTotals) {
  const qint32 p1 = pratica("Successione", QString::number(alfa), QDate(2024, 1, 5), "In Corso");
  const qint32 p2 = pratica("Fusione", QString::number(beta), QDate(2024, 2, 5), "In Corso");
  pratica("Senza rapportini", QString::number(alfa), QDate(2024, 2, 6), "In Corso");
  // Per case: p1 gets 50 + 30.5 = 80.50, p2 gets 12, so the grand total is 92.50; the 99 report
  // has no case and adds nothing.
  report(rossi, alfa, QDate(2024, 3, 1), 50, true, 0, QString::number(p1));
  report(bianchi, alfa, QDate(2024, 3, 2), 30.5, true, 0, QString::number(p1));
  report(rossi, beta, QDate(2024, 3, 3), 12, true, 0, QString::number(p2));
  report(rossi, beta, QDate(2024, 3, 4), 99);  // of no case

  const Report::PageModel m = stampa("PraticheRapportini");
  ASSERT_EQ(groups(m), 2);
  EXPECT_EQ(texts(m, "Intestazione", 0).first(), "Successione");
  EXPECT_EQ(texts(m, "Intestazione", 1).first(), "Fusione");
  // A case with no time reports forms no group.
  EXPECT_FALSE(allTexts(m).contains("Senza rapportini"));
  EXPECT_EQ(texts(m, "PieDiPagina", 0), (QStringList{"Totale Pratica", "€ 80,50"}));
  EXPECT_EQ(texts(m, "PieDiPagina", 1), (QStringList{"Totale Pratica", "€ 12,00"}));
  EXPECT_EQ(texts(m, "PieDiPaginaReport"), (QStringList{"Totale Generale", "€ 92,50"}));

  // One client and a period: the other case is gone, the lines are restricted.
  auto *w = open<FiltroReportPratiche>("PraticheRapportini");
  // Client alfa leaves out Fusione (beta); the end date of 1 March keeps only the 50 report, since
  // the 30.5 one is dated 2 March.
  w->Cliente->SetValue(alfa);
  period(w->Data_Fine, QDate(2024, 3, 1));
  w->Search->click();
  const Report::PageModel one = previews.previews.back().pages;
  ASSERT_EQ(groups(one), 1);
  EXPECT_EQ(texts(one, "PieDiPagina", 0), (QStringList{"Totale Pratica", "€ 50,00"}));
}

TEST_F(PraticheReportTest, CasesWithTheirActivities) {
  const qint32 p1 = pratica("Successione", QString::number(alfa), QDate(2024, 1, 5), "In Corso");
  pratica("Senza attivita", QString::number(alfa), QDate(2024, 1, 6), "In Corso");
  // The activity's state is Annullata, yet it is still printed; its detail line shows title, date,
  // planned time, estimated time and employee surname.
  db.exec(QString("INSERT INTO ACTIVITY (TITOLO,TIPO,STATO,EMPLOYEE_ID,DATA_PIANIFICATA,ORA_PIANIFICATA,"
                  "TEMPO_STIMATO,PRATICHE_ID) VALUES ('Visura','Appuntamento','Annullata',%1,%2,'09:30',"
                  "'01:00',%3)")
              .arg(rossi)
              .arg(DAL::SqlDate(QDate(2024, 2, 1)))
              .arg(p1));
  const Report::PageModel m = stampa("PraticheAttivita");
  ASSERT_EQ(groups(m), 1);
  EXPECT_EQ(texts(m, "Dettaglio"), (QStringList{"Visura", "01/02/2024", "09:30", "01:00", "Rossi"}));
}
