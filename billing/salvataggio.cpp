#include "salvataggio.h"

#include <QSet>

#include "billing/selezione.h"
#include "binders/binders.h"
#include "dal/clock.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "report/busycursor.h"

namespace Billing {
namespace {

struct Fallito {
  DAL::DbError errore;
};

void esegui(DAL::Connection &db, const QString &sql) {
  if (auto e = db.exec(sql)) {
    DAL::DbError shown = *e;
    shown.statement = sql;
    throw Fallito{shown};
  }
}

bool numeroUsato(DAL::Connection &db, const QString &tipo, qint64 numero, qint32 escluso, const QDate &data) {
  if (escluso != 0) {
    const DAL::Recordset stored = db.query(QStringLiteral("SELECT NUMERO_DOCUMENTO FROM FATTURE WHERE FATTURE_ID=") +
                                           QString::number(escluso));
    if (!stored.Eof() && !stored.Fields(0).isNull() && stored.Fields(0).toLongLong() == numero) return false;
  }
  // The year as a date range, so the date's index serves.
  const int anno = (data.isValid() ? data : Clock::today()).year();
  QString sql = QStringLiteral("SELECT NUMERO_DOCUMENTO FROM FATTURE ") + QStringLiteral("WHERE DATA_DOCUMENTO>=") +
                DAL::SqlDate(QDate(anno, 1, 1)) + QStringLiteral(" AND DATA_DOCUMENTO<") +
                DAL::SqlDate(QDate(anno + 1, 1, 1)) + QStringLiteral(" AND NUMERO_DOCUMENTO=") +
                QString::number(numero) + QStringLiteral(" AND TIPO=") + DAL::SqlString(tipoNumerazione(tipo));
  if (escluso != 0) sql += QStringLiteral(" AND FATTURE_ID<>") + QString::number(escluso);
  return !db.query(sql).Eof();
}

// The ticked reports that can no longer go into the document: deleted since the list was read,
// or, for an invoice, held by another document that is not a draft.
int rapportiniCambiati(DAL::Connection &db, const Documento &d) {
  if (d.rapportini.isEmpty()) return 0;
  const QString ids = idList(d.rapportini);
  QSet<qint32> cambiati(d.rapportini.cbegin(), d.rapportini.cend());
  DAL::Recordset esistenti =
      db.query(QStringLiteral("SELECT RAPPORTINI_ID FROM RAPPORTINI WHERE RAPPORTINI_ID IN(") + ids +
               QStringLiteral(")"));
  for (esistenti.MoveFirst(); !esistenti.Eof(); esistenti.MoveNext()) cambiati.remove(esistenti.Fields(0).toInt());
  if (tipoNumerazione(d.tipo) == QLatin1String("Fattura")) {
    DAL::Recordset altrove =
        db.query(QStringLiteral("SELECT RT.RAPPORTINO FROM FATTURE_RAPPORTINI_RT RT ") +
                 QStringLiteral("INNER JOIN FATTURE F ON RT.FATTURA=F.FATTURE_ID ") +
                 QStringLiteral("WHERE F.TIPO<>'Bozza' AND RT.FATTURA<>") + QString::number(d.id) +
                 QStringLiteral(" AND RT.RAPPORTINO IN(") + ids + QStringLiteral(")"));
    for (altrove.MoveFirst(); !altrove.Eof(); altrove.MoveNext()) cambiati.insert(altrove.Fields(0).toInt());
  }
  return static_cast<int>(cambiati.size());
}

// The ticked reports whose stored figures are no longer those the totals were computed from.
int rapportiniModificati(DAL::Connection &db, const Documento &d) {
  if (!d.letti) return 0;
  const RapportiniLetti ora = leggiRapportini(db, d.rapportini);
  int modificati = 0;
  for (auto it = ora.cbegin(); it != ora.cend(); ++it)
    if (!d.letti->contains(it.key()) || d.letti->value(it.key()) != it.value()) ++modificati;
  return modificati;
}

}  // namespace

QString tipoNumerazione(const QString &tipo) {
  return tipo == QLatin1String("Fattura") ? QStringLiteral("Fattura") : QStringLiteral("Bozza");
}

QString tabellaNumeri(const QString &tipo) {
  return tipo == QLatin1String("Fattura") ? QStringLiteral("NUMERI_FATTURE") : QStringLiteral("NUMERI_BOZZE");
}

qint64 GetProgressivo(const QString &tipo) {
  const QString tabella = tabellaNumeri(tipo);
  const QString leggi = QStringLiteral("SELECT PROGRESSIVO FROM ") + tabella + QStringLiteral(" WHERE ANNO=YEAR(DATE())");
  DAL::Recordset rs = DAL::OpenRecordset(leggi);
  if (rs.Eof()) {
    // The year's first document: another desk may be making the counter at this moment, so it is
    // looked for again, and made, with the office's writes held.
    DAL::Transaction t;
    rs = DAL::OpenRecordset(leggi);
    if (rs.Eof()) {
      if (auto e = DAL::ExecuteSQLSilent(QStringLiteral("INSERT INTO ") + tabella +
                                         QStringLiteral(" VALUES(YEAR(DATE()),0)")))
        throw *e;
    }
    t.commit();
    if (rs.Eof()) return 1;
  }
  return rs.Fields(0).toLongLong() + 1;
}

bool numeroUsato(const QString &tipo, qint64 numero, qint32 escluso, const QDate &data) {
  return numeroUsato(DAL::connection(), tipo, numero, escluso, data);
}

QString messaggioNumeroUsato(const QString &tipo) {
  return QStringLiteral("Numero documento per ") + tipoNumerazione(tipo) +
         QStringLiteral(" già utilizzato,impossibile duplicare bozze o fatture");
}

namespace {
QString rifiuto(int quanti, const QString &singolare, const QString &plurale) {
  const QString cosa = quanti == 1 ? QStringLiteral("1 rapportino selezionato è stato ") + singolare
                                   : QString::number(quanti) +
                                         QStringLiteral(" rapportini selezionati sono stati ") + plurale;
  return cosa + QStringLiteral(" da un altro operatore: il documento non è stato salvato, la lista dei "
                               "rapportini verrà ricaricata.");
}
}  // namespace

QString messaggioRapportiniCambiati(int quanti) {
  return rifiuto(quanti, QStringLiteral("fatturato o eliminato"), QStringLiteral("fatturati o eliminati"));
}

QString messaggioRapportiniModificati(int quanti) {
  return rifiuto(quanti, QStringLiteral("modificato"), QStringLiteral("modificati"));
}

QString NumeroSql(double value) {
  QString text = QString::number(value, 'g', 15);
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  return text;
}

EsitoSalvataggio SalvaDocumento(const Documento &d) {
  const Report::BusyCursor busy;  // a document of many reports takes a moment; boxes come after
  try {
    return SalvaDocumento(d, DAL::connection());
  } catch (const DAL::DbError &e) {  // the connection could not be opened
    EsitoSalvataggio esito;
    esito.errore = e;
    return esito;
  }
}

EsitoSalvataggio SalvaDocumento(const Documento &d, DAL::Connection &db) {
  EsitoSalvataggio esito;
  try {
    DAL::Transaction tx(db);
    // Checked again inside the transaction, which holds the other desks' writes off: a number
    // taken meanwhile is never issued twice, a report is never billed twice.
    if (numeroUsato(db, d.tipo, d.numero, d.id, d.data)) {
      esito.stato = EsitoSalvataggio::NumeroUsato;
      return esito;  // rolled back
    }
    // The reports' rows are written first: from here to the commit no other desk can change or
    // delete them on the server (the file holds every other desk's writes off already), so the
    // reports checked below are the ones the document is saved with. They lose the mark of
    // "created from the wizard", as every report the document takes does.
    if (!d.rapportini.isEmpty())
      esegui(db, QStringLiteral("UPDATE RAPPORTINI SET CREATO_DA_PARCELLAZIONE=0 ") +
                     QStringLiteral("WHERE RAPPORTINI_ID IN(") + idList(d.rapportini) + QStringLiteral(")"));
    if (const int n = rapportiniCambiati(db, d); n > 0) {
      esito.stato = EsitoSalvataggio::RapportiniCambiati;
      esito.cambiati = n;
      return esito;
    }
    if (const int n = rapportiniModificati(db, d); n > 0) {
      esito.stato = EsitoSalvataggio::RapportiniModificati;
      esito.cambiati = n;
      return esito;
    }
    DAL::FieldSet f;
    f.Add(QStringLiteral("Numero_Documento"), QString::number(d.numero));
    f.Add(QStringLiteral("Data_Documento"), DAL::SqlDate(d.data));
    f.Add(QStringLiteral("Tipo"), DAL::SqlString(d.tipo));
    f.Add(QStringLiteral("Cliente"), QString::number(d.cliente));
    f.Add(QStringLiteral("Emessa_Da"), d.emessaDa.isNull() || !d.emessaDa.isValid()
                                           ? QStringLiteral("NULL")
                                           : QString::number(d.emessaDa.toLongLong()));
    qint32 id = d.id;
    const QString chiave = QString::number(id);
    if (id != 0) {
      esegui(db, DAL::BuildSQL(f, DAL::sqlUpdate, QStringLiteral("FATTURE")) +
                     QStringLiteral(" WHERE FATTURE_ID=") + chiave);
      // Deleted by another desk meanwhile: its totals and links would belong to nothing.
      if (db.changes() == 0) {
        esito.stato = EsitoSalvataggio::Eliminato;
        return esito;  // rolled back
      }
      esegui(db, QStringLiteral("DELETE FROM FATTURE_TOTALI WHERE FATTURA=") + chiave);
      esegui(db, QStringLiteral("DELETE FROM FATTURE_RAPPORTINI_RT WHERE FATTURA=") + chiave);
    } else {
      esegui(db, DAL::BuildSQL(f, DAL::sqlInsert, QStringLiteral("FATTURE")));
      id = static_cast<qint32>(db.lastInsertId());
      esegui(db, QStringLiteral("UPDATE ") + tabellaNumeri(d.tipo) +
                     QStringLiteral(" SET PROGRESSIVO=PROGRESSIVO+1 ") + QStringLiteral("WHERE ANNO=YEAR(DATE())"));
    }
    const QString doc = QString::number(id);
    f.RemoveAll();
    f.Add(QStringLiteral("Totale_Documento"), NumeroSql(d.totaleDocumento));
    f.Add(QStringLiteral("Totale_Imponibile"), NumeroSql(d.totaleImponibile));
    f.Add(QStringLiteral("Totale_Iva"), NumeroSql(d.totaleIva));
    f.Add(QStringLiteral("Ritenuta_Acconto"), NumeroSql(d.ritenutaAcconto));
    f.Add(QStringLiteral("Cassa_Previdenza"), NumeroSql(d.cassaPrevidenza));
    f.Add(QStringLiteral("Fattura"), doc);
    if (!d.rapportini.isEmpty())
      esegui(db, QStringLiteral("INSERT INTO FATTURE_RAPPORTINI_RT(FATTURA,RAPPORTINO)") +
                     QStringLiteral("SELECT ") + doc + QStringLiteral(",RAPPORTINI_ID FROM RAPPORTINI ") +
                     QStringLiteral("WHERE RAPPORTINI_ID IN(") + idList(d.rapportini) + QStringLiteral(")"));
    esegui(db, DAL::BuildSQL(f, DAL::sqlInsert, QStringLiteral("FATTURE_TOTALI")));
    tx.commit();
    esito.stato = EsitoSalvataggio::Salvato;
    esito.id = id;
  } catch (const Fallito &e) {
    esito.stato = EsitoSalvataggio::Errore;
    esito.errore = e.errore;
  } catch (const DAL::DbError &e) {
    esito.stato = EsitoSalvataggio::Errore;
    esito.errore = e;
  }
  return esito;
}

}  // namespace Billing
