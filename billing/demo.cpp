/*
 * Builds the demo office's billing data: the office's billing settings are loaded into the globals
 * and configuration, up to three clients with billable reports are chosen (adding reports when
 * there are too few), and drafts and invoices are made for them. Every document goes through the
 * same path: the selection's query gives the report ids, CalcolaTotali gives the totals,
 * GetProgressivo gives the number and SalvaDocumento stores it. Any failed statement or save
 * throws DAL::DbError, so the caller sees the first failure and nothing after it runs.
 */
#include "demo.h"

#include "billing/salvataggio.h"
#include "billing/selezione.h"
#include "billing/totali.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "ui/runstate.h"

namespace Billing {
namespace {

// Turns the silent call's returned error into an exception, so a failed insert or update stops the
// whole demo build instead of being skipped.
void esegui(const QString &sql) {
  if (auto e = DAL::ExecuteSQLSilent(sql)) throw *e;
}

// The office's billing settings as a configuration load leaves them.
void caricaImpostazioni() {
  DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT * FROM STUDIO"));
  // With no STUDIO row the globals and configuration are left as they were.
  if (rs.Eof()) return;
  const QVariant cassa = rs.Fields(QStringLiteral("Percentuale_Cassa"));
  // A NULL percentage counts as 0, so an office without a social security fund computes no fund.
  PercentualeCassa() = cassa.isNull() ? 0.0 : cassa.toDouble();
  const QVariant ra = rs.Fields(QStringLiteral("Percentuale_Ra"));
  PercentualeRa() = ra.isNull() ? 0.0 : ra.toDouble();
  Configurazione().setItem(QStringLiteral("Percentuale_Ra"), PercentualeRa());
  // The four flags are copied as read, NULL included.
  for (const char *key : {"Applica_Ra", "Applica_Cassa", "Iva_Per_Cassa", "Applica_Ra_Cassa"})
    Configurazione().setItem(QString::fromLatin1(key), rs.Fields(QString::fromLatin1(key)));
}

// Clients with reports to bill, most reports first; two reports are added for a client that has
// none when the office has fewer than three such clients.
QList<qint32> clientiDaFatturare() {
  QList<qint32> clienti;
  // Reports still to bill, with a client and an item, and not yet linked to any document; clients
  // with the most such reports come first, ties broken by the lower client id.
  DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT CLIENTI_ID FROM RAPPORTINI WHERE DA_FATTURARE=-1 AND CLIENTI_ID IS NOT NULL "
                     "AND RAPPORTINI_VOCI_ID IS NOT NULL AND RAPPORTINI_ID NOT IN (SELECT RAPPORTINO FROM "
                     "FATTURE_RAPPORTINI_RT) "
                     "GROUP BY CLIENTI_ID ORDER BY COUNT(*) DESC, CLIENTI_ID"));
  for (rs.MoveFirst(); !rs.Eof() && clienti.size() < 3; rs.MoveNext()) clienti << rs.Fields(0).toInt();
  if (clienti.size() >= 3) return clienti;

  DAL::Recordset voce =
      DAL::OpenRecordset(QStringLiteral("SELECT RAPPORTINI_VOCI_ID, IMPORTO FROM RAPPORTINI_VOCI WHERE "
                                        "TIPO='Prestazione' ORDER BY RAPPORTINI_VOCI_ID"));
  DAL::Recordset impiegato =
      DAL::OpenRecordset(QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY EMPLOYEE_ID"));
  DAL::Recordset altri = DAL::OpenRecordset(
      QStringLiteral("SELECT CLIENTI_ID FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' ORDER BY CLIENTI_ID"));
  // Reports can only be added with a service item and an employee; without either, the caller gets
  // the fewer than three clients already found.
  if (voce.Eof() || impiegato.Eof()) return clienti;
  const QDate oggi = Clock::today();
  // Clients are taken in id order, skipping those already chosen, until there are three or the
  // clients run out.
  for (altri.MoveFirst(); !altri.Eof() && clienti.size() < 3; altri.MoveNext()) {
    const qint32 cliente = altri.Fields(0).toInt();
    if (clienti.contains(cliente)) continue;
    // Two reports of two hours each, dated 40 and 35 days ago, both by the first employee on the
    // first service item; the billing amount is twice that item's IMPORTO (an IMPORTO of 50 gives
    // 100 per report).
    for (int giorni : {40, 35})
      esegui(
          QStringLiteral("INSERT INTO RAPPORTINI (DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID,"
                         "TEMPO_IMPIEGATO,IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,CREATO_DA_PARCELLAZIONE) "
                         "VALUES (%1,%2,%3,%4,'02:00:00',0,%5,-1,0)")
              .arg(DAL::SqlDate(oggi.addDays(-giorni)))
              .arg(impiegato.Fields(0).toInt())
              .arg(cliente)
              .arg(voce.Fields(0).toInt())
              .arg(NumeroSql(2 * voce.Fields(1).toDouble())));
    clienti << cliente;
  }
  return clienti;
}

// A document of the client from the reports the selection offers; returns its number, 0 when the
// selection offers none.
qint64 emetti(const QString &tipo, const Selezione &regole) {
  QList<qint32> ids;
  // The same report can come back on more than one row; the ids are kept once each, in first-seen
  // order.
  DAL::Recordset rs = DAL::OpenRecordset(GetBaseRapportiniQuery(regole) + kOrdineLista);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const qint32 id = rs.Fields(QStringLiteral("ID")).toInt();
    if (!ids.contains(id)) ids << id;
  }
  if (ids.isEmpty()) return 0;
  // The totals are computed over exactly the reports found, by setting them as the chosen ones on
  // a copy of the rules.
  Selezione scelta = regole;
  scelta.scelti = ids;
  const Totali t = CalcolaTotali(scelta);
  Documento d;
  d.tipo = tipo;
  d.numero = GetProgressivo(tipo);
  d.data = Clock::today();
  d.cliente = regole.cliente;
  d.rapportini = ids;
  d.totaleDocumento = t.totaleDocumento;
  d.totaleImponibile = t.imponibile;
  d.totaleIva = t.iva;
  d.ritenutaAcconto = t.ritenuta;
  d.cassaPrevidenza = t.cassa;
  d.letti = t.letti;
  // The issuer is the supervisor with the lowest id; with no supervisor emessaDa keeps its
  // default.
  DAL::Recordset op = DAL::OpenRecordset(
      QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE WHERE Supervisore ORDER BY EMPLOYEE_ID"));
  if (!op.Eof()) d.emessaDa = op.Fields(0);
  const EsitoSalvataggio esito = SalvaDocumento(d);
  // Any outcome but Salvato throws: the save's own error when it gives one, otherwise an error
  // with code 0 naming the document number as already used.
  if (esito.stato != EsitoSalvataggio::Salvato)
    throw esito.errore ? *esito.errore : DAL::DbError(0, QStringLiteral("Numero documento già utilizzato"));
  return d.numero;
}

}  // namespace

void addDemoDocuments() {
  // Loaded first, so PercentualeCassa, PercentualeRa and the configuration hold the office's
  // values before any document's totals are computed.
  caricaImpostazioni();
  GetProgressivo(QStringLiteral("Bozza"));  // this year's counters, also when nothing is billed
  GetProgressivo(QStringLiteral("Fattura"));
  const QList<qint32> clienti = clientiDaFatturare();
  const QDate oggi = Clock::today();
  // Older work is billed; the last month stays to be billed from the wizard.
  auto regole = [&](qint32 cliente, int giorniDa, int giorniA) {
    Selezione s;
    s.cliente = cliente;
    s.rapportiniDa = oggi.addDays(-giorniDa);
    s.rapportiniA = oggi.addDays(-giorniA);
    return s;
  };
  if (clienti.size() > 0) {
    // A draft, then the invoice made from it.
    Selezione bozza = regole(clienti[0], 120, 60);
    bozza.tipo = QStringLiteral("Bozza");
    const qint64 numero = emetti(bozza.tipo, bozza);
    if (numero != 0) {
      Selezione fattura;
      fattura.cliente = clienti[0];
      fattura.tipo = QStringLiteral("Fattura");
      // No reports taken directly: the invoice is built only from the draft numbered from numero
      // to numero, that is the draft just made.
      fattura.inserisciRapportini = false;
      fattura.bozzeNumeroDa = numero;
      fattura.bozzeNumeroA = numero;
      emetti(fattura.tipo, fattura);
    }
  }
  if (clienti.size() > 1) {
    // A draft still waiting for its invoice.
    Selezione bozza = regole(clienti[1], 120, 30);
    bozza.tipo = QStringLiteral("Bozza");
    emetti(bozza.tipo, bozza);
  }
  if (clienti.size() > 2) {
    // An invoice straight from the reports.
    Selezione fattura = regole(clienti[2], 120, 30);
    fattura.tipo = QStringLiteral("Fattura");
    // Built from the client's reports alone, with inserisciBozze off.
    fattura.inserisciBozze = false;
    emetti(fattura.tipo, fattura);
  }
  // The first report of each document carries a note, printed under its row.
  const QString note[] = {
      QStringLiteral("Controllo delle registrazioni del trimestre e quadratura dei conti di banca."),
      QStringLiteral("Incontro con il cliente presso lo studio.\r\nConsegnata la documentazione richiesta."),
      QStringLiteral("Predisposizione dei prospetti riepilogativi per la dichiarazione.")};
  // For each document, in document id order, its lowest report id.
  DAL::Recordset rs = DAL::OpenRecordset(
      QStringLiteral("SELECT MIN(RAPPORTINO) FROM FATTURE_RAPPORTINI_RT GROUP BY FATTURA ORDER BY FATTURA"));
  int n = 0;
  // The notes go round in turn (the fourth document gets the first note again); a report that
  // already has a note keeps it, so where two documents share their first report only the earlier
  // document's note is written.
  for (; !rs.Eof(); rs.MoveNext(), ++n)
    esegui(QStringLiteral("UPDATE RAPPORTINI SET NOTE_ESTESE=") + DAL::SqlString(note[n % 3]) +
           QStringLiteral(" WHERE RAPPORTINI_ID=") + rs.Fields(0).toString() +
           QStringLiteral(" AND (NOTE_ESTESE IS NULL OR NOTE_ESTESE='')"));
}

}  // namespace Billing
