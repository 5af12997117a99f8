#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "billing/selezione.h"
#include "dal/dberror.h"

namespace DAL {
class Connection;
}

// Numbering and saving of a billing document, without any window: the yearly counters of drafts
// and invoices, the used-number check and the save of the header, its totals row and its links in
// one transaction.
//
//   Billing::Documento d;
//   d.tipo = "Bozza"; d.numero = Billing::GetProgressivo("Bozza"); d.data = today; d.cliente = 12;
//   d.rapportini = {4, 7}; d.totaleDocumento = t.totaleDocumento; ...
//   Billing::EsitoSalvataggio e = Billing::SalvaDocumento(d);
//   if (e.stato == Billing::EsitoSalvataggio::Salvato) id = e.id;
namespace Billing {

struct Documento {
  qint32 id = 0;  // 0: a new document
  QString tipo;   // "Bozza" or "Fattura"
  qint64 numero = 0;
  QDate data;
  qint32 cliente = 0;
  QVariant emessaDa;  // the operator's employee id; null when none
  QList<qint32> rapportini;
  double totaleDocumento = 0, totaleImponibile = 0, totaleIva = 0, ritenutaAcconto = 0, cassaPrevidenza = 0;
  // The reports as the totals were computed from them (Totali::letti): the save goes on only
  // while the stored reports are still these.
  std::optional<RapportiniLetti> letti;
};

struct EsitoSalvataggio {
  // RapportiniCambiati: since the list was read, some of the reports went into another invoice
  // (another desk billed them) or were deleted.
  // RapportiniModificati: since the totals were computed, another desk changed what some of the
  // reports bring to the document (amount, item, quantity or time).
  // Eliminato: the document being edited was deleted meanwhile.
  enum Stato { Salvato, NumeroUsato, RapportiniCambiati, RapportiniModificati, Eliminato, Errore };
  Stato stato = Errore;
  qint32 id = 0;
  int cambiati = 0;                    // how many reports, for RapportiniCambiati and RapportiniModificati
  std::optional<DAL::DbError> errore;  // the refused statement, for Errore
};

// "Fattura" for an invoice; any other type is numbered with the drafts.
QString tipoNumerazione(const QString &tipo);
QString tabellaNumeri(const QString &tipo);  // NUMERI_FATTURE or NUMERI_BOZZE

// The next number of the type in this year; creates the year's counter at 0 when missing.
// Throws DAL::DbError.
qint64 GetProgressivo(const QString &tipo);
// Whether another document of the type dated in the year of `data` has the number. `escluso` is
// the document being edited (0 for none): while it keeps its stored number nothing is checked, so
// an old document can be saved again whatever was numbered since. Throws DAL::DbError.
bool numeroUsato(const QString &tipo, qint64 numero, qint32 escluso, const QDate &data);
// "Numero documento per Bozza già utilizzato,..."
QString messaggioNumeroUsato(const QString &tipo);
// "3 rapportini ... la lista verrà ricaricata": the refusal of RapportiniCambiati.
QString messaggioRapportiniCambiati(int quanti);
// "1 rapportino selezionato è stato modificato ...": the refusal of RapportiniModificati.
QString messaggioRapportiniModificati(int quanti);

// A value as SQL text: up to 15 significant digits, decimal point, never rounded to cents.
QString NumeroSql(double value);

// Writes the document in one transaction: header (a new one advances its year's counter by
// one), links to its reports (each once), its totals row, and clears the reports' mark of
// "created from the wizard". A number used meanwhile, a report deleted meanwhile, for an invoice
// a report that another invoice holds, a report changed since `letti` was read, an edited
// document deleted meanwhile, or a refused statement writes nothing. A report may stand in
// several drafts. `db` is the desk's connection (the program's own by default).
EsitoSalvataggio SalvaDocumento(const Documento &d);
EsitoSalvataggio SalvaDocumento(const Documento &d, DAL::Connection &db);

}  // namespace Billing
