#pragma once

#include <QVector>

namespace DAL {
class Connection;
}

namespace Schema {

// Fills the agenda of the week of today for each operator (the first `operators` employees):
// entries from Monday to Saturday in several states and lengths, and two activities of the first
// operator starting in the same half hour today. Runs inside the demo's transaction.
void addDemoAgenda(DAL::Connection &db, const QVector<int> &employees, int operators);

}  // namespace Schema
