#pragma once

namespace DAL {
class Connection;
}

namespace Schema {

// Adds the notes of the desktops: one of the operator Rossi and one of a client.
void addDemoDesktop(DAL::Connection &db);

}  // namespace Schema
