#pragma once

#include <QString>

struct sqlite3;

namespace DAL {

// Translates a statement of the program's (Jet) dialect into SQLite's. Throws DbError on
// text it cannot tokenize (an unterminated literal).
QString translateJet(const QString &sql);

// Registers on a connection every function, collation and operator helper the translated
// statements and the storage rules need. Returns false when registration failed.
bool registerJetFunctions(sqlite3 *db);

}  // namespace DAL
