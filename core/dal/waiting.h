#pragma once

#include <functional>

namespace DAL {

// Told true when the desk starts waiting on something outside it (another desk holding the file's
// writers' lock, a lost COMMIT being settled on a server), false when it stops: the user interface
// shows that it is busy. Called on the thread that waits.
void setOnWaiting(std::function<void(bool)> fn);

// Tells the user interface for as long as it lives.
class Waiting {
 public:
  Waiting();
  ~Waiting();
  Waiting(const Waiting &) = delete;
  Waiting &operator=(const Waiting &) = delete;
};

}  // namespace DAL
