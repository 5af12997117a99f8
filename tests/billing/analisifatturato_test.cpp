#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "billing/analisifatturato.h"
#include "charts/charts.h"
#include "billing_fixture.h"
#include "controls/dtpicker.h"
#include "controls/help.h"

namespace {

class AnalisiFatturatoTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    prestazione = voce("Prestazione", 0, false, false);
    alfa = cliente("Alfa Srl");
    beta = cliente("Beta Spa");
  }
  AnalisiFatturato *apri() {
    QAction *entry = main->menuItem("AnalisiFatt");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    return qobject_cast<AnalisiFatturato *>(WindowRegistry::instance().existing("AnalisiFatturato"));
  }
  // "invoiced / drafts / to bill / total" as the labels show them.
  static QString cifre(const AnalisiFatturato *w) {
    return QStringList{w->Fatturato->text(), w->Bozze->text(), w->Rapportini->text(), w->Totale->text()}.join(
        " / ");
  }
  // The chart's series as "name=value".
  static QStringList grafico(const AnalisiFatturato *w) {
    QStringList out;
    for (const Charts::BarSet &s : w->MSChart1->shownBars().sets)
      out << s.name + "=" + QString::number(s.values.value(0));
    return out;
  }
  qint32 prestazione = 0, alfa = 0, beta = 0;
};

}  // namespace

TEST_F(AnalisiFatturatoTest, OpensOnThisYearUpToTodayWithZeroesWhenThereIsNothing) {
  AnalisiFatturato *w = apri();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Analisi Fatturato");
  EXPECT_EQ(w->DT_dataDa->date(), QDate(oggi().year(), 1, 1));
  EXPECT_EQ(w->DT_dataA->date(), oggi());
  EXPECT_EQ(w->HlpCliente->GetValue(), 0);
  EXPECT_EQ(cifre(w), "0 / 0 / 0 / 0");
  EXPECT_EQ(w->MSChart1->shownBars().title, "Prestazioni Fatturate / da Fatturare");
  EXPECT_EQ(grafico(w), QStringList({"Fatturato=0", "Bozze=0", "Da fatturare=0"}));
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AnalisiFatturatoTest, EachReportCountsOnceAndInvoicesComeBeforeDrafts) {
  const QDate inPeriodo(2024, 3, 5), primaDelPeriodo(2023, 12, 20);
  // In a draft and in an invoice: invoiced only.
  const qint32 fatturato = rapportino(alfa, prestazione, 1000, inPeriodo);
  // In two drafts: once among the drafts.
  const qint32 inDueBozze = rapportino(alfa, prestazione, 200, inPeriodo);
  // In a draft of the period and in an invoice of the year before: neither.
  const qint32 fatturatoPrima = rapportino(alfa, prestazione, 50000, inPeriodo);
  documento("Bozza", 1, alfa, {fatturato, inDueBozze, fatturatoPrima}, inPeriodo);
  documento("Bozza", 2, alfa, {inDueBozze}, inPeriodo);
  documento("Fattura", 1, alfa, {fatturato}, inPeriodo);
  documento("Fattura", 9, alfa, {fatturatoPrima}, primaDelPeriodo);
  // Billable, in no document: by its own date.
  rapportino(beta, prestazione, 34.5, inPeriodo);
  rapportino(beta, prestazione, 700, primaDelPeriodo);
  // Not to bill and in no document: nowhere.
  rapportino(beta, prestazione, 4000, inPeriodo, false);
  // In a document dated outside the period, though the report is inside it: not to bill any more.
  documento("Bozza", 3, beta, {rapportino(beta, prestazione, 60, inPeriodo)}, primaDelPeriodo);

  AnalisiFatturato *w = apri();
  EXPECT_EQ(cifre(w), "1000 / 200 / 34,5 / 1234,5");
  EXPECT_EQ(grafico(w), QStringList({"Fatturato=1000", "Bozze=200", "Da fatturare=34.5"}));

  // One client.
  w->HlpCliente->SetValue(beta);
  w->Search->click();
  EXPECT_EQ(cifre(w), "0 / 0 / 34,5 / 34,5");

  // The period reaching back: the year before's invoice, draft and report count too.
  w->HlpCliente->SetValue(0);
  w->DT_dataDa->setValue(QDate(2023, 12, 1));
  EXPECT_EQ(cifre(w), "0 / 0 / 34,5 / 34,5");  // nothing changes until "Search"
  w->Search->click();
  EXPECT_EQ(cifre(w), "51000 / 260 / 734,5 / 51994,5");
  EXPECT_EQ(boxes.count(), 0);
}
