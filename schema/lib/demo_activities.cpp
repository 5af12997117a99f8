/*
 * Enriches activities already stored: fills extended descriptions and due dates by title, marks
 * one completed activity as verified, and adds a parent activity with a locked child for the first
 * non-supervisor. The updates match rows by TITOLO, so they only take effect after activities with
 * those titles exist; IS NULL conditions keep values already set. Employees are found by
 * subqueries on the Supervisore flag rather than passed in as keys.
 */
#include "demo_activities.h"

#include <QDate>
#include <QString>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"

namespace Schema {
namespace {

// Throws the error returned by execNative, aborting the caller's transaction.
void run(DAL::Connection &db, const QString &sql) {
  if (auto e = db.execNative(sql)) throw *e;
}

// Quoted ISO date literal.
QString day(const QDate &d) { return DAL::SqlString(d.toString(Qt::ISODate)); }

const struct {
  const char *titolo, *descrizione;
  // 0 leaves the due date unset.
  int giorni;  // due this many days after the planned day
} kDescrizioni[] = {
    {"Incontro per bilancio",
     "Esaminare con il cliente il bilancio di verifica e le rettifiche di fine anno.", 7},
    {"Verifica F24", "Controllare importi e codici tributo prima dell'invio telematico.", 2},
    {"Chiusura IVA trimestrale", "Registrare le ultime fatture e calcolare la liquidazione del trimestre.",
     5},
    {"Predisposizione 730", "Raccogliere spese mediche, interessi del mutuo e certificazioni uniche.", 10},
    {"Revisione cedolini", "Verificare straordinari, ferie e trattenute del mese.", 3},
    {"Riunione di studio", "Punto sulle scadenze del mese e sulla distribuzione del lavoro.", 1},
    {"Richiamare il cliente", "Ha chiesto un appuntamento per la dichiarazione integrativa.", 0},
};

}  // namespace

void addDemoActivities(DAL::Connection &db) {
  // Every row with a matching title is updated, not just one.
  for (const auto &d : kDescrizioni) {
    const QString titolo = DAL::SqlString(QString::fromUtf8(d.titolo));
    // Rows that already have a description keep it; a row stored without one, such as a
    // Predisposizione 730 appointment, receives this text.
    run(db, QStringLiteral(
                "UPDATE ACTIVITY SET DESCRIZIONE_ESTESA=%1 WHERE TITOLO=%2 AND DESCRIZIONE_ESTESA IS NULL")
                .arg(DAL::SqlString(QString::fromUtf8(d.descrizione)), titolo));
    // Phone calls carry no due date.
    if (d.giorni > 0) {
      // In the program's dialect: the date arithmetic must read the same on the file and a server.
      if (auto e = db.exec(QStringLiteral("UPDATE ACTIVITY SET DATA_SCADENZA=DateAdd('d',%1,DATA_PIANIFICATA) "
                                          "WHERE TITOLO=%2 AND TIPO<>'Telefonata' AND DATA_SCADENZA IS NULL")
                               .arg(d.giorni)
                               .arg(titolo)))
        throw *e;
    }
  }

  // The supervisor verified the oldest activity done: it can no longer be changed.
  run(db,
      QStringLiteral(
          "UPDATE ACTIVITY SET VERIFICATA_DA=(SELECT MIN(EMPLOYEE_ID) FROM EMPLOYEE WHERE Supervisore<>0),"
          "VERIFICATA_IL=DATA_PIANIFICATA WHERE ACTIVITY_ID=(SELECT ACTIVITY_ID FROM ACTIVITY "
          "WHERE STATO='Eseguita' AND TIPO<>'Telefonata' ORDER BY DATA_PIANIFICATA, ACTIVITY_ID LIMIT 1)"));

  // A parent in progress and the child that waits for it, for the second operator.
  const QDate today = Clock::today();
  // Subqueries inserted as SQL text into the statement, not keys.
  const QString employee = QStringLiteral("(SELECT MIN(EMPLOYEE_ID) FROM EMPLOYEE WHERE Supervisore=0)");
  const QString creator = QStringLiteral("(SELECT MIN(EMPLOYEE_ID) FROM EMPLOYEE WHERE Supervisore<>0)");
  // Twelve placeholders, filled by one arg call with nine strings and another with three.
  const QString insert = QStringLiteral(
      "INSERT INTO ACTIVITY (TITOLO,DESCRIZIONE_ESTESA,TIPO,STATO,DATA_CREAZIONE,CREATA_DA,EMPLOYEE_ID,"
      "DATA_PIANIFICATA,ORA_PIANIFICATA,DATA_SCADENZA,TEMPO_STIMATO,TEMPO_IMPIEGATO,LOCK_CHILD,"
      "PARENT_ACTIVITY_ID,SHOWALERT,AVVISO,DOWNLOAD) VALUES (%1,%2,'Appuntamento',%3,%4,%5,%6,%7,%8,%9,%10,"
      "'00:00:00',%11,%12,0,0,0)");
  // Parent: in progress, today at 10:00, due in three days, one hour estimated, LOCK_CHILD -1 and
  // no parent.
  run(db, insert
              .arg(DAL::SqlString(QStringLiteral("Raccolta documenti dichiarazione")),
                   DAL::SqlString(
                       QStringLiteral("Ricevere dal cliente la documentazione delle spese detraibili.")),
                   DAL::SqlString(QStringLiteral("In Corso")), day(today.addDays(-2)), creator, employee,
                   day(today), DAL::SqlString(QStringLiteral("10:00:00")), day(today.addDays(3)))
              .arg(DAL::SqlString(QStringLiteral("01:00:00")), QStringLiteral("-1"), QStringLiteral("NULL")));
  // Read before the next insert, which would replace it.
  const qint64 parent = db.lastInsertId();
  // Child: planned in four days at 14:30, due in six, LOCK_CHILD 0, and linked through
  // PARENT_ACTIVITY_ID to the parent just inserted.
  run(db, insert
              .arg(DAL::SqlString(QStringLiteral("Invio dichiarazione")),
                   DAL::SqlString(
                       QStringLiteral("Trasmettere la dichiarazione quando i documenti sono completi.")),
                   DAL::SqlString(QStringLiteral("Pianificata")), day(today.addDays(-2)), creator, employee,
                   day(today.addDays(4)), DAL::SqlString(QStringLiteral("14:30:00")), day(today.addDays(6)))
              .arg(DAL::SqlString(QStringLiteral("00:30:00")), QStringLiteral("0"), QString::number(parent)));
}

}  // namespace Schema
