#pragma once

#include <QApplication>

// The wait cursor for as long as the object lives, whichever way the job ends (a return, an
// error thrown): for jobs that make the user wait, as laying out a printed report or saving a
// billing document. Keep message boxes outside its life.
//
//   { Report::BusyCursor busy; pages = layout(); }
namespace Report {

class BusyCursor {
 public:
  // Tools without a screen (the init tool writes the demo's documents) have no cursor to change.
  BusyCursor() : on_(qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr) {
    if (on_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyCursor() {
    if (on_) QApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor &) = delete;
  BusyCursor &operator=(const BusyCursor &) = delete;

 private:
  bool on_;
};

}  // namespace Report
