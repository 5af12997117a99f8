#pragma once

#include <QString>
#include <QVector>

#include "billing/selezione.h"
#include "ui/runstate.h"

// The totals of a billing document from its ticked time reports: fees, expenses and funds by the
// item's type, the pension-fund contribution, the VAT rows (the contribution joins the row of its
// own VAT code), the withholding tax and the document total. Each amount is the one the document
// prints, to the cent, and the next figures are computed from it: the contribution joins the VAT
// base to the cent, the VAT is that of the printed base.
//
//   Billing::Selezione s = ...;  s.scelti = {4, 7, 9};
//   Billing::Totali t = Billing::CalcolaTotali(s);
//   if (t.esito == Billing::Totali::Esito::CodiceCassaMancante) ...  // the document cannot be saved
//   t.netto();
//
// It reads the office's settings from Configurazione() and writes the shared percentages:
// PercentualeCassa() becomes 0 when the contribution is not applied, PercentualeRa() the
// withholding used for this document.
namespace Billing {

struct RigaIva {
  QString codice, descrizione;
  double imponibile = 0, importo = 0;
};

struct Totali {
  enum class Esito {
    Completo,
    SenzaCodiciIva,       // no ticked item has a VAT code: no rows, VAT 0, the save may go on
    CodiceCassaMancante,  // the contribution's VAT code is not among the codes: stopped there
  };
  Esito esito = Esito::Completo;
  double prestazioni = 0, spese = 0, fondi = 0;  // P, S, F
  double cassa = 0;                              // C
  double imponibile = 0, iva = 0;                // IMP, IVA
  double imponibileRa = 0;                       // withholding base, contribution included when due
  double ritenuta = 0;                           // R
  double totaleDocumento = 0;                    // T
  QVector<RigaIva> righeIva;
  Dictionary esclusioni;  // "EscludiIva", "EscludiRA" of the client
  RapportiniLetti letti;  // the ticked reports as the computation read them

  double lordo() const { return totaleDocumento + iva; }
  double netto() const { return totaleDocumento + iva - (fondi + ritenuta); }
};

// A yes/no setting of Configurazione(): a Boolean, a number other than 0, or "True"/"Vero".
bool flag(const QString &key);
// "True" for a client's exclusion flag.
bool escluso(const Dictionary &esclusioni, const QString &key);

// One VAT row as printed: the taxable amount to the cent and the VAT of that amount at the
// code's percentage, to the cent. The wizard's totals and the printed document make their rows
// here, so the two agree line by line.
RigaIva rigaIva(const QString &codice, const QString &descrizione, double imponibile, double percentuale);

double GetTotaliPrestazione(const Selezione &s);
double GetTotaliSpese(const Selezione &s);
double GetTotaleFondi(const Selezione &s);
double GetImponibileCassa(const Selezione &s);
double GetImponibileRa(const Selezione &s, double cassa);

// The whole computation; throws DAL::DbError when a statement fails.
Totali CalcolaTotali(const Selezione &s);

}  // namespace Billing
