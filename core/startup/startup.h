#pragma once

#include "dal/recordset.h"
#include "ui/program.h"

class QApplication;

// Creates the three shared dictionaries afresh, presets the current operator's keys and loads
// the configuration (CaricaConfigurazione). False when the configuration could not be loaded.
bool InizializzaDizionari();

namespace Startup {

// Runs the program from its login window to the end; returns the exit code.
int run(QApplication &app);

// What the login window's load step reads from the office. The thread that opens the office
// while the application starts reads them ahead (readAheadOfLogin); the load step takes each
// one's rows once (loginRead) and forgets the rest when it ends (forgetReadAhead), as it must
// before anything writes. Rows that could not be read ahead are read when taken, so the step
// reports the failure itself.
enum class LoginRead { Configurazione, Studio, Operatori };
void readAheadOfLogin();
DAL::Recordset loginRead(LoginRead what);  // throws DbError as DAL::OpenRecordset
void forgetReadAhead();

// No session bus can be found: no address given, no bus of the user's at its usual place, no
// dbus-launch to start one.
bool noSessionBusToFind();

}  // namespace Startup
