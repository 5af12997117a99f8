#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "dal/recordset.h"

// The office's schema on a PostgreSQL server, made from the same schema.sql as the file, so the
// two never drift apart: each table with its columns (lower case on the server, each column's
// spelling kept as its comment), keys, defaults, indexes, and one trigger per table that keeps
// yes/no values at -1/0.
//   Schema::createServerOffice(QStringLiteral("service=studio"));  // an empty database
namespace Schema {

class ServerSession;

struct ServerColumn {
  QString name;      // as schema.sql spells it
  QString declared;  // schema.sql's declared type
  DAL::FieldKind kind = DAL::FieldKind::Unknown;
  QString type;  // the server's, from DAL::postgresColumnType
  bool notNull = false;
  QString defaultValue;  // SQL text, empty when none
};

struct ServerTable {
  QString name;
  QList<ServerColumn> columns;
  QStringList primaryKey;
  QString identity;                                       // the automatic key column, if any
  const ServerColumn *column(const QString &name) const;  // letter case ignored
};

QList<ServerTable> serverTables();  // schema.sql's tables, in its order

// The statements that make the office's tables in an empty database that holds the server's
// functions (schema/pg/functions.sql): tables, comments, yes/no triggers and indexes; no rows.
QString serverSchemaSql();

// Makes the objects of serverSchemaSql(), the server's functions before them and the table of
// the desks' save marks after them, within the session's open transaction. Throws DAL::DbError (in Italian) when the database already holds
// tables.
void createServerSchema(ServerSession &pg);

// Sets every automatic key's sequence past the table's largest key, and past floors[table] when
// given (the file's own counter keeps deleted keys from being handed out again).
void advanceKeySequences(ServerSession &pg, const QHash<QString, qint64> &floors = {});

// A new office with the seed rows in an empty database, in one transaction. Throws DAL::DbError
// and leaves the database as it found it.
void createServerOffice(const QString &conninfo);

}  // namespace Schema
