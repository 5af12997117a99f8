#include "statoscadenza.h"

#include "dal/clock.h"
#include "dal/recordset.h"

namespace Scadenze {

Stato statoDi(const DAL::Recordset &rs) {
  if (rs.Fields(QStringLiteral("ESEGUITA_IL")).isNull()) return Stato::Aperta;
  if (rs.Fields(QStringLiteral("VERIFICATA_DA")).isNull()) return Stato::Eseguita;
  return Stato::Verificata;
}

QString condizione(Stato stato) {
  switch (stato) {
    case Stato::Aperta: return QStringLiteral("ESEGUITA_IL IS NULL");
    case Stato::Eseguita: return QStringLiteral("ESEGUITA_IL IS NOT NULL AND VERIFICATA_DA IS NULL");
    case Stato::Verificata: return QStringLiteral("ESEGUITA_IL IS NOT NULL AND VERIFICATA_DA IS NOT NULL");
  }
  return {};
}

QColor colore(const DAL::Recordset &rs) {
  switch (statoDi(rs)) {
    case Stato::Aperta:
      // Due today counts as late.
      return rs.Fields(QStringLiteral("DATA")).toDate() > Clock::today() ? QColor(255, 255, 0)
                                                                         : QColor(255, 128, 128);
    case Stato::Eseguita: return QColor(0, 192, 0);
    case Stato::Verificata: return QColor(128, 128, 255);
  }
  return {};
}

}  // namespace Scadenze
