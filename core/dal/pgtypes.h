#pragma once

#include <QString>
#include <QStringList>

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

// The trigger that keeps a table's yes/no columns at -1/0 (any non-zero written becomes -1), made
// or made again for the columns given; with none, the statements that drop it. The schema
// generator and the upgrade's CREATE/ALTER TABLE share it, so an added column keeps the rule.
QString postgresYesNoTrigger(const QString &table, const QStringList &yesNoColumns);

}  // namespace DAL
