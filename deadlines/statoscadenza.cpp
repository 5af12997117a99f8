/*
 * Derives a deadline's state from its two stamps, then gives the matching WHERE condition and grid
 * colour, and builds the shared classification filter. condizione's three strings test the same
 * columns, in the same order, as statoDi. A list filtered by state therefore agrees with the
 * colours it shows.
 */
#include "statoscadenza.h"


#include "dal/clock.h"
#include "dal/recordset.h"

namespace Scadenze {

Stato statoDi(const DAL::Recordset &rs) {
  return statoDi(rs.Fields(QStringLiteral("ESEGUITA_IL")), rs.Fields(QStringLiteral("VERIFICATA_DA")));
}

Stato statoDi(const QVariant &eseguitaIl, const QVariant &verificataDa) {
  if (eseguitaIl.isNull()) return Stato::Aperta;
  if (verificataDa.isNull()) return Stato::Eseguita;
  return Stato::Verificata;
}

QString condizione(Stato stato) {
  switch (stato) {
    case Stato::Aperta: return QStringLiteral("ESEGUITA_IL IS NULL");
    case Stato::Eseguita: return QStringLiteral("ESEGUITA_IL IS NOT NULL AND VERIFICATA_DA IS NULL");
    case Stato::Verificata: return QStringLiteral("ESEGUITA_IL IS NOT NULL AND VERIFICATA_DA IS NOT NULL");
  }
  // Reached only by a value outside the three states.
  return {};
}

QColor colore(const DAL::Recordset &rs) {
  return colore(statoDi(rs), rs.Fields(QStringLiteral("DATA")).toDate(), Clock::today());
}

QColor colore(Stato stato, const QDate &data, const QDate &oggi) {
  switch (stato) {
    case Stato::Aperta:
      // Due today counts as late.
      return data > oggi ? QColor(255, 255, 0) : QColor(255, 128, 128);
    case Stato::Eseguita: return QColor(0, 192, 0);
    case Stato::Verificata: return QColor(128, 128, 255);
  }
  return {};
}

QString filtroClassificazione(qint32 responsabile, qint32 tipoContabilita, qint32 periodoLiquidazione,
                              qint32 modelloReddito) {
  QString filtro;
  // Each condition begins with AND and has no alias. For example, (3, 0, 0, 5) gives " AND
  // RESPONSABILE=3 AND MODELLO_REDDITO=5", which is appended after an existing condition on a
  // table with these columns.
  const auto condizione = [&filtro](const char *prima, qint32 id) {
    if (id != 0) filtro += QString::fromLatin1(prima) + QString::number(id);
  };
  condizione(" AND RESPONSABILE=", responsabile);
  condizione(" AND TIPO_CONTABILITA=", tipoContabilita);
  condizione("  AND PERIODO_LIQUIDAZIONE=", periodoLiquidazione);
  condizione(" AND MODELLO_REDDITO=", modelloReddito);
  return filtro;
}

}  // namespace Scadenze
