#pragma once

namespace DAL {
class Connection;
}

namespace Schema {

// Adds the demo office's cases, with activities and time reports of their own, to an office
// that already has its clients, employees and service items.
void addDemoCases(DAL::Connection &db);

}  // namespace Schema
