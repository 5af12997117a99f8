#pragma once

// What keeps the office file sound while several desks (program instances) share it: a lock that
// tells a desk it is the only one open, and the check that the file beside the log is the one the
// log's commits were made on. Used by Connection only.

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace DAL {

// Every desk holds a shared lock on one byte of the office file that the engine never locks. The
// system drops it when the desk's process ends, however it ends, so a desk that gets the byte
// exclusively knows no other desk has the file open, and none can open it until share().
// One per connection; the connections of one process on one file count as one desk.
class DeskLock {
 public:
  explicit DeskLock(const QString &path);  // throws DbError
  ~DeskLock();
  DeskLock(const DeskLock &) = delete;
  DeskLock &operator=(const DeskLock &) = delete;
  bool alone() const { return alone_; }
  void share();  // other desks may open the file from now on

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
// Only the engine's checkpoints write the office file, and they copy pages only out of the commits
// the log's index counts (a commit written past the index by a desk that died is never copied, and
// is written over by the next save). Three rules follow, each holding whatever instant another desk
// stopped at, since a checkpoint records how far it got only after copying:
//  - every save rewrites the header page, so the file's header is the header of the state the log
//    started from or of one of its counted commits; once every counted commit has been copied, that
//    of the last one. A copy of another office, or of this one worked on elsewhere, is neither;
//  - a page whose last image in the log is one the checkpoints have already copied is that image in
//    the file: an earlier copy of this office put back holds it as it was before;
//  - with nothing in the log, the file is the state the caller's transaction started from.
// The verdict is certain only under the writers' lock; without it "Foreign" is a doubt.
class LogGuard {
 public:
  enum class Verdict { Holds, Foreign, Unknown };
  // `seen`: the stamp of the state the caller's transaction started from.
  Verdict judge(sqlite3 *db, qint32 seen);
  // The log's counted commits, as the index says now; none when the index cannot be read.
  std::optional<quint32> countedFrames(sqlite3 *db);

 private:
  struct Commit {
    quint32 end = 0;                      // its last frame
    std::optional<HeaderStamps> header;  // the header page as it left it; none: not in the log yet
  };
  bool scan(sqlite3 *db, const QByteArray &salts, quint32 frames);
  bool copiedPagesHold(sqlite3 *db, quint32 copied);
  QByteArray salts_;  // the log generation read so far
  quint32 pageSize_ = 0;
  quint32 scanned_ = 0;
  std::optional<HeaderStamps> header_;  // the last header image among the frames scanned
  std::vector<Commit> commits_;
  std::vector<quint32> pages_;            // the page of each frame
  std::unordered_map<quint32, quint32> last_;  // each page's last frame
  struct Witness {
    quint32 page = 0, frame = 0;
    QByteArray image;  // as the log holds it
  };
  std::vector<Witness> witnesses_;  // pages the file must hold as the log does
  quint32 witnessesAt_ = 0;         // the copied frames they were chosen for
  quint32 pagesAtCommit_ = 0;             // the file's size the last commit left, in pages
  quint32 shrunkAt_ = 0;                  // the last commit that left the file smaller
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
// the disk syncs a move needs. Asked after the save that starts a log (the state it started from,
// a copy taken with every desk closed, is then no longer the file's) and while the log is long; a
// move held back by a reader is asked again by the next save. Nothing is moved into a file the
// guard finds replaced. The thread works on a handle of its own, which never moves the log at its
// closing.
//
// A move on the side never starts the log over while desks keep saving: the engine starts it over
// only at a save that finds every commit already moved in. moveAll() is the ceiling: on the
// caller's thread, it moves in every commit and empties the log with the engine's TRUNCATE
// checkpoint, waiting for the saves and reads under way (other desks' included) to end.
class LogMover {
 public:
  LogMover(QString path, LogPlace place) : path_(std::move(path)), place_(std::move(place)) {}
  ~LogMover();  // lets a move under way end
  LogMover(const LogMover &) = delete;
  LogMover &operator=(const LogMover &) = delete;
  void request();
  // Gives up when the log could not be emptied in `patienceMs` (a reader that holds it on): the next
  // save that finds it long tries again.
  void moveAll(int patienceMs);
  void wait();  // until no move is asked or under way

 private:
  void run();
  bool open();
  bool holds();  // the file is the one the log's commits were made on
  void move();
  const QString path_;
  const LogPlace place_;
  sqlite3 *db_ = nullptr;  // the mover's own, used by one thread at a time (moving_)
  LogGuard guard_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false, moving_ = false, stop_ = false;
  std::thread thread_;
};

}  // namespace DAL
