#pragma once

class QApplication;

namespace Startup {

// Runs the program from its login window to the end; returns the exit code.
int run(QApplication &app);

}  // namespace Startup
