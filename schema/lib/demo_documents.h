#pragma once

#include <QString>

namespace DAL {
class Connection;
}

namespace Schema {

// The archive folder "Archivio" beside the office's database, with a few small files, its
// setting Directory_Encyclopedia (relative to the office's folder), their archive rows (one private, one attached to an activity),
// a few document types and hand-overs. Runs inside the demo office's transaction. `cartella`, an
// absolute path, is the archive folder instead (an office on a server has no folder of its own:
// every desk must reach the archive at one path).
void addDemoDocuments(DAL::Connection &db, const QString &cartella = {});

}  // namespace Schema
