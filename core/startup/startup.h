#pragma once

#include "ui/program.h"

class QApplication;

// Creates the three shared dictionaries afresh, presets the current operator's keys and loads
// the configuration (CaricaConfigurazione). False when the configuration could not be loaded.
bool InizializzaDizionari();

namespace Startup {

// Runs the program from its login window to the end; returns the exit code.
int run(QApplication &app);

}  // namespace Startup
