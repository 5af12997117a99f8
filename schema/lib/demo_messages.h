#pragma once

namespace DAL {
class Connection;
}

namespace Schema {

// A handful of messages between the demo operators, read and unread, and a read receipt; none of
// them greets a login with the new-mail box. Runs inside the demo office's transaction.
void addDemoMessages(DAL::Connection &db);

}  // namespace Schema
