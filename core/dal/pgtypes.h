#pragma once

#include <QString>

// The PostgreSQL type a column of the office's schema gets on a server, from the type the schema
// declares (the SQLite file's declared types, which the data layer also reads to type results):
//   postgresColumnType("TEXT")     -> "text COLLATE calv_ci"
//   postgresColumnType("BOOLEAN")  -> "calv_yesno"
// Both the schema generator and the translation of CREATE/ALTER TABLE use it, so a column added
// by an upgrade is typed as one the schema made.
namespace DAL {

// The declared type's name alone (a size such as "(50)" is ignored); letter case does not
// matter. An unknown name comes back unchanged.
QString postgresColumnType(const QString &declaredType);

// An automatic key: INTEGER PRIMARY KEY AUTOINCREMENT on the file.
QString postgresAutoKey();

}  // namespace DAL
