/*
 * Checks the printed billing document: its letterhead, addressee, rows and totals as laid out on
 * each page, its PDF text and proposed file name, and the billing wizard that saves and prints.
 * The fixture sets up a 20% VAT code, a fee item and a client with a shipping address. Each test
 * stores a document with its reports and a totals row. stampa then applies the filter to
 * dteBozzeFatture and runs dtrBozzeFatture's MakeReport, expecting exactly one new modal preview,
 * and returns that preview's pages. testo and colonna read item texts by name from a page, and
 * writePdf is always called after a print.
 */
#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include "pdftext.h"
#include "billing/stampadocumento.h"
#include "report/textmetrics.h"
#include "billing/wizardparcellazione.h"
#include "billing_fixture.h"
#include "controls/help.h"
#include "controls/lookup.h"
#include "services/costicliente.h"

namespace {

class StampaDocumentoTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    iva20 = codiceIva("20", 20);
    onorari = voce("Prestazione", iva20, true, true, "Consulenza");
    cli = cliente("Alfa Srl");
    // Shipping name, street, postcode and city are set but no shipping province, so the address
    // ends "43100 Parma" with no bracketed province; the Beta case adds one.
    db.exec(QString("UPDATE CLIENTI SET RAGIONE_SOCIALE_SPED='Alfa Srl',INDIRIZZO_SPED='Via Po 2',"
                    "CAP_SPED='43100',CITTA_SPED='Parma' WHERE CLIENTI_ID=%1")
                .arg(cli));
  }
  // The office's single row.
  void studio(const QString &stampa) {
    // Deleting first keeps exactly one row. stampa is spliced into the SQL as it stands, so
    // callers pass a literal such as -1, 0 or NULL.
    db.exec("DELETE FROM STUDIO");
    db.exec(
        "INSERT INTO STUDIO (RAGIONE_SOCIALE,INDIRIZZO,CAP,CITTA,PROVINCIA,PARTITA_IVA,CODICE_FISCALE,"
        "STAMPA_INTESTAZIONE_FT) VALUES ('Studio Rossi','Via Roma 1','43100','Parma','PR ','01234567890',"
        "'RSSMRA80A01G337X'," +
        stampa + ")");
  }
  void totali(qint32 fattura, double t, double iva, double r, double c) {
    // %2 fills both the taxable and the document total. arg without %L writes a point as the
    // decimal separator, which the SQL needs.
    db.exec(QString("INSERT INTO FATTURE_TOTALI (FATTURA,TOTALE_IMPONIBILE,TOTALE_IVA,TOTALE_DOCUMENTO,"
                    "RITENUTA_ACCONTO,CASSA_PREVIDENZA) VALUES (%1,%2,%3,%2,%4,%5)")
                .arg(fattura)
                .arg(t)
                .arg(iva)
                .arg(r)
                .arg(c));
  }
  // The printed pages, as the preview shows them.
  Report::PageModel stampa(qint32 fattura, qint32 cliente) {
    // The filter goes to dteBozzeFatture before dtrBozzeFatture builds the report. Counting
    // previews first makes sure this call, and not an earlier one, produced the pages returned.
    dteBozzeFatture::instance().AppliFilter(fattura, cliente);
    const int prima = previews.previews.size();
    dtrBozzeFatture::instance().MakeReport(DAL::GetEsclusioniCliente(QString::number(cliente)));
    EXPECT_EQ(previews.previews.size(), prima + 1);
    EXPECT_TRUE(previews.previews.last().modal);
    EXPECT_EQ(previews.previews.last().caption, "Stampa Bozze/Fatture");
    return previews.previews.last().pages;
  }
  static QString testo(const Report::Page &p, const QString &nome) {
    const Report::PlacedItem *it = p.find(nome);
    // "<assente>" tells an item missing from the page apart from one printed empty; the VAT rows
    // and lblcont rely on that difference.
    return it ? it->text : QStringLiteral("<assente>");
  }
  // The texts of one column, row by row.
  static QStringList colonna(const Report::Page &p, const QString &nome) {
    QStringList out;
    // Collects every item whose name matches, ignoring case, in the page's item order, which gives
    // one entry per printed row.
    for (const auto &it : p.items)
      if (it.name.compare(nome, Qt::CaseInsensitive) == 0) out << it.text;
    return out;
  }
  // The first example of the totals: fee 1000, contribution 2% on VAT 20%, withholding 20%.
  qint32 primoEsempio(qint32 cliente) {
    impostazioni(true, 2, true, 20, false, iva20);
    const qint32 d = documento("Bozza", 1, cliente, {rapportino(cliente, onorari, 1000)});
    // A fee of 1000 plus a 2% contribution gives a taxable 1020; VAT at 20% of that is 204, and
    // withholding at 20% of the fee is 200.
    totali(d, 1020, 204, 200, 20);
    return d;
  }
  // The billing wizard, opened from its menu entry.
  Wizard_Parcellazione *wizard() {
    // Opened through the main window's menu action. The window is then looked up by name, which
    // gives null if none is open or it is of another type.
    QAction *entry = main->menuItem("mnParcellazione");
    EXPECT_TRUE(entry);
    if (entry) entry->trigger();
    return qobject_cast<Wizard_Parcellazione *>(WindowRegistry::instance().existing("Wizard_Parcellazione"));
  }
  qint32 iva20 = 0, onorari = 0, cli = 0;
};

}  // namespace

TEST_F(StampaDocumentoTest, LetterheadOnlyWhenTheOfficeAsksAndTheClientsAddress) {
  const qint32 cp = insert("INSERT INTO CONDIZIONI_PAGAMENTO (DESCRIZIONE) VALUES ('Rimessa diretta 30 gg')");
  db.exec(QString("UPDATE CLIENTI SET CONDIZIONE_PAGAMENTO=%1 WHERE CLIENTI_ID=%2").arg(cp).arg(cli));
  const qint32 d = primoEsempio(cli);
  const struct {
    const char *stampa;
    bool scritta;
  } cases[] = {{"-1", true}, {"0", false}, {"NULL", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stampa);
    studio(c.stampa);
    const Report::Page p = stampa(d, cli).pages.value(0);
    // The trailing space the office row stores after PR is gone in "Parma(PR)".
    EXPECT_EQ(testo(p, "lblStudio"),
              c.scritta ? "Studio Rossi\nVia Roma 1 43100 Parma(PR)\nPartita Iva     01234567890\n"
                          "Cod. Fiscale    RSSMRA80A01G337X"
                        : "");
    EXPECT_EQ(testo(p, "LblTitolo"), "Spettabile");
    EXPECT_EQ(testo(p, "lblCliente"), "Alfa Srl\nVia Po 2\n43100 Parma");
    EXPECT_EQ(testo(p, "lblDesc_Pag"), "Rimessa diretta 30 gg");
    EXPECT_EQ(testo(p, "lblTipo"), "Bozza");
    EXPECT_EQ(testo(p, "lblNumero"), "1");
    EXPECT_EQ(testo(p, "lblData"), "14/06/2024");
    // 1020 taxable plus 204 VAT is 1224 gross; less the 200 withholding, that gives 1024.
    EXPECT_EQ(testo(p, "lblTotNetto"), "€ 1.024,00");
  }
  // A salutation and a province of its own.
  const qint32 beta = cliente("Beta");
  db.exec(
      QString(
          "UPDATE CLIENTI SET TITOLO='Egregio Dott.',RAGIONE_SOCIALE_SPED='Beta',INDIRIZZO_SPED='Via Emilia',"
          "CAP_SPED='42100',CITTA_SPED='Reggio',PROVINCIA_SPED='RE' WHERE CLIENTI_ID=%1")
          .arg(beta));
  const Report::Page p =
      stampa(documento("Bozza", 2, beta, {rapportino(beta, onorari, 10)}), beta).pages.value(0);
  EXPECT_EQ(testo(p, "LblTitolo"), "Egregio Dott.");
  EXPECT_EQ(testo(p, "lblCliente"), "Beta\nVia Emilia\n42100 Reggio(RE)");
  // Beta has no payment condition, so its description prints empty and does not carry over Alfa's.
  EXPECT_EQ(testo(p, "lblDesc_Pag"), "");
}

// A client saved with its seat's data only: the document is addressed to the seat, with the
// VAT number, on the page and in the PDF; shipping data, where present, win, the client's VAT
// number still under them.
TEST_F(StampaDocumentoTest, WithoutAShippingAddressTheClientsOwnAddressAndVatNumberArePrinted) {
  const qint32 sede = insert(
      "INSERT INTO CLIENTI (TIPO_ANAGRAFICA,RAGIONE_SOCIALE,PARTITA_IVA,INDIRIZZO,CAP,CITTA,PROVINCIA) "
      "VALUES ('Cliente','Gamma Snc','09876543210','Corso Italia 5','20100','Milano','MI')");
  const qint32 d = documento("Bozza", 3, sede, {rapportino(sede, onorari, 100)});
  totali(d, 100, 20, 0, 0);
  // NULL and an empty string both fall back to the seat. The third case has a shipping street and
  // name but no postcode or city, which leaves a line holding one space; the VAT number still
  // closes the block.
  const struct {
    const char *spedizione;
    const char *indirizzo;
  } cases[] = {
      {"NULL", "Gamma Snc\nCorso Italia 5\n20100 Milano(MI)\nP.IVA 09876543210"},
      {"''", "Gamma Snc\nCorso Italia 5\n20100 Milano(MI)\nP.IVA 09876543210"},
      {"'Magazzino'", "Gamma Snc\nMagazzino\n \nP.IVA 09876543210"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.spedizione);
    db.exec(QString("UPDATE CLIENTI SET INDIRIZZO_SPED=%1 WHERE CLIENTI_ID=%2").arg(c.spedizione).arg(sede));
    // The shipping name is set only for the last case and stays set until the cleanup below.
    if (QString(c.spedizione) == "'Magazzino'")
      db.exec(QString("UPDATE CLIENTI SET RAGIONE_SOCIALE_SPED='Gamma Snc' WHERE CLIENTI_ID=%1").arg(sede));
    EXPECT_EQ(testo(stampa(d, sede).pages.value(0), "lblCliente"), QString::fromUtf8(c.indirizzo));
  }

  db.exec(QString("UPDATE CLIENTI SET INDIRIZZO_SPED=NULL,RAGIONE_SOCIALE_SPED=NULL WHERE CLIENTI_ID=%1").arg(sede));
  // writePdf follows a print, and this print shows the seat address again now that the shipping
  // data is cleared.
  stampa(d, sede);
  QTemporaryDir dir;
  const QString pdf = dir.filePath("documento.pdf");
  ASSERT_TRUE(dtrBozzeFatture::instance().writePdf(pdf));
  const QString out = pdfText(pdf);
  for (const char *t : {"Spettabile", "Gamma Snc", "Corso Italia 5", "20100 Milano(MI)", "P.IVA 09876543210"})
    EXPECT_TRUE(out.contains(QString::fromUtf8(t))) << t << "\n" << out.toStdString();
}

TEST_F(StampaDocumentoTest, RowsByDateWithTheirAmountInTheirOwnColumn) {
  const qint32 spese = voce("Spesa", iva20, false, false, "Bolli");
  const qint32 fondi = voce("Fondo", 0, false, false, "Anticipo");
  const qint32 fee = rapportino(cli, onorari, 1234.5, QDate(2024, 5, 3));
  const qint32 spesa = rapportino(cli, spese, 16, QDate(2024, 5, 1));
  const qint32 fondo = rapportino(cli, fondi, 50, QDate(2024, 5, 2));
  db.exec(QString("UPDATE RAPPORTINI SET TEMPO_IMPIEGATO='01:30:00' WHERE RAPPORTINI_ID=%1").arg(fee));
  db.exec(QString("UPDATE RAPPORTINI SET QUANTITA=3 WHERE RAPPORTINI_ID=%1").arg(spesa));
  db.exec("UPDATE RAPPORTINI_VOCI SET UM='pz'");
  const qint32 d = documento("Bozza", 1, cli, {fee, spesa, fondo});
  totali(d, 1300.5, 250.1, 0, 0);
  const Report::Page p = stampa(d, cli).pages.value(0);
  // Rows print by date, not in the order listed: the expense of 1 May, the fund of 2 May, then the
  // fee of 3 May. Each amount sits in its type's column (fee, expense, fund), with € 0,00 in the
  // other two.
  EXPECT_EQ(colonna(p, "TextBox2"), QStringList({"01/05/2024", "02/05/2024", "03/05/2024"}));
  EXPECT_EQ(colonna(p, "TextBox3"), QStringList({"Bolli", "Anticipo", "Consulenza"}));
  EXPECT_EQ(colonna(p, "TextBox4"), QStringList({"€ 0,00", "€ 0,00", "€ 1.234,50"}));
  EXPECT_EQ(colonna(p, "TextBox5"), QStringList({"€ 16,00", "€ 0,00", "€ 0,00"}));
  EXPECT_EQ(colonna(p, "TextBox6"), QStringList({"€ 0,00", "€ 50,00", "€ 0,00"}));
  // The expense shows its QUANTITA, and the fee shows its TEMPO_IMPIEGATO cut to hours and
  // minutes.
  EXPECT_EQ(colonna(p, "Quantita").value(0), "3");
  EXPECT_EQ(colonna(p, "Quantita").value(2), "01:30");
  EXPECT_EQ(colonna(p, "Um"), QStringList({"pz", "pz", "pz"}));
  EXPECT_EQ(testo(p, "lblPrestazioni"), "€ 1.234,50");
  EXPECT_EQ(testo(p, "lblSpese"), "€ 16,00");
  EXPECT_EQ(testo(p, "lblAnticipazioni"), "€ 50,00");
  // The fund counts both as an advance and among the funds taken off the net total.
  EXPECT_EQ(testo(p, "lblTotFondi"), "€ 50,00");
  EXPECT_EQ(testo(p, "lblTotNetto"), "€ 1.500,60");  // 1300,5 + 250,1 - 50
  EXPECT_EQ(testo(p, "lblRitenutaPer"), "");         // no withholding in this office
  EXPECT_EQ(testo(p, "lblDescRitenuta"), "");
}

TEST_F(StampaDocumentoTest, TheFirstExampleOfTheTotals) {
  studio("-1");
  const Report::PageModel m = stampa(primoEsempio(cli), cli);
  ASSERT_EQ(m.pageCount(), 1);
  const Report::Page &p = m.pages[0];
  const QStringList texts = p.texts();
  EXPECT_TRUE(texts.contains("Pagina 1 di 1"));
  EXPECT_TRUE(testo(p, "lblStudio").startsWith("Studio Rossi\nVia Roma 1"))
      << testo(p, "lblStudio").toStdString();
  // There is one VAT row, the 20% code over 1020; the second row prints empty rather than being
  // absent. The withholding base is the fee of 1000, not the taxable 1020. lblcont exists only on
  // a page that continues.
  const struct {
    const char *name, *text;
  } attesi[] = {{"CIva1", "20"},
                {"DescIva1", "Iva 20"},
                {"ImpIva1", "€ 1.020,00"},
                {"ImportoIva1", "€ 204,00"},
                {"CIva2", ""},
                {"lblRitenutaPer", "20,00%"},
                {"lblDescRitenuta", "Ritenuta d'acconto"},
                {"lblImpRa", "€ 1.000,00"},
                {"lblRitenutaImp", "€ 200,00"},
                {"lblRitenuta2", "€ 200,00"},
                {"lblCassa", "€ 20,00"},
                {"lblPrestazioni", "€ 1.000,00"},
                {"lblTotDocumento", "€ 1.020,00"},
                {"lblTotIva", "€ 204,00"},
                {"lblTotLordo", "€ 1.224,00"},
                {"lblTotFondi", "€ 0,00"},
                {"lblTotNetto", "€ 1.024,00"},
                {"lblcont", "<assente>"}};
  for (const auto &a : attesi) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(testo(p, a.name), QString::fromUtf8(a.text));
  }

  // The PDF of the same print.
  QTemporaryDir dir;
  // The PDF of this print must carry the same letterhead, page count and totals as the preview.
  const QString pdf = dir.filePath("documento.pdf");
  ASSERT_TRUE(dtrBozzeFatture::instance().writePdf(pdf));
  const QString out = pdfText(pdf);
  for (const char *t :
       {"Studio Rossi", "Partita Iva", "Pagina 1 di 1", "TOTALE NETTO", "€ 1.024,00", "€ 1.224,00"})
    EXPECT_TRUE(out.contains(QString::fromUtf8(t))) << t;
}

TEST_F(StampaDocumentoTest, TotalsOnTheLastPageOnly) {
  QList<qint32> ids;
  // Fifteen rows of 10, one per day, overflow a single page.
  for (int i = 0; i < 15; ++i) ids << rapportino(cli, onorari, 10, QDate(2024, 5, 1).addDays(i));
  const qint32 d = documento("Bozza", 1, cli, ids);
  totali(d, 150, 30, 0, 0);
  const Report::PageModel m = stampa(d, cli);
  ASSERT_EQ(m.pageCount(), 2);
  EXPECT_TRUE(m.pages[0].texts().contains("Pagina 1 di 2"));
  EXPECT_TRUE(m.pages[1].texts().contains("Pagina 2 di 2"));
  // Amounts print only on the last page, 150 + 30 = 180; the first page keeps the captions and
  // prints Continua instead.
  EXPECT_EQ(testo(m.pages[0], "lblTotNetto"), "");
  EXPECT_EQ(testo(m.pages[0], "lblPrestazioni"), "");
  EXPECT_EQ(testo(m.pages[0], "lblcont"), "Continua");
  EXPECT_TRUE(m.pages[0].texts().contains("TOTALE NETTO"));
  EXPECT_EQ(testo(m.pages[1], "lblTotNetto"), "€ 180,00");
  EXPECT_EQ(testo(m.pages[1], "lblPrestazioni"), "€ 150,00");
  EXPECT_EQ(testo(m.pages[1], "lblcont"), "<assente>");

  // A report of another item type is counted, not printed: the totals still print.
  const qint32 altra = voce("Altro", 0, false, false);
  // The Altro report is left out of the rows, so one row prints, yet the stored totals, 10 + 2 =
  // 12, still print.
  const qint32 d2 = documento("Bozza", 2, cli, {rapportino(cli, onorari, 10), rapportino(cli, altra, 5)});
  totali(d2, 10, 2, 0, 0);
  const Report::PageModel m2 = stampa(d2, cli);
  ASSERT_EQ(m2.pageCount(), 1);
  EXPECT_EQ(colonna(m2.pages[0], "TextBox3").size(), 1);
  EXPECT_EQ(testo(m2.pages[0], "lblTotNetto"), "€ 12,00");

  // No report at all: still the totals.
  const qint32 d3 = documento("Bozza", 3, cli, {});
  totali(d3, 0, 0, 0, 0);
  EXPECT_EQ(testo(stampa(d3, cli).pages.value(0), "lblTotNetto"), "€ 0,00");

  // Five VAT codes: the fifth in the report footer, on the page of the amounts.
  QList<qint32> cinque;
  for (int i = 1; i <= 5; ++i) {
    // Codes C1 to C5 carry rates 1 to 5, each on a report of 100. VAT is 1+2+3+4+5 = 15, the net
    // is 500 + 15 = 515, and the fifth code's 5,00 lands in the PieReport section of the last
    // page.
    const qint32 c = codiceIva(QString("C%1").arg(i), i);
    cinque << rapportino(cli, voce("Prestazione", c, false, false), 100);
  }
  const qint32 d4 = documento("Bozza", 4, cli, cinque);
  totali(d4, 500, 15, 0, 0);
  const Report::PageModel m4 = stampa(d4, cli);
  const Report::Page &ultima = m4.pages.last();
  EXPECT_EQ(testo(ultima, "lblTotNetto"), "€ 515,00");
  QStringList codici;
  for (int i = 1; i <= 5; ++i) codici << testo(ultima, QString("CIva%1").arg(i));
  EXPECT_EQ(codici, QStringList({"C1", "C2", "C3", "C4", "C5"}));
  ASSERT_NE(ultima.find("ImportoIva5"), nullptr);
  EXPECT_EQ(ultima.find("ImportoIva5")->section, "PieReport");
  EXPECT_EQ(testo(ultima, "ImportoIva5"), "€ 5,00");

  // The next print of a document with fewer codes has no fifth row.
  EXPECT_EQ(testo(stampa(d3, cli).pages.value(0), "CIva5"), "<assente>");
}

TEST_F(StampaDocumentoTest, ExclusionsWithholdingAndAMissingContributionCode) {
  // A client without VAT: empty table, the stored VAT in the summary.
  const qint32 senzaIva = cliente("Esente", true, false);
  // The settings carry no contribution and no withholding, while the document still stores 7 of
  // VAT and 20 of withholding.
  impostazioni(false, 0, false, 0, false, 0);
  const qint32 d = documento("Bozza", 1, senzaIva, {rapportino(senzaIva, onorari, 100)});
  totali(d, 100, 7, 20, 0);
  Report::Page p = stampa(d, senzaIva).pages.value(0);
  EXPECT_EQ(testo(p, "CIva1"), "");
  EXPECT_EQ(testo(p, "ImpIva1"), "");
  EXPECT_EQ(testo(p, "lblTotIva"), "€ 7,00");
  // No withholding applied: empty labels, the stored one still subtracted.
  for (const char *n : {"lblRitenutaPer", "lblDescRitenuta", "lblImpRa", "lblRitenutaImp", "lblRitenuta2"})
    EXPECT_EQ(testo(p, n), "") << n;
  // 100 taxable plus 7 VAT, less the stored 20, gives 87.
  EXPECT_EQ(testo(p, "lblTotNetto"), "€ 87,00");

  // A client excluded from withholding prints 0% whatever the wizard left behind.
  const qint32 senzaRa = cliente("Senza ritenuta", false, true);
  impostazioni(false, 0, true, 20, false, 0);
  const qint32 d2 = documento("Bozza", 2, senzaRa, {rapportino(senzaRa, onorari, 100)});
  totali(d2, 100, 20, 0, 0);
  // The leftover value is written through the reference PercentualeRa returns; none of 0, 20 or 4
  // shows on this client's print.
  for (double lasciata : {0.0, 20.0, 4.0}) {
    PercentualeRa() = lasciata;
    EXPECT_EQ(testo(stampa(d2, senzaRa).pages.value(0), "lblRitenutaPer"), "0,00%");
  }
  PercentualeRa() = 0;
  // With the leftover at 0, a client who is not excluded still prints 20,00%, so the printed rate
  // is not read from that value.
  EXPECT_EQ(testo(stampa(primoEsempio(cli), cli).pages.value(0), "lblRitenutaPer"), "20,00%");

  // The contribution's VAT code is gone: told once, no contribution row.
  impostazioni(true, 2, false, 0, false, 999);
  // boxExpected must come before the print that raises the message; the table then keeps only the
  // fee's 20% row on 100.
  boxExpected();
  p = stampa(d2, senzaRa).pages.value(0);
  expectBox(
      "Il codice iva della cassa previdenza indicato nei dati dello studio non esiste,controllare le "
      "impostazione dal menu amministrazione",
      "Errore codici iva");
  EXPECT_EQ(testo(p, "CIva1"), "20");
  EXPECT_EQ(testo(p, "ImpIva1"), "€ 100,00");
  EXPECT_EQ(testo(p, "CIva2"), "");
  EXPECT_EQ(testo(p, "lblTotIva"), "€ 20,00");
}

TEST_F(StampaDocumentoTest, ANoteLongerThanAPageStopsAboveTheTotals) {
  QString nota;
  // Two hundred note lines with \r\n endings, far more than a page holds.
  for (int i = 1; i <= 200; ++i) nota += QString("Riga di nota numero %1\r\n").arg(i);
  const qint32 r = rapportino(cli, onorari, 10);
  db.exec(QString("UPDATE RAPPORTINI SET NOTE_ESTESE='%1' WHERE RAPPORTINI_ID=%2").arg(nota).arg(r));
  const qint32 corta = rapportino(cli, onorari, 5, QDate(2024, 5, 3));
  db.exec(QString("UPDATE RAPPORTINI SET NOTE_ESTESE='Breve nota' WHERE RAPPORTINI_ID=%1").arg(corta));
  const qint32 d = documento("Bozza", 1, cli, {r, corta});
  totali(d, 15, 3, 0, 0);
  const Report::PageModel m = stampa(d, cli);
  for (const Report::Page &p : m.pages) {
    const Report::PlacedItem *piede = p.find("lblPrestazioni");
    ASSERT_NE(piede, nullptr);
    for (const auto &it : p.items) {
      if (it.name != "TextBox1") continue;
      EXPECT_LT(it.rect.bottom(), piede->rect.top() - 400) << it.text.left(30).toStdString();
      // The long note is cut before the totals: its first line shows without the \r and its last
      // line is the ellipsis. The short note prints whole.
      if (it.text.startsWith("Riga")) {
        EXPECT_EQ(it.lines.last(), "…");
        EXPECT_EQ(it.lines.value(0), "Riga di nota numero 1");
      } else {
        EXPECT_EQ(it.text, "Breve nota");
      }
    }
  }
  // 15 taxable plus 3 VAT gives 18 on the last page.
  EXPECT_EQ(testo(m.pages.last(), "lblTotNetto"), "€ 18,00");
}

// Fees of 468,60 with a 4% contribution on the 22% code: the contribution is 18,744, printed
// 18,74, and it is 18,74 that joins the VAT base; the VAT is 22% of the printed 487,34. The
// wizard's step 3, the stored totals and the printed document show the same figures, each
// following from those printed before it.
TEST_F(StampaDocumentoTest, EachPrintedAmountIsTheOneTheNextFiguresAreComputedFrom) {
  const qint32 iva22 = codiceIva("22", 22);
  const qint32 fee = voce("Prestazione", iva22, true, true, "Consulenza fiscale");
  impostazioni(true, 4, true, 20, false, iva22);
  rapportino(cli, fee, 400);
  rapportino(cli, fee, 68.60);
  Wizard_Parcellazione *w = wizard();
  ASSERT_TRUE(w);
  w->Cliente->SetValue(cli);
  // Two next steps after choosing the client lead to step 3, where the totals are shown.
  w->NextStep_Click();
  w->NextStep_Click();
  ASSERT_EQ(w->currentStep(), 3);
  // The gross is 487,34 + 107,21 = 594,55. Withholding is 20% of the fees of 468,60, which is
  // 93,72, leaving 500,83 net.
  const struct {
    QLabel *label;
    const char *text;
  } passo3[] = {{w->lblPrestazioni, "€ 468,60"}, {w->lblCassa, "€ 18,74"},     {w->lblImpIva[0], "€ 487,34"},
                {w->lblImportoIva[0], "€ 107,21"}, {w->lblTotIva, "€ 107,21"}, {w->lblTotDoc, "€ 487,34"},
                {w->lblTotLordo, "€ 594,55"},     {w->lblRa, "€ 93,72"},       {w->lblTotNetto, "€ 500,83"}};
  for (const auto &a : passo3) {
    SCOPED_TRACE(a.label->objectName().toStdString());
    EXPECT_EQ(a.label->text(), QString::fromUtf8(a.text));
  }
  // Printing also saves; the stored totals are the rounded figures shown, compared as doubles.
  w->btnStampa_Click();
  EXPECT_EQ(boxes.count(), 0);
  const QString totali = "FROM FATTURE_TOTALI";
  EXPECT_DOUBLE_EQ(db.scalar("SELECT CASSA_PREVIDENZA " + totali).toDouble(), 18.74);
  EXPECT_DOUBLE_EQ(db.scalar("SELECT TOTALE_IMPONIBILE " + totali).toDouble(), 487.34);
  EXPECT_DOUBLE_EQ(db.scalar("SELECT TOTALE_IVA " + totali).toDouble(), 107.21);
  EXPECT_DOUBLE_EQ(db.scalar("SELECT TOTALE_DOCUMENTO " + totali).toDouble(), 487.34);
  EXPECT_DOUBLE_EQ(db.scalar("SELECT RITENUTA_ACCONTO " + totali).toDouble(), 93.72);
  ASSERT_EQ(previews.previews.size(), 1);
  const Report::Page &p = previews.previews[0].pages.pages.value(0);
  // lblImpRa shows 468,60, the withholding base without the contribution.
  const struct {
    const char *name, *text;
  } stampati[] = {{"lblPrestazioni", "€ 468,60"}, {"lblCassa", "€ 18,74"},       {"CIva1", "22"},
                  {"ImpIva1", "€ 487,34"},       {"ImportoIva1", "€ 107,21"},   {"CIva2", ""},
                  {"lblTotDocumento", "€ 487,34"}, {"lblTotIva", "€ 107,21"},   {"lblTotLordo", "€ 594,55"},
                  {"lblImpRa", "€ 468,60"},      {"lblRitenutaImp", "€ 93,72"}, {"lblTotNetto", "€ 500,83"}};
  for (const auto &a : stampati) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(testo(p, a.name), QString::fromUtf8(a.text));
  }
}

TEST_F(StampaDocumentoTest, TheWizardPrintsWhatItSavedAndCloses) {
  // Letterhead on, a 2% contribution and 20% withholding on a fee of 1000: the same figures as the
  // first example, 1224 gross and 1024 net.
  studio("-1");
  impostazioni(true, 2, true, 20, false, iva20);
  rapportino(cli, onorari, 1000);
  Wizard_Parcellazione *w = wizard();
  ASSERT_TRUE(w);
  w->Tipo->SetValue("Bozza");
  w->Cliente->SetValue(cli);
  w->NextStep_Click();
  w->NextStep_Click();
  w->btnStampa_Click();
  EXPECT_EQ(boxes.count(), 0);
  ASSERT_EQ(previews.previews.size(), 1);
  EXPECT_TRUE(previews.previews[0].modal);
  const Report::Page &p = previews.previews[0].pages.pages.value(0);
  // The first draft takes number 1 from its new counter.
  EXPECT_EQ(testo(p, "lblNumero"), "1");
  EXPECT_EQ(testo(p, "lblTotLordo"), "€ 1.224,00");
  EXPECT_EQ(testo(p, "lblTotNetto"), "€ 1.024,00");
  EXPECT_EQ(colonna(p, "TextBox4"), QStringList({"€ 1.000,00"}));
  // After printing, the wizard window is no longer registered.
  EXPECT_EQ(WindowRegistry::instance().existing("Wizard_Parcellazione"), nullptr);
}

// Units, quantities and descriptions print whole: each cell's text fits its width, and a long
// description goes on below instead of losing its last words.
TEST_F(StampaDocumentoTest, UnitsQuantitiesAndLongDescriptionsPrintWhole) {
  const qint32 cedolini = voce("Prestazione", iva20, true, true, "Elaborazione cedolini");
  // This description is too long for its column, to check that it wraps instead of losing words.
  const qint32 pratica = voce("Prestazione", iva20, true, true,
                              "Tenuta contabilità ordinaria con registrazioni e liquidazioni periodiche");
  db.exec(QString("UPDATE RAPPORTINI_VOCI SET UM='cedolino' WHERE RAPPORTINI_VOCI_ID=%1").arg(cedolini));
  db.exec(QString("UPDATE RAPPORTINI_VOCI SET UM='pratica' WHERE RAPPORTINI_VOCI_ID=%1").arg(pratica));
  const qint32 a = rapportino(cli, cedolini, 185, QDate(2024, 5, 1));
  const qint32 b = rapportino(cli, pratica, 250, QDate(2024, 5, 2));
  db.exec(QString("UPDATE RAPPORTINI SET QUANTITA=10 WHERE RAPPORTINI_ID=%1").arg(a));
  db.exec(QString("UPDATE RAPPORTINI SET TEMPO_IMPIEGATO='01:30:00' WHERE RAPPORTINI_ID=%1").arg(b));
  const qint32 d = documento("Bozza", 1, cli, {a, b});
  totali(d, 435, 87, 0, 0);
  const Report::Page p = stampa(d, cli).pages.value(0);
  EXPECT_EQ(colonna(p, "Um"), QStringList({"cedolino", "pratica"}));
  EXPECT_EQ(colonna(p, "Quantita"), QStringList({"10", "01:30"}));
  Report::detail::TextMeasurer misura;
  for (const Report::PlacedItem &it : p.items) {
    // Each row item of text kind is checked: every laid-out line must fit the cell's width, and
    // joining the lines with spaces must give back the text with its newlines as spaces. So
    // wrapping breaks only between words and drops none.
    if (it.row < 0 || it.kind != Report::PlacedItem::Kind::Text) continue;
    SCOPED_TRACE(it.name.toStdString() + " " + it.text.toStdString());
    for (const QString &riga : it.lines)
      EXPECT_LE(misura.metrics(it.font).fm.horizontalAdvance(riga), it.rect.width());
    EXPECT_EQ(it.lines.join(' '), QString(it.text).replace('\n', ' '));
  }
  EXPECT_EQ(colonna(p, "TextBox3").value(1),
            "Tenuta contabilità ordinaria con registrazioni e liquidazioni periodiche");
}

// Saved to a file, every document proposes a name of its own: its type, number and year.
TEST_F(StampaDocumentoTest, EachDocumentProposesItsOwnFileName) {
  // Names are the type, the number, a dash and the document's year, so two invoices of one year
  // and a draft with the same number get distinct names.
  impostazioni(true, 2, true, 20, false, iva20);
  const struct {
    const char *tipo;
    qint64 numero;
    QDate data;
    const char *nome;
  } casi[] = {{"Fattura", 12, QDate(2026, 3, 5), "Fattura 12-2026"},
              {"Fattura", 13, QDate(2026, 3, 6), "Fattura 13-2026"},
              {"Bozza", 12, QDate(2025, 11, 30), "Bozza 12-2025"}};
  for (const auto &c : casi) {
    SCOPED_TRACE(c.nome);
    const qint32 d = documento(c.tipo, c.numero, cli, {rapportino(cli, onorari, 100)}, c.data);
    totali(d, 100, 20, 20, 0);
    stampa(d, cli);
    EXPECT_EQ(previews.previews.last().fileName, QString::fromUtf8(c.nome));
  }
}

// A fixed-fee expense is billed once: its quantity is one of its unit, not a time of none.
TEST_F(StampaDocumentoTest, AFixedFeeLinePrintsOneOfItsUnit) {
  const qint32 bolli = voce("Spesa", iva20, false, false, "Marche da bollo");
  db.exec(QString("UPDATE RAPPORTINI_VOCI SET UM='pratica',TIPO_TARIFFA='FISSA' WHERE RAPPORTINI_VOCI_ID=%1")
              .arg(bolli));
  const qint32 a = rapportino(cli, bolli, 16, QDate(2024, 5, 1));
  // With the fixed tariff, zero time and no quantity still print a quantity of 1 under the pratica
  // unit.
  db.exec(QString("UPDATE RAPPORTINI SET TEMPO_IMPIEGATO='00:00:00',QUANTITA=NULL WHERE RAPPORTINI_ID=%1").arg(a));
  const qint32 d = documento("Bozza", 1, cli, {a});
  totali(d, 16, 3.2, 0, 0);
  const Report::Page p = stampa(d, cli).pages.value(0);
  EXPECT_EQ(colonna(p, "Um"), QStringList{"pratica"});
  EXPECT_EQ(colonna(p, "Quantita"), QStringList{"1"});
}
