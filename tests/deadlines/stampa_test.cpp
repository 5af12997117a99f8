/*
 * Tests the deadline print window. It previews deadlines from Data_Da on, up to an optional Data_A
 * and for an optional responsible employee. The list is either plain by date or grouped by client,
 * with an optional page break after each client. stampa() clicks Refresh, expects no message box,
 * and returns the pages of the newest recorded preview. detailLines turns those pages into one
 * "|"-joined string per printed row.
 */
#include <QCheckBox>
#include <QPushButton>

#include "controls/dtpicker.h"
#include "controls/help.h"
#include "deadlines/scadenzestampa.h"
#include "deadlines_fixture.h"
#include "report_rows.h"

namespace {

class ScadenzeStampaTest : public DeadlinesTest {
 protected:
  void SetUp() override {
    DeadlinesTest::SetUp();
    w = open<Scadenze_Stampa>("Scadenze_Stampa");
    ASSERT_TRUE(w);
  }
  const Report::PageModel &stampa() {
    w->Refresh->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(rec.previews.isEmpty());
    return rec.previews.last().pages;
  }

  Report::RecordingPreviewService rec;
  Scadenze_Stampa *w = nullptr;
};

TEST_F(ScadenzeStampaTest, ListRunsFromTheFirstDayOnByDateWithOptionalEmployees) {
  EXPECT_EQ(w->windowTitle(), "Stampa Scadenze");
  EXPECT_EQ(w->Data_Da->date(), oggi());
  // No end date is set at first, so the list runs open-ended from today.
  EXPECT_TRUE(w->Data_A->Value().isNull());
  EXPECT_EQ(w->Refresh->toolTip(), "Stampa");

  const qint32 alfa = cliente("Alfa"), beta = cliente("Beta"), iva = tipo("IVA"), f24 = tipo("F24");
  // Before the 1 March start set below, so it is not printed.
  scadenza(beta, iva, QDate(2024, 2, 29), "Prima");
  scadenza(beta, f24, QDate(2024, 3, 20), "Terza", QString::number(collega), "'2024-03-19'", "NULL", "NULL",
           QString::number(dipendente));
  scadenza(alfa, iva, QDate(2024, 3, 1), "Seconda");
  scadenza(alfa, iva, QDate(2024, 5, 2), "Quarta");
  // Deadlines whose client or type is missing are not printed.
  scadenza(alfa, 9999, QDate(2024, 3, 5), "Senza tipo");
  scadenza(9999, iva, QDate(2024, 3, 5), "Senza cliente");

  w->Data_Da->setValue(QDate(2024, 3, 1));
  const Report::PageModel &m = stampa();
  EXPECT_EQ(rec.previews.last().caption, "Stampa Scadenze");
  EXPECT_FALSE(rec.previews.last().modal);
  // Rows are ordered by date across clients, with empty cells where a deadline has no employee or
  // dates.
  EXPECT_EQ(detailLines(m),
            (QStringList{"01/03/2024|IVA||Alfa||Seconda", "20/03/2024|F24|Bianchi|Beta|19/03/2024|Terza",
                         "02/05/2024|IVA||Alfa||Quarta"}));
  ASSERT_TRUE(m.pages[0].find("lblStudio"));

  // Both dates the same day: that day only.
  w->Data_A->setValue(QDate(2024, 3, 20));
  w->Data_Da->setValue(QDate(2024, 3, 20));
  EXPECT_EQ(detailLines(stampa()), (QStringList{"20/03/2024|F24|Bianchi|Beta|19/03/2024|Terza"}));

  // The responsible employee filter.
  w->Data_A->setChecked(false);
  w->Data_Da->setValue(QDate(2024, 1, 1));
  w->Responsabile->SetValue(dipendente);
  // Only the deadline whose responsible is dipendente remains.
  EXPECT_EQ(detailLines(stampa()).size(), 1);
}

TEST_F(ScadenzeStampaTest, EveryPageHasTheTitleAndItsNumber) {
  const qint32 alfa = cliente("Alfa"), iva = tipo("IVA");
  // One deadline a day for 120 days makes the list run over more than one page.
  for (int i = 0; i < 120; ++i) scadenza(alfa, iva, QDate(2024, 3, 1).addDays(i), QString("S%1").arg(i));
  w->Data_Da->setValue(QDate(2024, 3, 1));
  const Report::PageModel &m = stampa();
  ASSERT_GE(m.pageCount(), 2);
  for (int p = 0; p < m.pageCount(); ++p) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(m.pages[p].findText("Lista Scadenze"));
    // Each page's number and total are computed over the whole print.
    EXPECT_TRUE(m.pages[p].findText(QString("Pagina %1 di %2").arg(p + 1).arg(m.pageCount())));
  }
  EXPECT_EQ(detailLines(m).size(), 120);
  EXPECT_TRUE(detailLines(m).first().startsWith("01/03/2024"));
}

TEST_F(ScadenzeStampaTest, PerClientByNameActiveClientsOnlyOnePageEach) {
  // The page-break option is usable only while the per-client grouping is on.
  EXPECT_FALSE(w->Break->isEnabled());
  w->RotturaCliente->setChecked(true);
  EXPECT_TRUE(w->Break->isEnabled());
  w->RotturaCliente->setChecked(false);
  EXPECT_FALSE(w->Break->isEnabled());

  const qint32 zeta = cliente("Zeta"), alfa = cliente("Alfa"), media = cliente("Media"), iva = tipo("IVA");
  const qint32 spento = cliente("Inattivo");
  db.exec(QString("UPDATE CLIENTI SET STATO=0 WHERE CLIENTI_ID=%1").arg(spento));
  // A supplier record, set apart from the clients by its TIPO_ANAGRAFICA.
  const qint32 fornitore = insert(
      "INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,STATO) VALUES ('Fornitore','Fornitore',-1)");
  const qint32 fuori = cliente("Fuori");
  scadenza(zeta, iva, QDate(2024, 3, 12), "Z1");
  scadenza(alfa, iva, QDate(2024, 3, 15), "A2");
  scadenza(alfa, iva, QDate(2024, 3, 11), "A1", QString::number(collega), "'2024-03-10'",
           QString::number(supervisore), "'2024-03-11'", QString::number(dipendente));
  scadenza(media, iva, QDate(2024, 4, 1), "M1");
  scadenza(spento, iva, QDate(2024, 3, 20), "I1");
  scadenza(fornitore, iva, QDate(2024, 3, 20), "F1");
  scadenza(fuori, iva, QDate(2024, 2, 1), "Fuori");

  w->RotturaCliente->setChecked(true);
  const Report::PageModel &m = stampa();
  EXPECT_EQ(rec.previews.last().caption, "Scadenze per cliente");
  QStringList gruppi;
  // Collects only client-name texts from the client header section, leaving out any other header
  // text.
  for (const Report::Page &p : m.pages)
    for (const Report::PlacedItem &it : p.items)
      if (it.sectionKind == Report::SectionKind::GroupHeader && it.kind == Report::PlacedItem::Kind::Text &&
          it.section == "TestaCliente" &&
          (it.text == "Alfa" || it.text == "Media" || it.text == "Zeta" || it.text == "Inattivo" ||
           it.text == "Fornitore" || it.text == "Fuori"))
        gruppi << it.text;
  // Groups are sorted by name and include active clients only; the inactive one, the supplier and
  // Fuori get none.
  EXPECT_EQ(gruppi, (QStringList{"Alfa", "Media", "Zeta"}));
  // Within a client, rows run by date: Alfa's 11 March comes before its 15 March, then Media, then
  // Zeta.
  EXPECT_EQ(detailLines(m), (QStringList{"11/03/2024|IVA|Bianchi|10/03/2024|Verdi|Rossi",
                                         "15/03/2024|IVA||||", "01/04/2024|IVA||||", "12/03/2024|IVA||||"}));
  EXPECT_EQ(m.pageCount(), 1);

  // With the break on, each of the three clients gets its own page.
  w->Break->setChecked(true);
  const Report::PageModel &pagine = stampa();
  ASSERT_EQ(pagine.pageCount(), 3);
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(pagine.pages[p].findText(QString("Pagina %1 di 3").arg(p + 1)));
  EXPECT_TRUE(pagine.pages[2].findText("Zeta"));

  // The plain list ignores the page break.
  w->RotturaCliente->setChecked(false);
  // The page-break option stays checked but has no effect on the plain list.
  EXPECT_TRUE(w->Break->isChecked());
  EXPECT_EQ(stampa().pageCount(), 1);
}

TEST_F(ScadenzeStampaTest, ASecondPrintReplacesTheOpenPreview) {
  const qint32 alfa = cliente("Alfa"), iva = tipo("IVA");
  scadenza(alfa, iva, QDate(2024, 3, 12), "Uno");
  stampa();
  // A guarded pointer goes null when the old preview widget is deleted.
  QPointer<QWidget> prima = w->preview();
  ASSERT_TRUE(prima);
  scadenza(alfa, iva, QDate(2024, 3, 13), "Due");
  EXPECT_EQ(detailLines(stampa()).size(), 2);
  // Runs pending deferred deletions, so a preview closed with deleteLater is really deleted before
  // the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(prima);
  EXPECT_TRUE(w->preview());
}

}  // namespace
