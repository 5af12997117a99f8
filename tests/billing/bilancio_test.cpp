/*
 * Tests two billing reports. Bilancio sums time-report costs by category. Its optional start and
 * end dates are switched on by checkboxes, an extended form lists items under each category, and
 * one category can be chosen. Parcelle_Cliente lists invoices grouped by client, or drafts of
 * every client together, from the totals stored for each document. Both fixtures open their window
 * from the main menu and read the preview back through colonna(), which gathers the text of every
 * report item with a given name.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>

#include "billing/bilancio.h"
#include "billing/parcellecliente.h"
#include "billing_fixture.h"
#include "controls/dtpicker.h"
#include "controls/help.h"

namespace {

class BilancioTest : public BillingTest {
 protected:
  // Returns the new id. Descriptions need not be unique, and the tests add "Contabilità" twice.
  qint32 categoria(const QString &d) {
    return insert(QString("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('%1')").arg(d));
  }
  qint32 voceDi(qint32 categoria, const QString &nome) {
    return insert(
        QString("INSERT INTO RAPPORTINI_VOCI (DESCRIZIONE,TIPO,CATEGORIE_ID) VALUES ('%1','Prestazione',%2)")
            .arg(nome)
            .arg(categoria));
  }
  // A time report whose cost is `importo` (its billed amount differs on purpose).
  void costo(qint32 voce, double importo, QDate data) {
    // IMPORTO_FATTURAZIONE is always 999, so any total that contains 999 shows the billed amount
    // was summed instead of the cost.
    insert(QString("INSERT INTO RAPPORTINI (DATA_CREAZIONE,RAPPORTINI_VOCI_ID,IMPORTO,IMPORTO_FATTURAZIONE) "
                   "VALUES ('%1',%2,%3,999)")
               .arg(data.toString(Qt::ISODate))
               .arg(voce)
               .arg(importo));
  }
  Bilancio *apri() {
    QAction *entry = main->menuItem("mnBilancio");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    return qobject_cast<Bilancio *>(WindowRegistry::instance().existing("Bilancio"));
  }
  // Names match case-insensitively, and texts keep the order of pages and then items.
  static QStringList colonna(const Report::PageModel &m, const QString &nome) {
    QStringList out;
    for (const auto &p : m.pages)
      for (const auto &it : p.items)
        if (it.name.compare(nome, Qt::CaseInsensitive) == 0) out << it.text;
    return out;
  }
};

}  // namespace

TEST_F(BilancioTest, AmountPattern) {
  const struct {
    double v;
    const char *text;
  } cases[] = {{1234.5, "€ 1234,5"}, {1234, "€ 1234"}, {0.5, "€ 0,5"}, {0, "€ 0"}};
  for (const auto &c : cases) EXPECT_EQ(formatoBilancio(c.v), QString::fromUtf8(c.text)) << c.v;
}

// Worked case with only the start date active: Contabilità sums both same-named categories, 100 +
// 50.5 + 30 = 180.5. Paghe is 200, because the 2023 report is before the start, and the total is
// 380.5. The report with no item is left out.
TEST_F(BilancioTest, TitlesSumsAndTheTwoForms) {
  const qint32 a = categoria("Contabilità"), b = categoria("Paghe"), a2 = categoria("Contabilità");
  const qint32 va = voceDi(a, "Registrazioni"), vb = voceDi(b, "Cedolini"), va2 = voceDi(a2, "Bilanci");
  costo(va, 100, QDate(2024, 1, 10));
  costo(va, 50.5, QDate(2024, 2, 10));
  costo(vb, 200, QDate(2024, 3, 31));
  costo(va2, 30, QDate(2024, 4, 1));     // after the period's end
  costo(vb, 1000, QDate(2023, 12, 31));  // before its start
  insert("INSERT INTO RAPPORTINI (DATA_CREAZIONE,IMPORTO) VALUES ('2024-02-01',77)");  // no item

  Bilancio *w = apri();
  ASSERT_TRUE(w);
  // The start date begins unchecked. After setValue the header shows it, while the end date is
  // unchecked explicitly, so only the start bounds the first run.
  EXPECT_FALSE(w->Data_Ini->isChecked());
  w->Data_Ini->setValue(QDate(2024, 1, 1));
  w->Data_Fine->setValue(QDate(2024, 3, 31));
  w->Data_Fine->setChecked(false);
  w->Search_Click();
  ASSERT_EQ(previews.previews.size(), 1);
  // The summary preview opens in a window and is not modal.
  Report::RecordingPreviewService::Preview p = previews.previews.last();
  EXPECT_FALSE(p.modal);
  EXPECT_EQ(p.caption, "Bilancio");
  EXPECT_TRUE(p.window);
  EXPECT_EQ(colonna(p.pages, "lblIntestazione"), QStringList({"Bilancio dal 01/01/2024"}));
  // Same description, one line; the year 2024 only.
  EXPECT_EQ(colonna(p.pages, "TextBox1"), QStringList({"Contabilità", "Paghe"}));
  EXPECT_EQ(colonna(p.pages, "TextBox2"), QStringList({"€ 180,5", "€ 200"}));
  EXPECT_EQ(colonna(p.pages, "Function1"), QStringList({"€ 380,5"}));

  w->Data_Fine->setChecked(true);
  w->Search_Click();
  p = previews.previews.last();
  EXPECT_EQ(colonna(p.pages, "lblIntestazione"), QStringList({"Bilancio dal 01/01/2024 al 31/03/2024"}));
  // With the end date active, the April report drops out: 150.5 + 200 = 350.5.
  EXPECT_EQ(colonna(p.pages, "TextBox2"), QStringList({"€ 150,5", "€ 200"}));
  EXPECT_EQ(colonna(p.pages, "Function1"), QStringList({"€ 350,5"}));

  // Extended: one group per category with its items.
  w->Data_Ini->setChecked(false);
  // With no dates at all, the 2023 report counts: Paghe becomes 200 + 1000 = 1200.
  w->Data_Fine->setChecked(false);
  w->Esteso->setChecked(true);
  w->Search_Click();
  p = previews.previews.last();
  EXPECT_EQ(p.caption, "Bilancio Esteso");
  EXPECT_FALSE(p.modal);
  EXPECT_EQ(colonna(p.pages, "lblIntestazione"), QStringList({"Bilancio"}));
  EXPECT_EQ(colonna(p.pages, "TextBox1"), QStringList({"Contabilità", "Paghe"}));
  EXPECT_EQ(colonna(p.pages, "TextBox2"), QStringList({"€ 180,5", "€ 1200"}));
  // The extended form lists each category's items under it, and the item lines give the same sums
  // per category.
  EXPECT_EQ(colonna(p.pages, "TextBox3"), QStringList({"Bilanci", "Registrazioni", "Cedolini"}));
  EXPECT_EQ(colonna(p.pages, "TextBox4"), QStringList({"€ 30", "€ 150,5", "€ 1200"}));
  EXPECT_EQ(colonna(p.pages, "Function1"), QStringList({"€ 1380,5"}));

  // One category.
  w->Categoria->SetValue(b);
  // Choosing category b limits the summary to Paghe, with no dates: 1200.
  w->Esteso->setChecked(false);
  w->Search_Click();
  p = previews.previews.last();
  EXPECT_EQ(colonna(p.pages, "TextBox1"), QStringList({"Paghe"}));
  EXPECT_EQ(colonna(p.pages, "Function1"), QStringList({"€ 1200"}));
  // Each of the four runs adds one preview.
  EXPECT_EQ(previews.previews.size(), 4);
}

namespace {

class ParcelleTest : public BillingTest {
 protected:
  // Stores the totals row of document f: total, withholding and pension fund.
  void totali(qint32 f, double t, double r, double c) {
    db.exec(QString("INSERT INTO FATTURE_TOTALI (FATTURA,TOTALE_DOCUMENTO,RITENUTA_ACCONTO,CASSA_PREVIDENZA) "
                    "VALUES (%1,%2,%3,%4)")
                .arg(f)
                .arg(t)
                .arg(r)
                .arg(c));
  }
  Parcelle_Cliente *apri() {
    QAction *entry = main->menuItem("mnParcelle_Emesse");
    EXPECT_TRUE(entry && entry->isEnabled());
    if (entry) entry->trigger();
    return qobject_cast<Parcelle_Cliente *>(WindowRegistry::instance().existing("Parcelle_Cliente"));
  }
  static QStringList colonna(const Report::PageModel &m, const QString &nome) {
    QStringList out;
    for (const auto &p : m.pages)
      for (const auto &it : p.items)
        if (it.name.compare(nome, Qt::CaseInsensitive) == 0) out << it.text;
    return out;
  }
};

}  // namespace

// Gamma has only a draft, so it is missing from the invoice lists. Alfa's invoices sum to 1000 +
// 500 = 1500 and Beta's to 300.
TEST_F(ParcelleTest, InvoicesByClientAndDraftsOfEveryClient) {
  const qint32 alfa = cliente("Alfa"), beta = cliente("Beta"), gamma = cliente("Gamma");
  totali(documento("Fattura", 1, alfa, {}, QDate(2024, 6, 1)), 1000, 0, 1234.5);
  totali(documento("Fattura", 2, alfa, {}, QDate(2024, 6, 20)), 500, 100, 0);
  totali(documento("Fattura", 3, beta, {}, QDate(2024, 7, 1)), 300, 0, 0);
  totali(documento("Bozza", 1, gamma, {}, QDate(2024, 6, 2)), 40, 0, 0);  // drafts only
  totali(documento("Bozza", 2, beta, {}, QDate(2024, 6, 3)), 60, 0, 0);

  Parcelle_Cliente *w = apri();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Parcelle Emesse");
  EXPECT_FALSE(w->Data_Da->isChecked());
  EXPECT_FALSE(w->Data_A->isChecked());
  EXPECT_EQ(w->Data_Da->date(), oggi());
  EXPECT_EQ(w->Data_A->date(), QDate(2024, 7, 14));

  // Button 1 selects invoices and button 0 drafts, as the expected titles show.
  w->Tipo->button(1)->click();
  w->Raggruppamento->setChecked(true);
  w->Refresh_Click();
  ASSERT_EQ(previews.previews.size(), 1);
  auto p = previews.previews.last();
  EXPECT_FALSE(p.modal);
  EXPECT_EQ(p.caption, "Parcelle per clienti");
  EXPECT_EQ(colonna(p.pages, "lblTitolo").value(0), "Lista Parcelle per cliente");
  EXPECT_EQ(colonna(p.pages, "tbCliente"), QStringList({"Alfa", "Beta"}));
  EXPECT_EQ(colonna(p.pages, "lblTot"), QStringList({"Totale Cliente:", "Totale Cliente:"}));
  EXPECT_EQ(colonna(p.pages, "Somma"), QStringList({"€ 1.500,00", "€ 300,00"}));
  // Grouped by client, the client column of each of the three detail rows is blank.
  EXPECT_EQ(colonna(p.pages, "TextBox3"), QStringList({"", "", ""}));
  // A zero withholding or fund prints as a plain "0", a nonzero one as a euro amount.
  EXPECT_EQ(colonna(p.pages, "Ritenuta"), QStringList({"0", "€ 100,00", "0"}));
  EXPECT_EQ(colonna(p.pages, "Cassa"), QStringList({"€ 1.234,50", "0", "0"}));

  // Drafts, every client in one group.
  w->Tipo->button(0)->click();
  w->Raggruppamento->setChecked(false);
  w->Refresh_Click();
  p = previews.previews.last();
  EXPECT_EQ(colonna(p.pages, "lblTitolo").value(0), "Lista Bozze (tutti i clienti)");
  EXPECT_EQ(colonna(p.pages, "tbCliente"), QStringList({"(Tutti i Clienti)"}));
  QStringList nomi = colonna(p.pages, "TextBox3");
  // Only the set of draft clients is checked, so their order is not.
  nomi.sort();
  EXPECT_EQ(nomi, QStringList({"Beta", "Gamma"}));
  EXPECT_EQ(colonna(p.pages, "lblTot"), QStringList({"Totale:"}));
  // The two drafts: 40 + 60 = 100.
  EXPECT_EQ(colonna(p.pages, "Somma"), QStringList({"€ 100,00"}));

  // Grouped again, with a period: the caption is back and the dates bound the documents.
  w->Tipo->button(1)->click();
  w->Raggruppamento->setChecked(true);
  w->Data_Da->setValue(QDate(2024, 6, 10));
  w->Data_A->setValue(QDate(2024, 6, 30));
  // From 10 to 30 June only Alfa's invoice 2, dated 20 June, is left: 500.
  w->Refresh_Click();
  p = previews.previews.last();
  EXPECT_EQ(colonna(p.pages, "tbCliente"), QStringList({"Alfa"}));
  EXPECT_EQ(colonna(p.pages, "lblTot"), QStringList({"Totale Cliente:"}));
  EXPECT_EQ(colonna(p.pages, "Somma"), QStringList({"€ 500,00"}));
  EXPECT_EQ(colonna(p.pages, "TextBox1"), QStringList({"2"}));
  EXPECT_EQ(colonna(p.pages, "TextBox2"), QStringList({"20/06/2024"}));
}
