/*
 * Checks Billing::CalcolaTotali and the Billing sum readers against a test database filled by
 * BillingTest's helpers (codiceIva, voce, cliente, rapportino, documento, impostazioni).
 * TotaliTest's SetUp creates a 20% code, an exempt code, a fee item whose two flags put it in both
 * the contribution and the withholding base, and one client. calcola wraps the ticked report ids
 * in a Bozza-type Selezione for that client. Each test is table-driven: it writes settings and
 * reports, computes, then compares the amounts, the outcome enum and the per-code VAT rows, the
 * rows through expectRighe, which wants the same count and order.
 */
#include <cmath>

#include "billing/totali.h"
#include "billing_fixture.h"

using Billing::Totali;

namespace {

class TotaliTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    iva20 = codiceIva("20", 20);
    iva0 = codiceIva("E15", 0);
    onorari = voce("Prestazione", iva20, true, true);
    cli = cliente("Alfa Srl");
  }
  // Only the client, the type and the ticked ids are filled in; CalcolaTotali's result is returned
  // whole, outcome included, for the caller to check.
  Totali calcola(qint32 c, const QList<qint32> &ids) {
    Billing::Selezione s;
    s.cliente = c;
    s.tipo = "Bozza";
    s.scelti = ids;
    return Billing::CalcolaTotali(s);
  }
  qint32 iva20 = 0, iva0 = 0, onorari = 0, cli = 0;
};

struct Riga {
  const char *codice;
  double imponibile, iva;
};

// Rows are compared in order. The ASSERT on the count leaves the helper before any index is read,
// so a shorter result is never read past its end, and SCOPED_TRACE(i) names the failing row.
void expectRighe(const Totali &t, std::initializer_list<Riga> righe) {
  ASSERT_EQ(t.righeIva.size(), static_cast<int>(righe.size()));
  int i = 0;
  for (const Riga &r : righe) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.righeIva[i].codice, QString::fromLatin1(r.codice));
    EXPECT_NEAR(t.righeIva[i].imponibile, r.imponibile, 1e-9);
    EXPECT_NEAR(t.righeIva[i].importo, r.iva, 1e-9);
    ++i;
  }
}

}  // namespace

TEST_F(TotaliTest, ContributionVatAndWithholdingOfTheOfficeSettings) {
  const qint32 spese = voce("Spesa", iva0, false, false);
  const qint32 fondi = voce("Fondo", iva20, false, false);
  const qint32 fee = rapportino(cli, onorari, 1000);
  const qint32 spesa = rapportino(cli, spese, 100);
  const qint32 fondo = rapportino(cli, fondi, 50);
  // Expected contribution, VAT base, VAT, withholding, document total, gross and net. Fee alone at
  // 2% and 20%: contribution 20, base 1020, VAT 204, withholding 20% of 1000 = 200, gross 1224,
  // net 1224 − 200 = 1024. With withholding on the contribution it is 20% of 1020 = 204, net 1020.
  // Adding the 100 expense on the exempt code and the 50 fund: base 1170, VAT 20% of 1070 = 214,
  // and the expected net 1134 is 1384 less the 200 and the 50 fund.
  struct Case {
    const char *name;
    bool raCassa;
    QList<qint32> ids;
    double c, imp, iva, r, t, lordo, netto;
    std::initializer_list<Riga> righe;
  } cases[] = {
      {"fee alone", false, {fee}, 20, 1020, 204, 200, 1020, 1224, 1024, {{"20", 1020, 204}}},
      {"withholding on the contribution too",
       true,
       {fee},
       20,
       1020,
       204,
       204,
       1020,
       1224,
       1020,
       {{"20", 1020, 204}}},
      {"with an expense and a fund",
       false,
       {fee, spesa, fondo},
       20,
       1170,
       214,
       200,
       1170,
       1384,
       1134,
       {{"20", 1070, 214}, {"E15", 100, 0}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Settings are rewritten on each pass, in the helper's order: apply the contribution, its 2
    // percent, apply withholding, its 20 percent, withholding on the contribution, the
    // contribution's VAT code.
    impostazioni(true, 2, true, 20, c.raCassa, iva20);
    const Totali t = calcola(cli, c.ids);
    EXPECT_EQ(t.esito, Totali::Esito::Completo);
    EXPECT_DOUBLE_EQ(t.cassa, c.c);
    EXPECT_DOUBLE_EQ(t.imponibile, c.imp);
    EXPECT_DOUBLE_EQ(t.iva, c.iva);
    EXPECT_DOUBLE_EQ(t.ritenuta, c.r);
    EXPECT_DOUBLE_EQ(t.totaleDocumento, c.t);
    EXPECT_DOUBLE_EQ(t.lordo(), c.lordo);
    EXPECT_DOUBLE_EQ(t.netto(), c.netto);
    // Read after the calculation: the next test expects it to drop to 0 when the client or the
    // office turns withholding off, so it reflects the last computation, not the settings alone.
    EXPECT_DOUBLE_EQ(PercentualeRa(), 20);
    // The VAT rows in the database's order of the groups: compared as a set of two at most.
    if (t.righeIva.size() == 2 && t.righeIva[0].codice != "20") {
      // With two rows the database may return E15 first; a copy is swapped so the "20" row meets
      // the table's first entry, while the amounts above were already checked on t itself.
      Totali swapped = t;
      std::swap(swapped.righeIva[0], swapped.righeIva[1]);
      expectRighe(swapped, c.righe);
    } else {
      expectRighe(t, c.righe);
    }
  }
}

TEST_F(TotaliTest, ClientExclusionsAndSettingsThatSwitchPartsOff) {
  const qint32 esenteIva = cliente("Onlus", true, false);
  const qint32 esenteRa = cliente("Privato", false, true);
  const qint32 iva10 = codiceIva("10", 10);
  const qint32 senzaCodice = voce("Prestazione", 0, true, true, "Senza codice");
  // One report of 1000 per case, so the contribution is 2% = 20 whenever it applies and the
  // document total is 1000 plus it. ivaPerCassa 999 names no inserted code, 0 none at all, and
  // iva10 a code no item uses, which gives the contribution its own 10% row of 2 and VAT 200 + 2 =
  // 202.
  struct Case {
    const char *name;
    qint32 cliente;
    qint32 voce;
    bool applicaCassa, applicaRa;
    qint32 ivaPerCassa;
    Totali::Esito esito;
    double c, iva, r, percentualeRa, percentualeCassa;
    std::initializer_list<Riga> righe;
  } cases[] = {
      {"client without VAT",
       esenteIva,
       onorari,
       true,
       true,
       iva20,
       Totali::Esito::Completo,
       20,
       0,
       200,
       20,
       2,
       {}},
      {"client without withholding",
       esenteRa,
       onorari,
       true,
       true,
       iva20,
       Totali::Esito::Completo,
       20,
       204,
       0,
       0,
       2,
       {{"20", 1020, 204}}},
      {"no withholding in the office",
       cli,
       onorari,
       true,
       false,
       iva20,
       Totali::Esito::Completo,
       20,
       204,
       0,
       0,
       2,
       {{"20", 1020, 204}}},
      {"no contribution in the office",
       cli,
       onorari,
       false,
       true,
       iva20,
       Totali::Esito::Completo,
       0,
       200,
       200,
       20,
       0,
       {{"20", 1000, 200}}},
      {"contribution code not among the rows",
       cli,
       onorari,
       true,
       true,
       iva10,
       Totali::Esito::Completo,
       20,
       202,
       200,
       20,
       2,
       {{"20", 1000, 200}, {"10", 20, 2}}},
      {"no VAT code among the items",
       cli,
       senzaCodice,
       true,
       true,
       0,
       Totali::Esito::SenzaCodiciIva,
       20,
       0,
       200,
       20,
       2,
       {}},
      {"contribution code missing from the codes",
       cli,
       onorari,
       true,
       true,
       999,
       Totali::Esito::CodiceCassaMancante,
       20,
       0,
       0,
       20,
       2,
       {}},
      {"missing code, client without VAT",
       esenteIva,
       onorari,
       true,
       true,
       999,
       Totali::Esito::Completo,
       20,
       0,
       200,
       20,
       2,
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    impostazioni(c.applicaCassa, 2, c.applicaRa, 20, false, c.ivaPerCassa);
    const qint32 id = rapportino(c.cliente, c.voce, 1000);
    const Totali t = calcola(c.cliente, {id});
    EXPECT_EQ(t.esito, c.esito);
    EXPECT_DOUBLE_EQ(t.cassa, c.c);
    EXPECT_DOUBLE_EQ(t.iva, c.iva);
    // For CodiceCassaMancante only contribution, VAT (0) and the empty rows are held; withholding,
    // its percentage and the total are left unchecked. The last case shows the same 999 code gives
    // Completo for a VAT-exempt client, which needs no code.
    if (c.esito != Totali::Esito::CodiceCassaMancante) {
      EXPECT_DOUBLE_EQ(t.ritenuta, c.r);
      EXPECT_DOUBLE_EQ(PercentualeRa(), c.percentualeRa);
      EXPECT_DOUBLE_EQ(t.totaleDocumento, 1000 + c.c);
    }
    EXPECT_DOUBLE_EQ(PercentualeCassa(), c.percentualeCassa);
    expectRighe(t, c.righe);
  }
}

// Each value is the amount the document prints, to the cent, and the next figures come from it:
// the contribution joins the VAT base to the cent, the VAT is that of the printed base, the
// withholding that of its printed base.
TEST_F(TotaliTest, EachAmountIsToTheCentAndTheNextFiguresFollowFromIt) {
  const qint32 iva22 = codiceIva("22", 22);
  const qint32 fee22 = voce("Prestazione", iva22, true, true);
  const qint32 spesa22 = voce("Spesa", iva22, false, false);
  // EXPECT_EQ compares doubles exactly, so each figure has to equal its two-decimal literal bit
  // for bit, not just within a tolerance.
  struct Caso {
    const char *nome;
    QList<double> importi;  // fees, the last one an expense when `spesa`
    bool spesa;
    double ra;
    double cassa, imponibile, iva, ritenuta, totale;
  } casi[] = {
      // 4% of 79,80 is 3,192; 22% of 82,992 would be 18,258.
      {"fee of 79,80", {79.80}, false, 0, 3.19, 82.99, 18.26, 0, 82.99},
      // 4% of 468,60 is 18,744; 22% of 487,344 would be 107,22, of 487,34 it is 107,21.
      {"fees of 468,60", {400, 68.60}, false, 20, 18.74, 487.34, 107.21, 93.72, 487.34},
      // An expense outside the contribution on the same code: 22% of 100,10 + 31,20 + 4,00.
      {"fee and expense", {100.10, 31.20}, true, 20, 4.00, 135.30, 29.77, 20.02, 135.30},
  };
  for (const Caso &c : casi) {
    SCOPED_TRACE(c.nome);
    // Contribution 4% on the 22% code; withholding at c.ra percent, off when c.ra is 0. In the
    // fee-and-expense case withholding is 20% of the 100,10 fee alone, 20,02, since the expense
    // item is outside the withholding base.
    impostazioni(true, 4, c.ra != 0, c.ra, false, iva22);
    const qint32 cl = cliente(c.nome);
    QList<qint32> ids;
    // Only the last amount becomes an expense, and only when spesa is set; every other amount is a
    // fee in both bases.
    for (int i = 0; i < c.importi.size(); ++i)
      ids << rapportino(cl, c.spesa && i == c.importi.size() - 1 ? spesa22 : fee22, c.importi[i]);
    const Totali t = calcola(cl, ids);
    EXPECT_EQ(t.cassa, c.cassa);
    EXPECT_EQ(t.imponibile, c.imponibile);
    EXPECT_EQ(t.iva, c.iva);
    EXPECT_EQ(t.ritenuta, c.ritenuta);
    EXPECT_EQ(t.totaleDocumento, c.totale);
    ASSERT_EQ(t.righeIva.size(), 1);
    EXPECT_EQ(t.righeIva[0].imponibile, c.imponibile);
    EXPECT_EQ(t.righeIva[0].importo, c.iva);
  }
}

// The totals read their five amounts together: each equals its own reading, whatever the mix of
// items and flags, and a report in two drafts still counts once.
TEST_F(TotaliTest, AmountsReadTogetherEqualTheirOwnReadings) {
  // Items cover each flag mix: an expense in the contribution base only, a fund in the withholding
  // base only, a fee in withholding only, and a fee of amount 0.
  const qint32 spese = voce("Spesa", iva0, true, false);
  const qint32 fondi = voce("Fondo", iva20, false, true);
  const qint32 soloRa = voce("Prestazione", iva20, false, true);
  const QList<qint32> ids{rapportino(cli, onorari, 1000.5), rapportino(cli, spese, 100.25),
                          rapportino(cli, fondi, 50), rapportino(cli, soloRa, 7.33),
                          rapportino(cli, onorari, 0)};
  // ids[0] sits in two drafts, so a sum that joined the document links would count it twice.
  documento("Bozza", 1, cli, {ids[0], ids[1]});
  documento("Bozza", 2, cli, {ids[0]});
  const QList<QList<qint32>> scelte{{}, {ids[0]}, ids, {ids[1], ids[2], ids[3]}};
  for (const QList<qint32> &scelti : scelte) {
    SCOPED_TRACE(scelti.size());
    Billing::Selezione s;
    s.cliente = cli;
    s.tipo = "Bozza";
    s.scelti = scelti;
    // somme reads all five amounts in one call; each must equal exactly what its own getter
    // returns for the same selection, the withholding base through somma with an extra condition
    // on the item.
    const Billing::Somme insieme = Billing::somme(s);
    EXPECT_EQ(insieme.prestazioni, Billing::GetTotaliPrestazione(s));
    EXPECT_EQ(insieme.spese, Billing::GetTotaliSpese(s));
    EXPECT_EQ(insieme.fondi, Billing::GetTotaleFondi(s));
    EXPECT_EQ(insieme.imponibileCassa, Billing::GetImponibileCassa(s));
    EXPECT_EQ(insieme.imponibileRa, Billing::somma(s, " AND RV.IMPONIBILE_RA=-1"));
  }
}

// The sums read the candidates' reports once each: a report in two drafts counts once, two
// reports alike in item and amount count twice, a ticked report that is no longer a candidate
// (invoiced, another client's) counts nothing; a long ticked list with repeated and unknown keys
// reads as its distinct known keys.
TEST_F(TotaliTest, SumsTakeEachTickedCandidateOnce) {
  const qint32 spese = voce("Spesa", iva0, true, false);
  const qint32 fondi = voce("Fondo", iva20, false, true);
  // a and b match in item and amount; they must still add to 200, not collapse into one row.
  const qint32 a = rapportino(cli, onorari, 100), b = rapportino(cli, onorari, 100);
  const qint32 c = rapportino(cli, spese, 30.5), d = rapportino(cli, fondi, 12.25);
  const qint32 fatturato = rapportino(cli, onorari, 1000);
  const qint32 altrui = rapportino(cliente("Beta Spa"), onorari, 500);
  documento("Bozza", 1, cli, {a, c});
  documento("Bozza", 2, cli, {a});
  // fatturato is already in an invoice and altrui belongs to another client, so neither is a
  // candidate for this client's invoice.
  documento("Fattura", 1, cli, {fatturato});
  QList<qint32> lunga{a, b, c, d, a, fatturato, altrui};
  // 150 unknown ids, each followed by another copy of a: the list must sum as a, b, c and d alone.
  for (qint32 k = 0; k < 150; ++k) lunga << 900000 + k << a;
  // For all four candidates: fees a + b = 200, expense c 30,5, fund d 12,25; contribution base 200
  // + 30,5 = 230,5 because the expense is in it, withholding base 200 + 12,25 = 212,25 because the
  // fund is.
  struct Caso {
    const char *nome;
    QList<qint32> scelti;
    Billing::Somme attese;
  } casi[] = {
      {"tutti", {a, b, c, d, fatturato, altrui}, {200, 30.5, 12.25, 230.5, 212.25}},
      {"in due bozze", {a}, {100, 0, 0, 100, 100}},
      {"nessuno", {}, {}},
      {"non candidati", {fatturato, altrui}, {}},
      {"lista lunga", lunga, {200, 30.5, 12.25, 230.5, 212.25}},
  };
  for (const Caso &caso : casi) {
    SCOPED_TRACE(caso.nome);
    Billing::Selezione s;
    s.cliente = cli;
    // Type Fattura, so a and c, which sit in drafts, stay candidates.
    s.tipo = "Fattura";
    s.scelti = caso.scelti;
    const Billing::Somme v = Billing::somme(s);
    EXPECT_NEAR(v.prestazioni, caso.attese.prestazioni, 1e-9);
    EXPECT_NEAR(v.spese, caso.attese.spese, 1e-9);
    EXPECT_NEAR(v.fondi, caso.attese.fondi, 1e-9);
    EXPECT_NEAR(v.imponibileCassa, caso.attese.imponibileCassa, 1e-9);
    EXPECT_NEAR(v.imponibileRa, caso.attese.imponibileRa, 1e-9);
    EXPECT_NEAR(Billing::GetTotaliPrestazione(s), caso.attese.prestazioni, 1e-9);
    EXPECT_NEAR(Billing::GetImponibileCassa(s), caso.attese.imponibileCassa, 1e-9);
  }
}

// The VAT rows group the ticked reports by the code's texts: two codes written alike make one
// row, an item without a code gives none, a report without an amount still shows its code, and a
// long ticked list with repeated and unknown keys reads as its distinct known keys.
TEST_F(TotaliTest, VatRowsGroupTheTickedReportsByTheCodesTexts) {
  const qint32 gemello = codiceIva("20", 20);
  const qint32 consulenze = voce("Prestazione", gemello, false, false, "Consulenza");
  const qint32 esente = voce("Spesa", iva0, false, false);
  const qint32 senzaCodice = voce("Spesa", 0, false, false);
  // Expected rows: code "20" joins a, b and e, 100,10 + 50,20 + 0,70 = 151 with VAT 20% = 30,2;
  // E15 holds c's 30; d's 999 has no code and adds no row.
  const qint32 a = rapportino(cli, onorari, 100.10), b = rapportino(cli, consulenze, 50.20);
  const qint32 c = rapportino(cli, esente, 30), d = rapportino(cli, senzaCodice, 999);
  const qint32 e = rapportino(cli, onorari, 0.7), vuoto = rapportino(cli, esente, 0);
  // vuoto's amount is set to NULL after creation; its code must still give an E15 row of 0 and 0.
  db.exec(QString("UPDATE RAPPORTINI SET IMPORTO_FATTURAZIONE=NULL WHERE RAPPORTINI_ID=%1").arg(vuoto));
  QList<qint32> lunga{a, b, c, d, e, a};
  // lunga repeats a and b and adds 150 unknown ids; the rows must match the plain five-report
  // case.
  for (qint32 k = 0; k < 150; ++k) lunga << 900000 + k << b;
  struct Caso {
    const char *nome;
    QList<qint32> scelti;
    Totali::Esito esito;
    std::initializer_list<Riga> righe;
  } casi[] = {
      {"codici uguali e una voce senza codice", {a, b, c, d, e}, Totali::Esito::Completo,
       {{"20", 151, 30.2}, {"E15", 30, 0}}},
      {"lista lunga", lunga, Totali::Esito::Completo, {{"20", 151, 30.2}, {"E15", 30, 0}}},
      {"senza importo", {vuoto}, Totali::Esito::Completo, {{"E15", 0, 0}}},
      {"solo senza codice", {d}, Totali::Esito::SenzaCodiciIva, {}},
  };
  for (const Caso &caso : casi) {
    SCOPED_TRACE(caso.nome);
    const Totali t = calcola(cli, caso.scelti);
    EXPECT_EQ(t.esito, caso.esito);
    expectRighe(t, caso.righe);
  }
}
