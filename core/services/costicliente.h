#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <array>

#include "ui/runstate.h"

// Figures about a client that billing and the analyses read: billing exclusions, the share of a
// yearly amount in a period, hours and cost reported, and the client's share of the fixed costs.
namespace DAL {

// "EscludiIva" and "EscludiRA": "True", "False" or the empty text for a null flag.
// Throws DbError when no client has the key (or the key is not a whole number).
Dictionary GetEsclusioniCliente(const QString &clienteId);

// amount × (|days from → to| + 1) / 365, to the cent. An invalid date counts as day zero.
double ProRataAnnuo(double importo, const QDate &dal, const QDate &al);

// [0] hours reported (decimal hours), [1] total IMPORTO, over the time reports dated dal..al of
// the client (0 = every client). A date that is invalid or day zero (30/12/1899) is replaced by
// 1 January / 31 December of the current year, in the caller's variable too.
std::array<double, 2> GetRicaviOreCliente(qint32 clienteId, QDate &dal, QDate &al);

// The client's share of the office's yearly fixed costs over the period, by the client's hours
// against the office's; client 0 = the fixed costs of the whole office over the period.
// Dates are completed as in GetRicaviOreCliente.
double CalcolaCostoCliente(qint32 clienteId, QDate &dal, QDate &al);

// What CalcolaCostoCliente reads of the whole office over a period, the same for every client: a
// run over many clients reads it once and passes it to each.
struct CostiStudio {
  double costiFissi = 0;  // the yearly fixed costs
  double oreStudio = 0;   // hours every client reported over the period, to two decimals
};
CostiStudio GetCostiStudio(QDate &dal, QDate &al);  // dates completed as in GetRicaviOreCliente
double CalcolaCostoCliente(qint32 clienteId, QDate &dal, QDate &al, const CostiStudio &studio);

// GetRicaviOreCliente of every client over the period in one reading, for runs over many
// clients: each client's figures exactly as that function gives them; a client with no report
// in the period is absent (zero hours, zero amount). Dates completed as there.
struct RicaviOre {
  double ore = 0;
  double importo = 0;
};
QHash<qint32, RicaviOre> GetRicaviOreClienti(QDate &dal, QDate &al);
// CalcolaCostoCliente for a client (not 0) whose hours over the period are already known.
double QuotaCostiFissi(double oreCliente, QDate &dal, QDate &al, const CostiStudio &studio);

}  // namespace DAL
