#include "totali.h"

#include "dal/dal.h"
#include "dal/literals.h"
#include "dal/money.h"
#include "services/costicliente.h"

namespace Billing {
namespace {

double numero(const QVariant &v) {
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : 0;
}

// The VAT rows of the ticked reports into t; false when stopped on a missing contribution code.
// The reports are summed per item first: the grouping by the codes' texts, which compares them
// without regard to case, then runs over a few rows instead of one per report.
bool GetTotaliIva(const Selezione &s, Totali &t) {
  const QString sql = QStringLiteral("SELECT CI.CODICE, CI.DESCRIZIONE AS [Descrizione Iva], ") +
                      QStringLiteral("CI.PERCENTUALE, Sum(X.IMPONIBILE) AS Imponibile, ") +
                      QStringLiteral("(Sum(X.IMPONIBILE) /100)*ci.percentuale AS [Importo Iva] ") +
                      QStringLiteral("FROM (RAPPORTINI_VOCI AS RV INNER JOIN CODICI_IVA AS CI ") +
                      QStringLiteral("ON RV.CODICE_IVA = CI.CODICI_IVA_ID) INNER JOIN ") +
                      QStringLiteral("(SELECT RAPPORTINI_VOCI_ID, Sum(IMPORTO_FATTURAZIONE) AS IMPONIBILE ") +
                      QStringLiteral("FROM RAPPORTINI WHERE RAPPORTINI_ID IN(") +
                      idList(s.scelti.value_or(QList<qint32>{})) +
                      QStringLiteral(") GROUP BY RAPPORTINI_VOCI_ID) AS X ") +
                      QStringLiteral("ON RV.RAPPORTINI_VOCI_ID = X.RAPPORTINI_VOCI_ID") +
                      QStringLiteral(" GROUP BY CI.CODICE, CI.DESCRIZIONE, CI.PERCENTUALE ");
  DAL::Recordset rs = DAL::OpenRecordset(sql);

  // The contribution's own VAT code: a configured code must exist, or the document cannot be
  // built right.
  QString k = QStringLiteral("-1");
  std::optional<RigaIva> codiceCassa;
  double percentualeCassaIva = 0;
  const qint32 ivaPerCassa =
      static_cast<qint32>(numero(Configurazione().Item(QStringLiteral("Iva_Per_Cassa"))));
  if (ivaPerCassa != 0) {
    DAL::Recordset ci =
        DAL::OpenRecordset(QStringLiteral("SELECT * FROM CODICI_IVA ") +
                           QStringLiteral("WHERE CODICI_IVA_ID=") + QString::number(ivaPerCassa));
    if (ci.Eof()) return false;
    k = DAL::NullToStr(ci.Fields(QStringLiteral("Codice")), DAL::vbString);
    codiceCassa = RigaIva{k, DAL::NullToStr(ci.Fields(QStringLiteral("Descrizione")), DAL::vbString), 0, 0};
    percentualeCassaIva = numero(ci.Fields(QStringLiteral("Percentuale")));
  }

  if (rs.Eof()) {
    t.esito = Totali::Esito::SenzaCodiciIva;
    return true;
  }
  bool matched = false;
  const auto aggiungi = [&t](const RigaIva &r) {
    t.imponibile = Money::round2(t.imponibile + r.imponibile);
    t.iva = Money::round2(t.iva + r.importo);
    t.righeIva << r;
  };
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const QString codice = DAL::NullToStr(rs.Fields(0), DAL::vbString);
    double imponibile = numero(rs.Fields(3));
    if (codice.trimmed() == k.trimmed()) {
      matched = true;
      imponibile += t.cassa;
    }
    aggiungi(rigaIva(codice, DAL::NullToStr(rs.Fields(1), DAL::vbString), imponibile, numero(rs.Fields(2))));
  }
  if (codiceCassa && !matched)
    aggiungi(rigaIva(codiceCassa->codice, codiceCassa->descrizione, t.cassa, percentualeCassaIva));
  return true;
}

}  // namespace

RigaIva rigaIva(const QString &codice, const QString &descrizione, double imponibile, double percentuale) {
  const double base = Money::round2(imponibile);
  return {codice, descrizione, base, Money::round2(base / 100 * percentuale)};
}

bool flag(const QString &key) {
  const QVariant v = Configurazione().Item(key);
  if (v.isNull() || !v.isValid()) return false;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  const QString text = v.toString().trimmed();
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (ok) return d != 0;
  return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
         text.compare(QLatin1String("Vero"), Qt::CaseInsensitive) == 0;
}

bool escluso(const Dictionary &esclusioni, const QString &key) {
  return esclusioni.text(key).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

double GetTotaliPrestazione(const Selezione &s) {
  return somma(s, WhereClauseForType(QStringLiteral("Prestazione")));
}
double GetTotaliSpese(const Selezione &s) { return somma(s, WhereClauseForType(QStringLiteral("Spesa"))); }
double GetTotaleFondi(const Selezione &s) { return somma(s, WhereClauseForType(QStringLiteral("Fondo"))); }
double GetImponibileCassa(const Selezione &s) {
  return somma(s, QStringLiteral(" AND RV.IMPONIBILE_CASSA=-1"));
}

namespace {
// The withholding base takes the contribution too when the office says so.
double conCassa(double base, double cassa) { return base + (flag(QStringLiteral("Applica_Ra_Cassa")) ? cassa : 0); }
}  // namespace

double GetImponibileRa(const Selezione &s, double cassa) {
  return conCassa(somma(s, QStringLiteral(" AND RV.IMPONIBILE_RA=-1")), cassa);
}

Totali CalcolaTotali(const Selezione &s) {
  Totali t;
  // Read before the sums: a change made in between then shows at the save as a difference, never
  // as totals that already hold it beside figures that do not.
  if (s.scelti) t.letti = leggiRapportini(DAL::connection(), *s.scelti);
  // One reading of the five amounts GetTotaliPrestazione, GetTotaliSpese, GetTotaleFondi,
  // GetImponibileCassa and GetImponibileRa give one by one.
  const Somme base = somme(s);
  t.prestazioni = base.prestazioni;
  t.spese = base.spese;
  t.fondi = base.fondi;
  t.esclusioni = DAL::GetEsclusioniCliente(QString::number(s.cliente));
  if (!flag(QStringLiteral("Applica_Cassa"))) PercentualeCassa() = 0;
  t.cassa = Money::round2((base.imponibileCassa / 100) * PercentualeCassa());
  if (!escluso(t.esclusioni, QStringLiteral("EscludiIva")) && !GetTotaliIva(s, t)) {
    t.esito = Totali::Esito::CodiceCassaMancante;
    t.righeIva.clear();
    t.imponibile = t.iva = 0;
    return t;
  }
  if (!flag(QStringLiteral("Applica_Ra")) || escluso(t.esclusioni, QStringLiteral("EscludiRA")))
    PercentualeRa() = 0;
  else
    PercentualeRa() = numero(Configurazione().Item(QStringLiteral("Percentuale_Ra")));
  t.imponibileRa = Money::round2(conCassa(base.imponibileRa, t.cassa));
  t.ritenuta = Money::round2((t.imponibileRa / 100) * PercentualeRa());
  t.totaleDocumento = Money::round2(t.prestazioni + t.spese + t.fondi + t.cassa);
  return t;
}

}  // namespace Billing
