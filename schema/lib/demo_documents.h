#pragma once

namespace DAL {
class Connection;
}

namespace Schema {

// The archive folder "Archivio" beside the office's database, with a few small files, its
// setting Directory_Encyclopedia (relative to the office's folder), their archive rows (one private, one attached to an activity),
// a few document types and hand-overs. Runs inside the demo office's transaction.
void addDemoDocuments(DAL::Connection &db);

}  // namespace Schema
