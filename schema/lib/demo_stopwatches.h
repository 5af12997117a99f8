#pragma once

namespace DAL {
class Connection;
}

namespace Schema {

// Two stopwatches for every operator of the demo office, one paused and one stopped (never a
// running one, which would keep the program from closing). Runs inside addDemoOffice's
// transaction, after its clients and items.
void addDemoStopwatches(DAL::Connection &db);

}  // namespace Schema
