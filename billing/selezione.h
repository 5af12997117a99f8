#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace DAL {
class Connection;
}

// The time reports a billing document may take: the rules of the wizard's first step turned into
// the candidate statement, without any window, so the totals, the save and the demo office use
// the same text the wizard lists.
//
//   Billing::Selezione s;
//   s.cliente = 12;
//   s.tipo = "Fattura";
//   s.bozzeNumeroDa = 3;                                  // drafts numbered 3 or more
//   Recordset rs = DAL::OpenRecordset(Billing::baseRapportiniQuery(s) + Billing::kOrdineLista);
namespace Billing {

struct Selezione {
  qint32 fattureId = 0;  // the document being edited, 0 for a new one
  qint32 cliente = 0;
  QString tipo;                     // "Bozza", "Fattura", or empty when none is chosen
  bool inserisciRapportini = true;  // reports in no document yet, within the dates
  QDate rapportiniDa, rapportiniA;  // an invalid date sets no bound
  bool inserisciBozze = true;       // an invoice also takes the reports of the chosen drafts
  std::optional<qint64> bozzeNumeroDa, bozzeNumeroA;
  QDate bozzeDa, bozzeA;
  // At the summary step only the ticked reports count; nullopt while they are being chosen.
  std::optional<QList<qint32>> scelti;
};

inline const QString kOrdineLista = QStringLiteral(" ORDER BY R.DATA_CREAZIONE,F.NUMERO_DOCUMENTO");

QString GetBaseSelect();  // select list and FROM clause: one row per report and document
QString GetSumSelect();   // the same FROM clause summing the billable amounts
QString GetBaseWhereClause(const Selezione &s);
QString GetBaseRapportiniQuery(const Selezione &s);
QString WhereClauseForType(const QString &tipo);  // " AND RV.TIPO='tipo'"

// Ids joined by ",".
QString idList(const QList<qint32> &ids);

// The billable amount of the candidate reports that also meet `condizione` (" AND RV..."),
// each report counted once however many documents it is in; 0 when none. Throws DAL::DbError.
double somma(const Selezione &s, const QString &condizione);
// The five amounts the totals start from, read together: the candidates are found once.
struct Somme {
  double prestazioni = 0, spese = 0, fondi = 0, imponibileCassa = 0, imponibileRa = 0;
};
Somme somme(const Selezione &s);

// What a report brings to its document: the billable amount, the item (its type and VAT code)
// and the quantity or time its line prints. Read with the totals and again inside the save's
// transaction, so a report another desk changed in between is never saved with totals made
// without its change.
struct RapportinoLetto {
  QVariant importo, voce, quantita, tempo;
  friend bool operator==(const RapportinoLetto &a, const RapportinoLetto &b);
};
using RapportiniLetti = QHash<qint32, RapportinoLetto>;
// The reports of `ids` as `db` holds them now; a report that no longer exists is not there.
// Throws DAL::DbError.
RapportiniLetti leggiRapportini(DAL::Connection &db, const QList<qint32> &ids);

}  // namespace Billing
