/*
 * Sets up the demo document archive on disk and in the database. It writes the sample files of
 * kDocumenti into the archive folder and stores that folder in the Directory_Encyclopedia setting.
 * It adds the document types to the Encyclopedia_Tipo lookup list. Only then, if enough employees
 * and clients exist, it inserts one archive row per document and a few hand-over records.
 */
#include "demo_documents.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"

namespace Schema {
namespace {

QString q(const QString &s) { return DAL::SqlString(s); }
QString d(const QDate &date) { return q(date.toString(Qt::ISODate)); }

void run(DAL::Connection &db, const QString &sql) {
  if (auto e = db.execNative(sql)) throw *e;
}

QVector<qint64> ids(DAL::Connection &db, const QString &sql) {
  QVector<qint64> out;
  DAL::Recordset rs = db.queryNative(sql);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out << rs.Fields(0).toLongLong();
  return out;
}

struct Documento {
  // Kept with backslashes in PERCORSO; only the on-disk path converts them.
  const char *percorso;  // below the archive folder, stored with backslashes
  const char *titolo;
  const char *tipo;
  const char *stato;
  const char *testo;  // the file's content
  bool riservato;
  // Attached to the activity with the lowest ACTIVITY_ID, if there is any.
  bool allegato;  // attached to the first activity
};

const Documento kDocumenti[] = {
    {"Circolare ferie.txt", "Circolare ferie estive", "Circolare", "Archiviato",
     "Lo studio resta chiuso dal 10 al 21 agosto.\n", false, false},
    {"Clienti\\Bilancio Alfa.txt", "Bilancio Alfa Costruzioni", "Bilancio", "In lavorazione",
     "Bozza di bilancio: stato patrimoniale e conto economico.\n", false, true},
    {"Clienti\\Contratto consulenza.txt", "Contratto di consulenza", "Contratto", "Da elaborare",
     "Contratto di consulenza annuale, da firmare.\n", true, false},
};

}  // namespace

void addDemoDocuments(DAL::Connection &db, const QString &cartella) {
  // Without an explicit folder, the archive is Archivio beside the database file.
  const QString archivio =
      cartella.isEmpty() ? QFileInfo(db.path()).absolutePath() + QStringLiteral("/Archivio") : cartella;
  // Creates the archive and its Clienti subfolder, which two documents need, in one call.
  QDir().mkpath(archivio + QStringLiteral("/Clienti"));
  for (const Documento &doc : kDocumenti) {
    const QString path = archivio + QLatin1Char('/') +
                         QString::fromUtf8(doc.percorso).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile file(path);
    // Existing files are left unchanged, so a second run keeps whatever they contain.
    if (!file.exists() && file.open(QIODevice::WriteOnly)) file.write(doc.testo);
  }
  // Relative to the office's folder: the office copied or moved elsewhere keeps its archive.
  run(db, QStringLiteral("INSERT INTO CONF_APPLICATION (NOME,VALORE) VALUES ('Directory_Encyclopedia',%1)")
              .arg(q(cartella.isEmpty() ? QStringLiteral("Archivio") : cartella)));

  int ordine = 1;
  // LOOKUP_ITEM rows get ORDINAMENTO 1 to 4 and STATO -1. With no Encyclopedia_Tipo lookup, the
  // SELECT adds nothing.
  for (const char *tipo : {"Bilancio", "Circolare", "Contratto", "Dichiarazione"})
    run(db, QStringLiteral("INSERT INTO LOOKUP_ITEM (LOOKUP_ID,VALORE,STATO,ORDINAMENTO) "
                           "SELECT LOOKUP_ID,%1,-1,%2 FROM LOOKUP WHERE NOME_ELENCO='Encyclopedia_Tipo'")
                .arg(q(QString::fromUtf8(tipo)))
                .arg(ordine++));

  const QVector<qint64> employees =
      ids(db, QStringLiteral("SELECT EMPLOYEE_ID FROM EMPLOYEE ORDER BY EMPLOYEE_ID"));
  const QVector<qint64> clients = ids(
      db,
      QStringLiteral("SELECT CLIENTI_ID FROM CLIENTI WHERE TIPO_ANAGRAFICA='Cliente' ORDER BY CLIENTI_ID"));
  const QVector<qint64> activities =
      ids(db, QStringLiteral("SELECT ACTIVITY_ID FROM ACTIVITY ORDER BY ACTIVITY_ID"));
  // The files, the setting and the types are already in place by now. Below, clients[0..2] and
  // employees[0..1] are indexed directly.
  if (employees.size() < 2 || clients.size() < 3) return;
  const QDate today = Clock::today();

  int n = 0;
  for (const Documento &doc : kDocumenti) {
    const QString attivita =
        doc.allegato && !activities.isEmpty() ? QString::number(activities.first()) : QStringLiteral("NULL");
    // Each document n belongs to client n and alternates its creator between the first two
    // employees. It is dated 10, 20 and 30 days ago. RISERVATO is -1 for private documents.
    run(db,
        QStringLiteral("INSERT INTO ENCYCLOPEDIA (TITOLO,TIPO,STATO,PERCORSO,CLIENTI_ID,RISERVATO,CREATO_DA,"
                       "DATA_CREAZIONE,ACTIVITY_ID) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9)")
            .arg(q(QString::fromUtf8(doc.titolo)), q(QString::fromUtf8(doc.tipo)),
                 q(QString::fromUtf8(doc.stato)), q(QString::fromUtf8(doc.percorso)))
            .arg(clients[n])
            .arg(doc.riservato ? -1 : 0)
            .arg(employees[n % 2])
            .arg(d(today.addDays(-10 * (n + 1))), attivita));
    ++n;
  }

  struct Consegna {
    const char *titolo, *tipo, *note;
    int client;
    int giorni;      // handed over this many days ago
    int consegnato;  // index of the deliverer among the employees; -1 not yet handed over
  };
  const Consegna consegne[] = {
      {"Dichiarazione dei redditi 2025", "Dichiarazione", "Copia firmata e ricevuta di invio.", 0, 30, 0},
      {"Bilancio d'esercizio", "Bilancio", "Fascicolo rilegato in due copie.", 1, 12, 1},
      {"Contratto di consulenza", "Contratto", "Da firmare e restituire.", 2, 0, -1},
  };
  // A delivered item gets CONSEGNATO -1 and its deliverer; a pending one gets 0 and NULL.
  // DATA_RITIRO is today minus giorni, so the pending contract is dated today.
  for (const Consegna &c : consegne)
    run(db,
        QStringLiteral("INSERT INTO CONSEGNE (TITOLO,TIPO,CLIENTI_ID,CONSEGNATO,CONSEGNATO_DA,DATA_RITIRO,"
                       "NOTE_ESTESE) VALUES (%1,%2,%3,%4,%5,%6,%7)")
            .arg(q(QString::fromUtf8(c.titolo)), q(QString::fromUtf8(c.tipo)))
            .arg(clients[c.client])
            .arg(c.consegnato >= 0 ? -1 : 0)
            .arg(c.consegnato >= 0 ? QString::number(employees[c.consegnato]) : QStringLiteral("NULL"),
                 d(today.addDays(-c.giorni)), q(QString::fromUtf8(c.note))));
}

}  // namespace Schema
