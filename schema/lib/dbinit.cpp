/*
 * Creates a new database file by running the schema and seed scripts in one transaction, and adds
 * operators as an employee row plus a password row. createDatabase refuses an existing path and,
 * on any failure, deletes the file and the side files the connection may leave before rethrowing.
 * createOperator joins a transaction already open on the connection or opens and closes its own,
 * so callers can batch it with other inserts.
 */
#include "dbinit.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "dal/clock.h"
#include "dal/connection.h"
#include "dal/literals.h"
#include "dal/password.h"

namespace Schema {
namespace {
void removeDatabaseFiles(const QString &path) {
  // QFile::remove just returns false for a file that is not there, so each suffix can be tried
  // without checking.
  for (const char *suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}
}  // namespace

void createDatabase(const QString &path) {
  // Checked first because the cleanup below deletes the path: without this test a failed run would
  // remove an existing database.
  if (QFileInfo::exists(path))
    throw DAL::DbError(0, QStringLiteral("Il file %1 esiste già: non viene sovrascritto.").arg(path));
  try {
    DAL::Connection db(path, true);
    db.begin();
    db.execScript(schemaSql());
    db.execScript(seedSql());
    db.commit();
  } catch (...) {
    // Runs for any exception, including one thrown by the connection's constructor.
    removeDatabaseFiles(path);
    throw;
  }
  ::chmod(path.toLocal8Bit().constData(), 0660);
}

qint32 createOperator(DAL::Connection &db, const QString &cognome, const QString &nome,
                      const QString &password, bool supervisor, bool forceChange) {
  // The emptiness test uses the normalized form, not the raw text.
  if (Password::normalized(password).isEmpty())
    throw DAL::DbError(0, QStringLiteral("La password non può essere vuota"));
  // When the caller already holds a transaction, both inserts become part of it and commit or roll
  // back with the caller's work.
  const bool own = !db.inTransaction();
  if (own) db.begin();
  try {
    // Booleans are stored as -1 for true and 0 for false: the employee is active, has a public
    // agenda and is supervisor only if asked.
    if (auto e =
            db.exec(QStringLiteral("INSERT INTO EMPLOYEE (COGNOME,NOME,STATO,SUPERVISORE,AGENDA_PUBBLICA) "
                                   "VALUES (%1,%2,-1,%3,-1)")
                        .arg(DAL::SqlString(cognome), DAL::SqlString(nome),
                             supervisor ? QStringLiteral("-1") : QStringLiteral("0"))))
      throw *e;
    // Read right after the EMPLOYEE insert, before any other statement can change the last
    // inserted key.
    const auto id = static_cast<qint32>(db.lastInsertId());
    const QDate today = Clock::today();
    // No expiry date; INSERITA_DA_ADMIN is -1 when forceChange is set.
    if (auto e = db.exec(QStringLiteral("INSERT INTO ACCESSO (EMPLOYEE_ID,PASS,DATA_CREAZIONE,DATA_SCADENZA,"
                                        "INSERITA_DA_ADMIN) VALUES (%1,%2,%3,NULL,%4)")
                             .arg(id)
                             .arg(DAL::SqlString(Password::hash(password)), DAL::SqlDate(today),
                                  forceChange ? QStringLiteral("-1") : QStringLiteral("0"))))
      throw *e;
    if (own) db.commit();
    return id;
  } catch (...) {
    // A borrowed transaction is left to the caller, who receives the same exception.
    if (own) db.rollback();
    throw;
  }
}

}  // namespace Schema
