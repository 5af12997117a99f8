/*
 * Builds the SQL that lists, sums and rereads the reports a billing document can take. One FROM
 * clause joins each report to its item and, through the link table, to the documents holding it.
 * The WHERE clause built from a Selezione is shared by the list, the single sum and the grouped
 * sums, so all three see the same reports. leggiRapportini rereads the billed figures of chosen
 * reports, and RapportinoLetto's equality lets a save tell whether any of them changed since the
 * totals were computed.
 */
#include "selezione.h"

#include <QStringList>

#include "dal/dal.h"
#include "dal/literals.h"

namespace Billing {
namespace {

// The right join keeps every report: one held by two documents gives two rows, and one held by
// none gives one row with null document columns.
const QString kFrom = QStringLiteral("FROM FATTURE AS F ") +
                      QStringLiteral("RIGHT JOIN ((RAPPORTINI_VOCI AS RV ") +
                      QStringLiteral("INNER JOIN RAPPORTINI AS R ") +
                      QStringLiteral("ON RV.RAPPORTINI_VOCI_ID = R.RAPPORTINI_VOCI_ID)") +
                      QStringLiteral("LEFT JOIN FATTURE_RAPPORTINI_RT AS ") +
                      QStringLiteral("RT ON R.RAPPORTINI_ID = RT.RAPPORTINO) ") +
                      QStringLiteral("ON F.FATTURE_ID = RT.FATTURA ");

bool isBozza(const QString &tipo) { return tipo == QLatin1String("Bozza"); }

}  // namespace

QString GetBaseSelect() {
  return QStringLiteral("SELECT R.RAPPORTINI_ID AS ID,R.DATA_CREAZIONE AS DATA,") +
         QStringLiteral("F.NUMERO_DOCUMENTO,RV.DESCRIZIONE AS PRESTAZIONE,RV.TIPO,") +
         QStringLiteral("R.IMPORTO_FATTURAZIONE AS IMPORTO,") +
         QStringLiteral("IIf(IsNull(R.VERIFICATO_DA),'No','Si') AS VERIFICATO ") + kFrom;
}

QString GetSumSelect() { return QStringLiteral("SELECT SUM(R.IMPORTO_FATTURAZIONE) ") + kFrom; }

// The clause opens one parenthesis that the last line closes, so the chosen-ids filter is joined
// to the whole condition with AND.
QString GetBaseWhereClause(const Selezione &s) {
  QString w;
  // An existing document: its own reports plus the client's marked ones.
  if (s.fattureId != 0) {
    // Marked reports of other clients stay out: only the client's own, and the document's.
    w = QStringLiteral(" WHERE ( (FATTURA=") + QString::number(s.fattureId) +
        QStringLiteral(" OR (CREATO_DA_PARCELLAZIONE=-1 AND CLIENTI_ID=") + QString::number(s.cliente) +
        QStringLiteral("))");
  } else {
    // A new document takes the client's reports to bill that are marked, or, when asked, linked to
    // no document, or, for an invoice, sitting in the chosen drafts.
    w = QStringLiteral("WHERE (DA_FATTURARE=-1 AND CLIENTI_ID=") + QString::number(s.cliente);
    QString u, b;
    if (s.inserisciRapportini) {
      u = QStringLiteral(" RAPPORTINI_ID NOT IN (SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT RT) ");
      if (s.rapportiniDa.isValid())
        u += QStringLiteral(" AND DATA_CREAZIONE>=") + DAL::SqlDate(s.rapportiniDa);
      if (s.rapportiniA.isValid()) u += QStringLiteral(" AND DATA_CREAZIONE<=") + DAL::SqlDate(s.rapportiniA);
    }
    // An invoice never takes a report already in a non-draft document; a draft gets no such filter
    // and never takes reports from drafts.
    if (!isBozza(s.tipo)) {
      w += QStringLiteral(" AND RAPPORTINI_ID NOT IN ") +
           QStringLiteral("(SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT RT ") +
           QStringLiteral(" INNER JOIN FATTURE F ON RT.FATTURA=F.FATTURE_ID ") +
           QStringLiteral(" WHERE TIPO<>'Bozza') ");
      if (s.inserisciBozze) {
        b = QStringLiteral(" F.TIPO='Bozza' ");
        if (s.bozzeNumeroDa)
          b += QStringLiteral(" AND NUMERO_DOCUMENTO>=") + QString::number(*s.bozzeNumeroDa);
        if (s.bozzeNumeroA)
          b += QStringLiteral(" AND F.NUMERO_DOCUMENTO<=") + QString::number(*s.bozzeNumeroA);
        if (s.bozzeDa.isValid()) b += QStringLiteral(" And F.DATA_DOCUMENTO>=") + DAL::SqlDate(s.bozzeDa);
        if (s.bozzeA.isValid()) b += QStringLiteral(" AND F.DATA_DOCUMENTO<=") + DAL::SqlDate(s.bozzeA);
      }
    }
    // Example, an invoice with free reports asked and drafts not: WHERE (DA_FATTURARE=-1 AND
    // CLIENTI_ID=12 AND RAPPORTINI_ID NOT IN (...) AND (CREATO_DA_PARCELLAZIONE=-1 OR (
    // RAPPORTINI_ID NOT IN (...) ))).
    w += QStringLiteral(" AND (CREATO_DA_PARCELLAZIONE=-1 ");
    if (!u.isEmpty()) w += QStringLiteral(" OR (") + u + QStringLiteral(") ");
    if (!b.isEmpty()) w += QStringLiteral(" OR (") + b + QStringLiteral(") ");
    w += QStringLiteral(")");
  }
  if (s.scelti) w += QStringLiteral(" AND RAPPORTINI_ID IN(") + idList(*s.scelti) + QStringLiteral(")");
  return w + QStringLiteral(")");
}

QString GetBaseRapportiniQuery(const Selezione &s) { return GetBaseSelect() + GetBaseWhereClause(s); }

// The result begins with AND, so it can be passed as somma's condition after the base clause.
QString WhereClauseForType(const QString &tipo) {
  return QStringLiteral(" AND RV.TIPO='") + DAL::SqlEscape(tipo) + QStringLiteral("'");
}

// {4,7} gives "4,7"; an empty list gives an empty string.
QString idList(const QList<qint32> &ids) {
  QStringList parts;
  parts.reserve(ids.size());
  for (qint32 id : ids) parts << QString::number(id);
  return parts.join(QLatin1Char(','));
}

namespace {

// The candidate statement lists a report once per document holding it: a sum reads each report
// once, its amount and its item's flags taken along so that no second read by id is needed.
QString sommeSql(const QString &colonne, const Selezione &s, const QString &condizione) {
  // condizione is appended after the clause's closing parenthesis, so it must begin with AND, as
  // WhereClauseForType's result does.
  return QStringLiteral("SELECT ") + colonne + QStringLiteral(" FROM (SELECT DISTINCT R.RAPPORTINI_ID,") +
         QStringLiteral("R.IMPORTO_FATTURAZIONE,RV.TIPO,RV.IMPONIBILE_CASSA,RV.IMPONIBILE_RA ") + kFrom +
         GetBaseWhereClause(s) + condizione + QStringLiteral(") AS C");
}

// SUM over no rows yields NULL, read here as 0, as is a missing row.
double valore(const DAL::Recordset &rs, int i) {
  return rs.Eof() || rs.Fields(i).isNull() ? 0 : rs.Fields(i).toDouble();
}

}  // namespace

double somma(const Selezione &s, const QString &condizione) {
  return valore(DAL::OpenRecordset(sommeSql(QStringLiteral("SUM(C.IMPORTO_FATTURAZIONE)"), s, condizione)), 0);
}

Somme somme(const Selezione &s) {
  // Each column adds only the amounts whose row meets its condition, so all five sums come from
  // one pass; a report counts in its type and also in each taxable sum whose flag is -1.
  const auto quando = [](const QString &condizione) {
    return QStringLiteral("SUM(IIf(") + condizione + QStringLiteral(",C.IMPORTO_FATTURAZIONE,0))");
  };
  const QStringList colonne{quando(QStringLiteral("C.TIPO='Prestazione'")), quando(QStringLiteral("C.TIPO='Spesa'")),
                            quando(QStringLiteral("C.TIPO='Fondo'")), quando(QStringLiteral("C.IMPONIBILE_CASSA=-1")),
                            quando(QStringLiteral("C.IMPONIBILE_RA=-1"))};
  const DAL::Recordset rs = DAL::OpenRecordset(sommeSql(colonne.join(QLatin1Char(',')), s, QString()));
  // The values follow the column order: the three types, then the two taxable bases.
  return {valore(rs, 0), valore(rs, 1), valore(rs, 2), valore(rs, 3), valore(rs, 4)};
}

namespace {
// Two nulls match; a null and a non-null never match.
bool stessoValore(const QVariant &a, const QVariant &b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a == b;
}
}  // namespace

bool operator==(const RapportinoLetto &a, const RapportinoLetto &b) {
  return stessoValore(a.importo, b.importo) && stessoValore(a.voce, b.voce) &&
         stessoValore(a.quantita, b.quantita) && stessoValore(a.tempo, b.tempo);
}

RapportiniLetti leggiRapportini(DAL::Connection &db, const QList<qint32> &ids) {
  RapportiniLetti letti;
  // No ids means no query and an empty map.
  if (ids.isEmpty()) return letti;
  DAL::Recordset rs = db.query(
      QStringLiteral("SELECT RAPPORTINI_ID,IMPORTO_FATTURAZIONE,RAPPORTINI_VOCI_ID,QUANTITA,TEMPO_IMPIEGATO ") +
      QStringLiteral("FROM RAPPORTINI WHERE RAPPORTINI_ID IN(") + idList(ids) + QStringLiteral(")"));
  // Ids no longer in the table are left out of the map.
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    letti.insert(rs.Fields(0).toInt(), {rs.Fields(1), rs.Fields(2), rs.Fields(3), rs.Fields(4)});
  return letti;
}

}  // namespace Billing
