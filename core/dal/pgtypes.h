#pragma once

#include <QString>

// The column types of an office on a PostgreSQL server. Both the server schema (made from the
// file's schema) and the upgrade statements carried to a server map a declared type here, so a
// column reads back the same kind whichever way it was made:
//   DAL::postgresColumnType("TEXT")    == "text COLLATE calv_ci"
//   DAL::postgresColumnType("BOOLEAN") == "calv_yesno"
namespace DAL {

// The server's type for a column declared with `declared` (as in the schema: TEXT, LONGTEXT,
// INTEGER, SMALLINT, DOUBLE, BOOLEAN, DATE, TIME, DATETIME, and the synonyms the data layer reads:
// TEXT(50), VARCHAR, MEMO, LONG, YESNO, ...). A declared automatic key (COUNTER, or a declaration
// holding AUTOINCREMENT) is an identity integer; the primary key stays the caller's to write.
// An empty text when the declaration names no type the program knows.
QString postgresColumnType(const QString &declared);

}  // namespace DAL
