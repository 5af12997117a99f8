#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>


namespace DAL {
class Recordset;
}

// The state of a deadline, read from its execution and verification stamps (there is no state
// column): open until executed, then executed, then verified.
namespace Scadenze {

enum class Stato { Aperta, Eseguita, Verificata };

// The state of the deadline on the recordset's current row (ESEGUITA_IL and VERIFICATA_DA).
Stato statoDi(const DAL::Recordset &rs);
Stato statoDi(const QVariant &eseguitaIl, const QVariant &verificataDa);
// The condition a row of SCADENZE meets in that state, for a WHERE clause.
QString condizione(Stato stato);
// The grid's colour of the deadline on the current row: open (yellow), late (open and due today
// or earlier, light red), executed (green), verified (light blue).
QColor colore(const DAL::Recordset &rs);
// The same from the state and the due date, for a caller colouring many rows against one today.
QColor colore(Stato stato, const QDate &data, const QDate &oggi);

// The search by responsible employee and client classification that the deadline lists share
// (0: any).
QString filtroClassificazione(qint32 responsabile, qint32 tipoContabilita, qint32 periodoLiquidazione,
                              qint32 modelloReddito);


}  // namespace Scadenze
