#include "program.h"

#include <QApplication>

namespace {
bool &ended() {
  static bool e = false;
  return e;
}
// Set while exec() is inside the event loop. Asking Qt to exit outside it would make every later
// event loop of the thread (modal windows included) return at once.
bool &looping() {
  static bool l = false;
  return l;
}
}  // namespace

namespace Startup {

void EndProgram(int code) {
  // The first end stands: a later one (the window that showed a failure closing after it)
  // must not turn its exit code into success.
  if (ended()) return;
  ended() = true;
  if (looping()) QCoreApplication::exit(code);
}

bool programEnded() { return ended(); }
void resetProgramEnded() { ended() = false; }

int exec(QApplication &app) {
  looping() = true;
  const int rc = app.exec();
  looping() = false;
  return rc;
}

}  // namespace Startup
