#pragma once

#include <functional>

class QApplication;

// The program's start, shared by the program itself and by the tools that drive it (the
// screenshot tool): Italian locale and Qt's Italian translations, the web view, every
// library's windows, then the run from the login window to the end.
//
//   int main(int argc, char **argv) { return CalvastoApp::run(argc, argv); }
namespace CalvastoApp {

// Runs the program and returns its exit code. `beforeLogin`, when given, runs once everything
// is set up, just before the login window loads: a tool installs its watchers there.
int run(int &argc, char **argv, const std::function<void(QApplication &)> &beforeLogin = {});

}  // namespace CalvastoApp
