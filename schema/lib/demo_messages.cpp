/*
 * Loads the demo's internal messages from kMessages. Employee surnames are mapped to ids once,
 * then each message is inserted into NEWS with its recipients' surnames. Its new id is read back
 * to add one read-status row per recipient in NEWS_EMPLOYEE_RT.
 */
#include "demo_messages.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"

namespace Schema {
namespace {

struct Message {
  const char *mittente;
  const char *oggetto;
  const char *testo;
  int giorni;  // sent this many days ago; -1: a read receipt, undated
  bool notifica;
  // At most two recipients; a nullptr cognome marks an unused slot.
  struct Destinatario {
    const char *cognome;
    bool letto;
  } destinatari[2];
};

const Message kMessages[] = {
    {"Rossi",
     "Chiusura IVA trimestrale",
     "Laura, entro venerdì servono i registri IVA di Alfa Costruzioni e di Edil Nord.\n"
     "Conferma appena li hai controllati.",
     9,
     true,
     {{"Bianchi", true}, {nullptr, false}}},
    {"Bianchi",
     "Conferma lettura news da Bianchi",
     "Laura, entro venerdì servono i registri IVA di Alfa Costruzioni e di Edil Nord.\n"
     "Conferma appena li hai controllati.",
     -1,
     false,
     {{"Rossi", false}, {nullptr, false}}},
    {"Bianchi",
     "Documenti Hotel Bellavista",
     "Il cliente ha consegnato le fatture di marzo; mancano gli estratti conto.",
     6,
     false,
     {{"Rossi", true}, {nullptr, false}}},
    {"Rossi",
     "Re:Documenti Hotel Bellavista",
     "Li chiedo io al titolare domani mattina.\n\n--------------------\n"
     "Il cliente ha consegnato le fatture di marzo; mancano gli estratti conto.",
     5,
     false,
     {{"Bianchi", true}, {nullptr, false}}},
    {"Rossi",
     "Riunione di studio",
     "Giovedì alle 17 in Sala Grande: scadenze di giugno e nuovi clienti.",
     2,
     true,
     {{"Bianchi", false}, {"Verdi", true}}},
    {"Bianchi",
     "Ferie di agosto",
     "Vorrei prendere le due settimane centrali di agosto, se per te va bene.",
     1,
     false,
     {{"Rossi", false}, {nullptr, false}}},
};

void run(DAL::Connection &db, const QString &sql) {
  if (auto e = db.execNative(sql)) throw *e;
}

}  // namespace

void addDemoMessages(DAL::Connection &db) {
  // Keyed by surname; if two employees share one, the one read last wins.
  QHash<QString, qint64> ids;
  DAL::Recordset rs = db.queryNative(QStringLiteral("SELECT EMPLOYEE_ID,COGNOME FROM EMPLOYEE"));
  for (; !rs.Eof(); rs.MoveNext()) ids.insert(rs.Fields(1).toString(), rs.Fields(0).toLongLong());
  const QDate today = Clock::today();
  for (const Message &m : kMessages) {
    QStringList cognomi;
    for (const auto &d : m.destinatari)
      if (d.cognome) cognomi << QString::fromUtf8(d.cognome);
    // An unknown surname gives 0 from QHash::value.
    const QString mittente = QString::number(ids.value(QString::fromUtf8(m.mittente)));
    // DESTINATARI lists the surnames joined by semicolons. A read receipt (giorni < 0) has no
    // DATA_PUB and carries its sender in EMPLOYEE_ID; any other message leaves EMPLOYEE_ID NULL.
    // NOTIFICA_LETTURA is -1 when a receipt is requested.
    run(db, QStringLiteral("INSERT INTO NEWS (OGGETTO,TESTO,MITTENTE,DESTINATARI,DATA_PUB,NOTIFICA_LETTURA,"
                           "EMPLOYEE_ID) VALUES (%1,%2,%3,%4,%5,%6,%7)")
                .arg(DAL::SqlString(QString::fromUtf8(m.oggetto)), DAL::SqlString(QString::fromUtf8(m.testo)),
                     mittente, DAL::SqlString(cognomi.join(QLatin1Char(';'))),
                     m.giorni < 0 ? QStringLiteral("NULL")
                                  : DAL::SqlString(today.addDays(-m.giorni).toString(Qt::ISODate)),
                     m.notifica ? QStringLiteral("-1") : QStringLiteral("0"),
                     m.giorni < 0 ? mittente : QStringLiteral("NULL")));
    // Read immediately, before the recipient inserts change the last id.
    const qint64 news = db.lastInsertId();
    for (const auto &d : m.destinatari) {
      if (!d.cognome) continue;
      // LETTO is -1 for read and 0 for unread. SHOWALERT is always 0.
      run(db, QStringLiteral("INSERT INTO NEWS_EMPLOYEE_RT (NEWS_ID,EMPLOYEE_ID,LETTO,SHOWALERT) "
                             "VALUES (%1,%2,%3,0)")
                  .arg(news)
                  .arg(ids.value(QString::fromUtf8(d.cognome)))
                  .arg(d.letto ? -1 : 0));
    }
  }
}

}  // namespace Schema
