#pragma once

#include <QString>

struct sqlite3;

namespace DAL {

// How a RIGHT JOIN comes out: turned into the LEFT JOIN that gives the same rows, so the engine
// can reach the joined tables through their indexes, or as written (tests compare the two).
enum class JoinOrder { LeftToRight, AsWritten };

// The engines an office can live on: its file, or a PostgreSQL server shared by desks on several
// machines.
enum class Engine { SQLite, Postgres };

// Translates a statement of the program's (Jet) dialect into the target engine's. Throws DbError
// on text it cannot tokenize (an unterminated literal).
QString translateJet(const QString &sql, JoinOrder joins = JoinOrder::LeftToRight,
                     Engine target = Engine::SQLite);

// Why a text holding the character of code 0 is refused: neither engine keeps it (the server
// refuses it, the file would cut the text there).
QString nulRefused();

// Registers on a connection every function, collation and operator helper the translated
// statements and the storage rules need. Returns false when registration failed.
bool registerJetFunctions(sqlite3 *db);

}  // namespace DAL
