#include "salvataggio.h"

#include "billing/selezione.h"
#include "binders/binders.h"
#include "dal/dal.h"
#include "dal/literals.h"
#include "report/busycursor.h"

namespace Billing {
namespace {

struct Fallito {
  DAL::DbError errore;
};

void esegui(const QString &sql) {
  if (auto e = DAL::ExecuteSQLSilent(sql)) {
    DAL::DbError shown = *e;
    shown.statement = sql;
    throw Fallito{shown};
  }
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
  DAL::Recordset rs = DAL::OpenRecordset(QStringLiteral("SELECT PROGRESSIVO FROM ") + tabella +
                                         QStringLiteral(" ") + QStringLiteral("WHERE ANNO=YEAR(DATE())"));
  if (rs.Eof()) {
    if (auto e = DAL::ExecuteSQLSilent(QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" ") +
                                       QStringLiteral("VALUES(YEAR(DATE()),0)")))
      throw *e;
    return 1;
  }
  return rs.Fields(0).toLongLong() + 1;
}

bool numeroUsato(const QString &tipo, qint64 numero, qint32 escluso) {
  QString sql = QStringLiteral("SELECT NUMERO_DOCUMENTO FROM FATTURE ") +
                QStringLiteral("WHERE Year(Data_Documento)=YEAR(DATE()) ") +
                QStringLiteral("AND NUMERO_DOCUMENTO=") + QString::number(numero) +
                QStringLiteral(" AND TIPO=") + DAL::SqlString(tipoNumerazione(tipo));
  if (escluso != 0) sql += QStringLiteral(" AND FATTURE_ID<>") + QString::number(escluso);
  return !DAL::OpenRecordset(sql).Eof();
}

QString messaggioNumeroUsato(const QString &tipo) {
  return QStringLiteral("Numero documento per ") + tipoNumerazione(tipo) +
         QStringLiteral(" già utilizzato,impossibile duplicare bozze o fatture");
}

QString NumeroSql(double value) {
  QString text = QString::number(value, 'g', 15);
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  return text;
}

EsitoSalvataggio SalvaDocumento(const Documento &d) {
  const Report::BusyCursor busy;  // a document of many reports takes a moment; boxes come after
  EsitoSalvataggio esito;
  try {
    DAL::Transaction tx;
    // Checked again inside the transaction: a number taken meanwhile is never issued twice.
    if (numeroUsato(d.tipo, d.numero, d.id)) {
      esito.stato = EsitoSalvataggio::NumeroUsato;
      return esito;  // rolled back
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
      esegui(DAL::BuildSQL(f, DAL::sqlUpdate, QStringLiteral("FATTURE")) +
             QStringLiteral(" WHERE FATTURE_ID=") + chiave);
      esegui(QStringLiteral("DELETE FROM FATTURE_TOTALI WHERE FATTURA=") + chiave);
      esegui(QStringLiteral("DELETE FROM FATTURE_RAPPORTINI_RT WHERE FATTURA=") + chiave);
    } else {
      esegui(DAL::BuildSQL(f, DAL::sqlInsert, QStringLiteral("FATTURE")));
      id = static_cast<qint32>(DAL::LastInsertId());
      esegui(QStringLiteral("UPDATE ") + tabellaNumeri(d.tipo) +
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
      esegui(QStringLiteral("INSERT INTO FATTURE_RAPPORTINI_RT(FATTURA,RAPPORTINO)") +
             QStringLiteral("SELECT ") + doc + QStringLiteral(",RAPPORTINI_ID FROM RAPPORTINI ") +
             QStringLiteral("WHERE RAPPORTINI_ID IN(") + idList(d.rapportini) + QStringLiteral(")"));
    esegui(DAL::BuildSQL(f, DAL::sqlInsert, QStringLiteral("FATTURE_TOTALI")));
    esegui(QStringLiteral("UPDATE RAPPORTINI SET CREATO_DA_PARCELLAZIONE=0 ") +
           QStringLiteral("WHERE RAPPORTINI_ID IN") +
           QStringLiteral("(SELECT RAPPORTINO FROM FATTURE_RAPPORTINI_RT ") +
           QStringLiteral("WHERE FATTURA=") + doc + QStringLiteral(")"));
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
