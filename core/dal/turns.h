#pragma once

// Turns for the office file's writers' lock, among the desks (program instances) on one machine.
// Used by Connection and LogMover only: begin() in place of BEGIN IMMEDIATE, end() once that
// transaction has ended however it ended.
//
//   WriterTurns turns(device, inode, true);
//   if (turns.begin(db) != SQLITE_OK) ...refused...
//   ...the save...; sqlite3_exec(db, "COMMIT", ...);
//   turns.end();

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "waiting.h"

struct sqlite3;

namespace DAL {

// The engine's own busy handler sleeps ever longer between looks, so a desk saving without pause
// takes the lock again each time before a desk waiting for it looks. Here the desks of an office
// share a page of memory (one per office file, by the system's shared memory) holding a line:
//  - a save takes the lock at once when nobody is in line, or the first in line has waited only a
//    moment (desks saving without pause then save several times in a row, which is cheaper than
//    handing the lock over at every save: the engine rereads its pages after another desk's save);
//    when the lock is taken, it joins the line;
//  - the first in line takes the lock as soon as it is let go: every end of a save wakes it;
//  - each waits asleep on the page (the system's futex), woken by the end of a save, never
//    looking in a loop; the first in line looks again now and then, for a program of another kind
//    holding the lock (the sqlite3 shell) says nothing when it lets go;
//  - the line only orders the desks: the engine's lock keeps them apart. So a desk stopped or dead
//    while first in line is passed over once it has not been seen waiting for a moment, and a desk
//    that finds its turn passed simply takes the lock when it can.
// Without shared memory a save waits by the engine's own handler.
class WriterTurns {
 public:
  // `device`, `inode`: the office file's. `stop`, when given, ends a wait at once once true.
  WriterTurns(dev_t device, ino_t inode, bool showsWaiting, const std::atomic<bool> *stop = nullptr);
  ~WriterTurns();
  WriterTurns(const WriterTurns &) = delete;
  WriterTurns &operator=(const WriterTurns &) = delete;
  // BEGIN IMMEDIATE on `db` in turn, for 30 s at most; the engine's result code. The handle keeps
  // the engine's busy handler for everything else.
  int begin(sqlite3 *db);
  // The transaction begin() started has ended: the next in line goes.
  void end();

  struct Line;  // the shared page

 private:
  int tryBegin(sqlite3 *db);
  bool stopped() const { return stop_ && stop_->load(); }
  Line *line_ = nullptr;
  const bool showsWaiting_;
  const std::atomic<bool> *stop_;
  std::optional<std::uint32_t> ticket_;
  bool began_ = false;
  std::optional<Waiting> shown_;
};

}  // namespace DAL
