#pragma once

// What keeps the office file sound while several desks (program instances) share it: a lock that
// tells a desk it is the only one open, and the check that the file beside the log is the one the
// log's commits were made on. Used by Connection only.

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <unordered_map>
#include <vector>

#include "turns.h"

struct sqlite3;

namespace DAL {

// Every desk holds a shared lock on one byte of the office file that the engine never locks. The
// system drops it when the desk's process ends, however it ends, so a desk that gets the byte
// exclusively knows no other desk has the file open, and none can open it until share().
// One per connection; the connections of one process on one file count as one desk.
//
// The last desk to close moves the log into the file and removes it: each desk closing lets its
// share go and then tries for the byte alone, so that of desks closing together, the last to let go
// finds itself alone (lastOut).
class DeskLock {
 public:
  explicit DeskLock(const QString &path);  // throws DbError
  ~DeskLock();
  DeskLock(const DeskLock &) = delete;
  DeskLock &operator=(const DeskLock &) = delete;
  bool alone() const { return alone_; }
  void share();  // other desks may open the file from now on
  // At the closing of this process's last connection on the file, its engine handles closed: lets
  // the share go and takes the byte alone, if no other desk holds it. True: the caller is the last
  // desk, and no desk can open the file until this lock is destroyed.
  bool lastOut();
  // Makes the office file's room on disk reach `bytes` (blocks past its end, its size unchanged).
  void reserve(qint64 bytes);
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }

 private:
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool alone_ = false;
};

// The two numbers every save leaves in the file's header page: a stamp of its own, drawn at
// random, and the stamp of the state it was made on.
struct HeaderStamps {
  qint32 stamp = 0;     // user_version
  qint32 previous = 0;  // application_id
  friend bool operator==(const HeaderStamps &, const HeaderStamps &) = default;
};

// Whether the file on disk holds a state that the log's commits account for.
//
// Only the engine's moves (checkpoints) write the office file. A move copies, for each page, its
// last image among the commits it sees, and only if that image lies among the frames it may copy
// (past those already copied, up to where no read holds the log); it records how far it got only
// after copying. So, whatever instant another desk stopped at:
//  - a page whose last image in the log is among the copied frames is that image in the file, if
//    the file reaches it (a file made smaller and grown again has every page it gained rewritten
//    in the log): an earlier copy of this office put back holds it as it was before;
//  - the header page, which every save rewrites with its stamps, is either the state the log
//    started from or its image in a frame the moves have copied or are copying; once its last
//    image is copied, that one. A copy of another office, or of this one worked on elsewhere, is
//    neither. The engine's change counter in that page never goes down along the log (it goes up
//    when another handle writes the page), so the images with the file's counter are found in a
//    few reads. One desk saving alone leaves the same counter in all of its images: among them the
//    file's is sought from the newest copied one down, a few at each verdict, going on from where
//    the last one stopped ("Unknown" meanwhile: a save goes through);
//  - with nothing in the log, the file is the state the caller's transaction started from.
// What each frame holds and where each page's frames are comes from the log's index in shared
// memory, never from reading the log through: no verdict reads more for a longer log.
// The verdict is certain only under the writers' lock; without it "Foreign" is a doubt.
class LogGuard {
 public:
  enum class Verdict { Holds, Foreign, Unknown };
  // `seen`: the stamp of the state the caller's transaction started from.
  Verdict judge(sqlite3 *db, qint32 seen);
  // The log's counted commits, as the index says now; none when the index cannot be read.
  std::optional<quint32> countedFrames(sqlite3 *db);
  // Those of them not yet moved into the file, as the index says now.
  std::optional<quint32> framesToMove(sqlite3 *db);

 private:
  class Index;  // the log's index as the engine lays it out in shared memory
  // The start of the header page, as the file or a frame of the log holds it.
  struct Header {
    QByteArray bytes;     // from the change counter to the end of the file's header
    quint32 counter = 0;  // the engine's change counter
    HeaderStamps stamps;
  };
  struct Witness {
    quint32 page = 0, frame = 0;
    QByteArray image;  // as the log holds it
  };
  Verdict judgeHeader(sqlite3 *db, Index &index, quint32 copied, quint32 copying, const Header &file);
  const Header *headerAt(sqlite3 *db, quint32 frame);
  bool copiedPagesHold(sqlite3 *db, Index &index, quint32 copied, quint32 pages);
  QByteArray salts_;  // the log generation what follows was read in
  quint32 pageSize_ = 0;
  std::unordered_map<quint32, Header> headers_;  // the header page's images read, by frame
  // The file's header last found in the log, and the search for the one not found yet.
  struct Found {
    QByteArray bytes;
    quint32 frame = 0;
  } found_;
  struct Search {
    QByteArray sought;  // the file's header
    quint32 below = 0;  // the frames up to here have been or are being looked through
    quint32 next = 0;   // the next frame to look at, going down
    // Once the look has gone down to the first, it goes on from the second: the frames below were
    // being looked through when moves copied more.
    std::vector<std::pair<quint32, quint32>> resumes;
  } search_;
  std::vector<Witness> witnesses_;  // pages the file must hold as the log does
  quint32 witnessesAt_ = 0;         // the copied frames they were chosen for
};

// The log a desk opened, by its place: a log removed and made again at the path is another file.
struct LogPlace {
  QByteArray path;
  dev_t device = 0;
  ino_t inode = 0;
  // The office file still at its path (the engine's own check), and the log at its path this one.
  bool holds(sqlite3 *db) const;
};

// Moves the log's commits into the office file on a thread of its own, so that no save waits for
// the disk syncs a move needs, and keeps the log under its ceiling without making a save wait for a
// read. Nothing is moved into a file the guard finds replaced. The thread works on handles of its
// own, which never move the log at their closing.
//
//  - request(): a move on the side (the engine's PASSIVE checkpoint), asked after the save that
//    starts a log (the state it started from, a copy taken with every desk closed, is then no longer
//    the file's) and while the log is long. It never waits and holds back nobody.
//  - requestEmpty(): the ceiling, asked by the saves that find the log past it. The engine starts
//    the log over at a save that finds every commit of it moved in and no read on it; while desks
//    save without pause that never happens on its own. So the mover takes the writers' lock in turn,
//    as a desk about to save does, moves the rest in (PASSIVE, which waits for no reader) and lets
//    the lock go: the next save, whichever desk makes it, starts the log over.
//  - A read that began before the move and still holds part of the log keeps it from being moved in
//    whole, or started over. The mover then gives up at once, and does not take the writers' lock
//    for it again until a move on the side, which waits for nobody, gets past where the read held
//    it: the first save past the ceiling after the read has ended has it moved in. Meanwhile the log
//    may pass its ceiling. Moved in after such a read, the pile is copied on the side first, and only
//    what came in meanwhile under the writers' lock.
//  - While a read holds the log, the office file keeps room on disk for what the log will move into
//    it: a log that fills the disk can still be moved in once the read ends, and then starts over
//    and gives the disk back. Saves refused for a full disk ask for the move too.
//  - A log started over keeps its file's length, which after a long read can be gigabytes: once
//    the file passes the log's end by kLogGivenBackPast, the mover gives it back down to
//    kLogKeptBytes a step at a time, asked by the save that finds it so (requestGiveBack). The
//    engine's own limit would free it whole inside a save, which then waits seconds.
constexpr qint64 kLogKeptBytes = 16 * 1024 * 1024;
constexpr qint64 kLogGivenBackPast = 32 * 1024 * 1024;

class LogMover {
 public:
  // `ceiling`: the log's frames past which requestEmpty() is asked.
  LogMover(QString path, LogPlace place, DeskLock &desk, int ceiling)
      : path_(std::move(path)), place_(std::move(place)), ceiling_(ceiling), desk_(desk),
        turns_(desk.device(), desk.inode(), false, &stop_) {}
  ~LogMover();  // lets a move under way end, and gives up a wait for the writers' lock
  LogMover(const LogMover &) = delete;
  LogMover &operator=(const LogMover &) = delete;
  void request() { ask(&LogMover::asked_); }
  void requestEmpty() { ask(&LogMover::askedEmpty_); }
  void requestGiveBack() { ask(&LogMover::askedGiveBack_); }
  void wait();  // until no move is asked or under way (a read holding the log is not waited for)
  // Until the ceiling's move asked has ended, at most `most`; at once while a read holds the log or
  // what it let pile up is being moved in.
  void waitForCeiling(std::chrono::milliseconds most);

 private:
  void ask(bool LogMover::*what);
  void run();
  bool open();
  bool holds();  // the file is the one the log's commits were made on
  // Each gives the log's frames and those moved in, or none when it could not look.
  std::optional<std::pair<int, int>> move();
  std::optional<std::pair<int, int>> empty();
  std::optional<std::pair<int, int>> passive();
  void reserveRoom();
  void giveBack();
  // The writers' lock on `lock_`, in turn as a desk's save takes it; false when not had. Let go by
  // ROLLBACK on `lock_`, then turns_.end().
  bool takeWriters();
  const QString path_;
  const LogPlace place_;
  const int ceiling_;
  DeskLock &desk_;
  sqlite3 *db_ = nullptr;    // the mover's own, for its checkpoints; used by one thread at a time
  sqlite3 *lock_ = nullptr;  // holds the writers' lock while the ceiling's move runs
  LogGuard guard_;
  std::atomic<bool> stop_{false};
  WriterTurns turns_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false, askedEmpty_ = false, askedGiveBack_ = false, moving_ = false;
  std::optional<int> heldAt_;  // a read holds the log from this frame on
  bool catchingUp_ = false;    // what a read let pile up is being moved in: no save waits for it
  std::thread thread_;
};

}  // namespace DAL
