#pragma once

#include <QString>

#include "schematext.h"

namespace DAL {
class Connection;
}

namespace Schema {

// Creates a new database file from schema and seed, readable and writable by owner and
// group only. Throws DAL::DbError when the file exists or the creation fails; a failed
// creation leaves no file behind.
void createDatabase(const QString &path);

// Adds an active employee with an operator password; returns the employee's key.
qint32 createOperator(DAL::Connection &db, const QString &cognome, const QString &nome,
                      const QString &password, bool supervisor, bool forceChange);

}  // namespace Schema
