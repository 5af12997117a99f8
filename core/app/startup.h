#pragma once

class QApplication;

// Creates the three shared dictionaries afresh, presets the current operator's keys and loads
// the configuration (CaricaConfigurazione). False when the configuration could not be loaded.
bool InizializzaDizionari();

namespace Startup {

// Runs the program from its login window to the end; returns the exit code.
int run(QApplication &app);

// Ends the program at once: the event loop returns, no window's unload step runs.
void EndProgram(int code = 0);
bool programEnded();       // EndProgram has been called in this run
void resetProgramEnded();  // tests

}  // namespace Startup
