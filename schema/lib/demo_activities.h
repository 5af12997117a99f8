#pragma once

namespace DAL {
class Connection;
}

namespace Schema {

// Completes the demo office's agenda: descriptions and due dates, a verified activity and a
// parent whose child waits for it. Runs inside the demo's transaction, after its activities.
void addDemoActivities(DAL::Connection &db);

}  // namespace Schema
