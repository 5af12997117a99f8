#pragma once

#include <QString>

namespace DAL {
class Connection;
}

namespace Schema {

QString schemaSql();  // every table of the office database
QString seedSql();    // value lists, settings and the office row

// Creates a new database file from schema and seed, readable and writable by owner and
// group only. Throws DAL::DbError when the file exists or the creation fails; a failed
// creation leaves no file behind.
void createDatabase(const QString &path);

// Adds an active employee with an operator password; returns the employee's key.
qint32 createOperator(DAL::Connection &db, const QString &cognome, const QString &nome,
                      const QString &password, bool supervisor, bool forceChange);

}  // namespace Schema
