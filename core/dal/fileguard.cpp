#include "fileguard.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <QFile>
#include <QtEndian>

#include "dberror.h"

namespace DAL {
namespace {

// Far past the bytes the engine locks (from 1 GiB, a few hundred bytes); a lock on a byte past the
// end of the file is allowed, and no data is ever read or written there.
constexpr off_t kDeskByte = off_t(0x50000000);
constexpr off_t kWaitingByte = kDeskByte + 1;
constexpr int kLockWaitMs = 30000;

struct Holder {
  int fd = -1;
  int connections = 0;
  int waiting = 0;  // connections of this desk waiting for the writers' lock
};

// The connections of this process on each file. The descriptor is closed only when the last of
// them has closed: closing any descriptor of a file drops the process's other locks on it, the
// engine's included. Never destroyed: a connection may close at the process's very end.
struct Registry {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, Holder> holders;
};
Registry &registry() {
  static Registry *const all = new Registry;
  return *all;
}

bool lockByte(int fd, short type, off_t byte = kDeskByte) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

DbError lockFailure(const QString &path, const QString &why) {
  return DbError(SQLITE_CANTOPEN, QStringLiteral("Impossibile aprire il file del database: %1 (%2)").arg(path, why));
}

}  // namespace

DeskLock::DeskLock(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) throw lockFailure(path, QString::fromLocal8Bit(strerror(errno)));
  device_ = st.st_dev;
  inode_ = st.st_ino;
  std::lock_guard<std::mutex> hold(registry().mutex);
  Holder &h = registry().holders[{device_, inode_}];
  if (h.connections++ > 0) return;  // this process is already a desk of the file
  h.fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
  if (h.fd < 0) h.fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);  // a read-only file: never alone
  if (h.fd < 0) {
    const int err = errno;
    registry().holders.erase({device_, inode_});
    throw lockFailure(path, QString::fromLocal8Bit(strerror(err)));
  }
  alone_ = lockByte(h.fd, F_WRLCK);
  if (alone_) return;
  // Another desk holds it: shared at once, unless one is opening alone right now.
  for (int waited = 0; !lockByte(h.fd, F_RDLCK); waited += 5) {
    if (waited >= kLockWaitMs) {
      ::close(h.fd);
      registry().holders.erase({device_, inode_});
      throw DbError(SQLITE_BUSY,
                    QStringLiteral("Il database è bloccato: un altro utente o programma lo sta aprendo"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void DeskLock::share() {
  if (!alone_) return;
  std::lock_guard<std::mutex> hold(registry().mutex);
  const auto it = registry().holders.find({device_, inode_});
  if (it != registry().holders.end()) lockByte(it->second.fd, F_RDLCK);  // turns the lock, never loses it
}

void DeskLock::waitingForWriters(bool waiting) {
  std::lock_guard<std::mutex> hold(registry().mutex);
  const auto it = registry().holders.find({device_, inode_});
  if (it == registry().holders.end()) return;
  Holder &h = it->second;
  if (waiting && h.waiting++ == 0) lockByte(h.fd, F_RDLCK, kWaitingByte);
  if (!waiting && h.waiting > 0 && --h.waiting == 0) lockByte(h.fd, F_UNLCK, kWaitingByte);
}

bool DeskLock::othersWaitingForWriters() const {
  std::lock_guard<std::mutex> hold(registry().mutex);
  const auto it = registry().holders.find({device_, inode_});
  if (it == registry().holders.end()) return false;
  if (it->second.waiting > 0) return true;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kWaitingByte;
  fl.l_len = 1;
  return ::fcntl(it->second.fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

DeskLock::~DeskLock() {
  std::lock_guard<std::mutex> hold(registry().mutex);
  const auto it = registry().holders.find({device_, inode_});
  if (it == registry().holders.end() || --it->second.connections > 0) return;
  ::close(it->second.fd);
  registry().holders.erase(it);
}

namespace {

sqlite3_file *fileOf(sqlite3 *db, int which) {
  sqlite3_file *file = nullptr;
  if (!db || sqlite3_file_control(db, "main", which, &file) != SQLITE_OK || !file || !file->pMethods) return nullptr;
  return file;
}

// The log's index as the engine keeps it in shared memory (the -shm file): two copies of its header,
// then how far the checkpoints have copied the log into the file. Laid out in the machine's order.
struct LogIndex {
  quint32 frames = 0;  // the counted commits end here
  quint32 copied = 0;  // the frames the checkpoints have copied into the file
  QByteArray salts;    // the log generation, as the log file's header has it
};

constexpr int kIndexHeader = 48;
constexpr int kIndexCopied = 96;
constexpr int kIndexRegion = 32768;
constexpr int kLogHeader = 32;
constexpr int kFrameHeader = 24;

std::optional<LogIndex> readIndex(sqlite3 *db) {
  sqlite3_file *file = fileOf(db, SQLITE_FCNTL_FILE_POINTER);
  if (!file || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap) return std::nullopt;
  void volatile *region = nullptr;
  if (file->pMethods->xShmMap(file, 0, kIndexRegion, 0, &region) != SQLITE_OK || !region) return std::nullopt;
  const auto *p = static_cast<const volatile unsigned char *>(region);
  unsigned char first[kIndexHeader], second[kIndexHeader];
  for (int i = 0; i < kIndexHeader; ++i) first[i] = p[i];
  std::atomic_thread_fence(std::memory_order_acquire);
  for (int i = 0; i < kIndexHeader; ++i) second[i] = p[kIndexHeader + i];
  // Two copies that differ: a writer is changing it, or died doing so (the engine then rebuilds it).
  if (std::memcmp(first, second, kIndexHeader) != 0 || first[12] != 1) return std::nullopt;
  quint32 version = 0;
  std::memcpy(&version, first, 4);
  if (version != 3007000) return std::nullopt;
  LogIndex index;
  std::memcpy(&index.frames, first + 16, 4);
  index.salts = QByteArray(reinterpret_cast<const char *>(first + 32), 8);
  std::atomic_thread_fence(std::memory_order_acquire);
  // Read after the header, and before the file: it only grows while the writers' lock is held.
  index.copied = *reinterpret_cast<const volatile quint32 *>(p + kIndexCopied);
  return index;
}

// The stamps as the file on disk holds them now, whatever any cache holds.
std::optional<HeaderStamps> fileHeader(sqlite3 *db) {
  sqlite3_file *file = fileOf(db, SQLITE_FCNTL_FILE_POINTER);
  if (!file) return std::nullopt;
  unsigned char b[12] = {};
  const int rc = file->pMethods->xRead(file, b, sizeof b, 60);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return std::nullopt;
  return HeaderStamps{static_cast<qint32>(qFromBigEndian<quint32>(b)), static_cast<qint32>(qFromBigEndian<quint32>(b + 8))};
}

}  // namespace

std::optional<quint32> LogGuard::countedFrames(sqlite3 *db) {
  const auto index = readIndex(db);
  if (!index) return std::nullopt;
  return index->frames;
}

std::optional<quint32> LogGuard::framesToMove(sqlite3 *db) {
  const auto index = readIndex(db);
  if (!index) return std::nullopt;
  return index->frames > index->copied ? index->frames - index->copied : 0;
}

// Reads the header images of the frames up to `frames`, from where the last reading stopped: frames
// the index counts are never written again until the log starts over under new salts.
bool LogGuard::scan(sqlite3 *db, const QByteArray &salts, quint32 frames) {
  sqlite3_file *log = fileOf(db, SQLITE_FCNTL_JOURNAL_POINTER);
  if (!log) return false;
  const auto logSalts = [log](quint32 *pageSize) -> QByteArray {
    unsigned char head[kLogHeader];
    if (log->pMethods->xRead(log, head, kLogHeader, 0) != SQLITE_OK) return {};
    if (pageSize) *pageSize = qFromBigEndian<quint32>(head + 8);
    return QByteArray(reinterpret_cast<const char *>(head + 16), 8);
  };
  if (salts != salts_ || frames < scanned_) {
    salts_.clear();
    scanned_ = 0;
    header_.reset();
    commits_.clear();
    pages_.clear();
    last_.clear();
    witnesses_.clear();
    witnessesAt_ = 0;
    pagesAtCommit_ = 0;
    shrunkAt_ = 0;
    quint32 pageSize = 0;
    if (logSalts(&pageSize) != salts || pageSize < 512 || pageSize > 65536) return false;
    salts_ = salts;
    pageSize_ = pageSize;
  }
  for (quint32 frame = scanned_ + 1; frame <= frames; ++frame) {
    const sqlite3_int64 at = kLogHeader + sqlite3_int64(frame - 1) * (kFrameHeader + pageSize_);
    unsigned char head[8];
    if (log->pMethods->xRead(log, head, sizeof head, at) != SQLITE_OK) {
      salts_.clear();
      return false;
    }
    const quint32 page = qFromBigEndian<quint32>(head);
    pages_.push_back(page);
    last_[page] = frame;
    if (const quint32 size = qFromBigEndian<quint32>(head + 4); size != 0) {
      if (size < pagesAtCommit_) shrunkAt_ = frame;
      pagesAtCommit_ = size;
    }
    if (page == 1) {
      unsigned char b[12];
      if (log->pMethods->xRead(log, b, sizeof b, at + kFrameHeader + 60) != SQLITE_OK) {
        salts_.clear();
        return false;
      }
      header_ = HeaderStamps{static_cast<qint32>(qFromBigEndian<quint32>(b)),
                             static_cast<qint32>(qFromBigEndian<quint32>(b + 8))};
    }
    if (qFromBigEndian<quint32>(head + 4) != 0) commits_.push_back({frame, header_});
  }
  scanned_ = frames;
  // Without the writers' lock the log may have started over while it was read.
  if (logSalts(nullptr) != salts_) {
    salts_.clear();
    return false;
  }
  return true;
}

// The pages most recently copied whose last image is among the copied frames: no checkpoint writes
// them again until the log has a newer image of theirs, so the file holds exactly that image. A few
// are enough: a file put back from before the copy holds them as they were.
bool LogGuard::copiedPagesHold(sqlite3 *db, quint32 copied) {
  constexpr size_t kPages = 3;
  constexpr quint32 kLookBack = 4096;
  sqlite3_file *file = fileOf(db, SQLITE_FCNTL_FILE_POINTER);
  sqlite3_file *log = fileOf(db, SQLITE_FCNTL_JOURNAL_POINTER);
  if (!file || !log || copied > pages_.size()) return true;
  // Chosen again only when the checkpoints have moved on, or a later save wrote one of them again;
  // their images in the log never change, so they are read from it once.
  const auto superseded = [this](const Witness &w) { return last_[w.page] != w.frame; };
  if (witnessesAt_ != copied || std::any_of(witnesses_.begin(), witnesses_.end(), superseded)) {
    witnesses_.clear();
    witnessesAt_ = copied;
    for (quint32 frame = copied; frame > shrunkAt_ && copied - frame < kLookBack && witnesses_.size() < kPages; --frame) {
      const quint32 page = pages_[frame - 1];
      // The header page has its own rule. A file made smaller since may not have had it copied.
      if (page == 1 || last_[page] != frame) continue;
      Witness w{page, frame, QByteArray(pageSize_, Qt::Uninitialized)};
      const sqlite3_int64 at = kLogHeader + sqlite3_int64(frame - 1) * (kFrameHeader + pageSize_) + kFrameHeader;
      if (log->pMethods->xRead(log, w.image.data(), pageSize_, at) != SQLITE_OK) {
        witnesses_.clear();
        witnessesAt_ = 0;
        return true;
      }
      witnesses_.push_back(std::move(w));
    }
  }
  QByteArray inFile(pageSize_, Qt::Uninitialized);
  for (const Witness &w : witnesses_) {
    const int rc = file->pMethods->xRead(file, inFile.data(), pageSize_, sqlite3_int64(w.page - 1) * pageSize_);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return true;
    if (inFile != w.image) return false;
  }
  return true;
}

LogGuard::Verdict LogGuard::judge(sqlite3 *db, qint32 seen) {
  const auto index = readIndex(db);
  if (!index) return Verdict::Unknown;
  std::function<bool(const HeaderStamps &)> allowed;
  if (index->frames == 0) {
    allowed = [seen](const HeaderStamps &head) { return head.stamp == seen; };
  } else {
    if (!scan(db, index->salts, index->frames) || commits_.empty()) return Verdict::Unknown;
    const auto first = std::find_if(commits_.begin(), commits_.end(), [](const Commit &c) { return c.header.has_value(); });
    if (first == commits_.end()) return Verdict::Unknown;  // no save of this program in the log
    const HeaderStamps opening = *first->header;
    // The state the log started from, named by its first save; a log left by the program's earlier
    // version counted its stamps up from the file's instead.
    const auto isStart = [opening](const HeaderStamps &head) {
      return opening.previous == head.stamp ||
             (opening.previous == head.previous && static_cast<quint32>(opening.stamp) == static_cast<quint32>(head.stamp) + 1);
    };
    const auto isState = [isStart](const Commit &c, const HeaderStamps &head) {
      return c.header ? c.header->stamp == head.stamp : isStart(head);
    };
    if (index->copied >= index->frames) {
      const Commit last = commits_.back();
      allowed = [isState, last](const HeaderStamps &head) { return isState(last, head); };
    } else {
      const std::vector<Commit> *commits = &commits_;
      allowed = [isStart, isState, commits](const HeaderStamps &head) {
        return isStart(head) || std::any_of(commits->begin(), commits->end(),
                                            [&](const Commit &c) { return isState(c, head); });
      };
    }
  }
  if (index->frames > 0 && index->copied > 0 && !copiedPagesHold(db, std::min(index->copied, index->frames)))
    return Verdict::Foreign;
  // A checkpoint writing the header page meanwhile may be read half done: read again a while before
  // saying the file is another.
  for (int tries = 0; tries < 20; ++tries) {
    if (tries > 0) ::usleep(2000);
    const auto head = fileHeader(db);
    if (!head) return Verdict::Unknown;
    if (allowed(*head)) return Verdict::Holds;
  }
  return Verdict::Foreign;
}

bool LogPlace::holds(sqlite3 *db) const {
  int moved = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) return false;
  if (inode == 0) return true;
  struct stat now {};
  return ::stat(path.constData(), &now) == 0 && now.st_ino == inode && now.st_dev == device;
}

namespace {

constexpr auto kLook = std::chrono::milliseconds(1);
constexpr auto kLongestWait = std::chrono::seconds(30);
// A desk that has waited this long asks for its turn. Not at once: each save that follows another
// desk's reads its pages afresh (the engine drops what it keeps of them when another desk has
// saved), so desks saving without pause would spend much of their time on it if they took turns
// at every save.
constexpr auto kAskTurnAfter = std::chrono::milliseconds(25);
// Once it has asked, it looks often, so that the lock is not left idle when it is let go.
constexpr auto kQuickLook = std::chrono::microseconds(100);
constexpr auto kQuickLooksFor = std::chrono::milliseconds(50);
// As long as a desk about to save lets those waiting go: one that is alive takes the lock within
// a look or two; on a loaded machine it may need a few of the system's time slices.
constexpr auto kLetGo = std::chrono::milliseconds(100);
// A wait shorter than this goes unseen: the pointer would only flicker.
constexpr auto kShowAfter = std::chrono::milliseconds(100);
// As long as the ceiling's move, under the writers' lock, waits for another desk's move to end: it
// copies at most what the log holds, and a longer wait would make every save wait for it. The next
// save past the ceiling asks again.
constexpr auto kOtherMove = std::chrono::milliseconds(50);

}  // namespace

void BusyWait::install(sqlite3 *db) { sqlite3_busy_handler(db, &BusyWait::onBusy, this); }

int BusyWait::onBusy(void *p, int count) {
  auto *self = static_cast<BusyWait *>(p);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0 || !self->since_) self->since_ = now;  // the engine counts each wait from 0
  if (self->stop_ && *self->stop_) return 0;
  const auto waited = now - *self->since_;
  if (waited >= kLongestWait) return 0;
  if (self->beginning_) {
    if (!self->marked_ && waited >= kAskTurnAfter) {
      self->desk_.waitingForWriters(true);
      self->marked_ = true;
    }
    if (self->showsWaiting_ && !self->shown_ && waited >= kShowAfter) self->shown_.emplace();
  }
  if (self->marked_ && waited < kAskTurnAfter + kQuickLooksFor)
    std::this_thread::sleep_for(kQuickLook);
  else
    std::this_thread::sleep_for(kLook);
  return 1;
}

void BusyWait::endWait() {
  if (marked_) desk_.waitingForWriters(false);
  marked_ = false;
  shown_.reset();
  since_.reset();
}

int BusyWait::beginImmediate(sqlite3 *db) {
  const auto until = std::chrono::steady_clock::now() + kLetGo;
  while (desk_.othersWaitingForWriters() && std::chrono::steady_clock::now() < until && !(stop_ && *stop_))
    std::this_thread::sleep_for(kLook);
  beginning_ = true;
  since_.reset();
  const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  beginning_ = false;
  endWait();
  return rc;
}

void LogMover::request() {
  std::lock_guard<std::mutex> hold(mutex_);
  asked_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  changed_.notify_all();
}

void LogMover::requestEmpty() {
  std::lock_guard<std::mutex> hold(mutex_);
  askedEmpty_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  changed_.notify_all();
}

void LogMover::wait() {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return !asked_ && !askedEmpty_ && !moving_; });
}

void LogMover::waitForCeiling(std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait_for(hold, most, [this] { return heldAt_ || stop_ || (!askedEmpty_ && !moving_); });
}

LogMover::~LogMover() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stop_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  sqlite3_close_v2(lock_);
  sqlite3_close_v2(db_);
}

void LogMover::run() {
  std::unique_lock<std::mutex> hold(mutex_);
  while (true) {
    changed_.wait(hold, [this] { return asked_ || askedEmpty_ || stop_; });
    if (stop_) return;
    const bool wantsEmpty = askedEmpty_;
    std::optional<int> held = heldAt_;
    asked_ = askedEmpty_ = false;
    moving_ = true;
    hold.unlock();
    const bool wasHeld = held.has_value();
    std::optional<std::pair<int, int>> done;
    if (wasHeld) {
      // A move on the side, which waits for nobody, tells whether the read that held the log has ended.
      done = move();
      if (done && done->second != *held) held.reset();
    }
    const bool emptied = wantsEmpty && !held;
    if (emptied)
      done = empty();
    else if (!wasHeld)
      done = move();
    hold.lock();
    if (wasHeld && !held) heldAt_.reset();
    if (emptied && done && done->second < done->first) heldAt_ = done->second;  // a read holds the rest
    moving_ = false;
    changed_.notify_all();
  }
}

bool LogMover::open() {
  if (db_ && lock_) return true;
  for (sqlite3 **db : {&db_, &lock_}) {
    if (*db) continue;
    if (sqlite3_open_v2(QFile::encodeName(path_).constData(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      sqlite3_close_v2(std::exchange(*db, nullptr));
      return false;
    }
    sqlite3_db_config(*db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  sqlite3_busy_timeout(db_, 30000);
  turns_.install(lock_);
  return true;
}

// Judged as a reader sees the office, without holding back the saves: what a save writes meanwhile
// can make it doubt, and a doubt is looked at again a moment later.
bool LogMover::holds() {
  if (!place_.holds(db_)) return false;
  LogGuard::Verdict verdict = LogGuard::Verdict::Foreign;
  for (int tries = 0; tries < 10 && verdict != LogGuard::Verdict::Holds; ++tries) {
    if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) continue;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA main.user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      verdict = guard_.judge(db_, sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return verdict == LogGuard::Verdict::Holds;
}

std::optional<std::pair<int, int>> LogMover::passive() {
  int log = -1, moved = -1;
  const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &moved);
  if ((rc != SQLITE_OK && rc != SQLITE_BUSY) || log < 0 || moved < 0) return std::nullopt;
  return std::make_pair(log, moved);
}

// Not judged or not moved: the next save that asks looks again.
std::optional<std::pair<int, int>> LogMover::move() {
  if (!open() || !holds()) return std::nullopt;
  return passive();
}

std::optional<std::pair<int, int>> LogMover::empty() {
  // Another desk's mover, or this one asked twice, may have seen to it already.
  const auto longEnough = [this](sqlite3 *db) {
    const auto frames = guard_.countedFrames(db);
    return !frames || (*frames >= quint32(ceiling_) && guard_.framesToMove(db) != std::optional<quint32>(0));
  };
  if (!open() || !longEnough(db_)) return std::nullopt;
  if (turns_.beginImmediate(lock_) != SQLITE_OK) {
    if (lock_ && !sqlite3_get_autocommit(lock_)) sqlite3_exec(lock_, "ROLLBACK", nullptr, nullptr, nullptr);
    return std::nullopt;
  }
  // No save can come in now: what is in the log is all there is to move, and the verdict is certain.
  std::optional<std::pair<int, int>> done;
  sqlite3_stmt *st = nullptr;
  if (longEnough(lock_) && place_.holds(lock_) &&
      sqlite3_prepare_v2(lock_, "PRAGMA main.user_version", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW && guard_.judge(lock_, sqlite3_column_int(st, 0)) == LogGuard::Verdict::Holds) {
    sqlite3_finalize(std::exchange(st, nullptr));
    // Another desk's move under way has the engine's checkpoint lock: it ends soon, it waits for nobody.
    const auto until = std::chrono::steady_clock::now() + kOtherMove;
    while (!(done = passive()) && std::chrono::steady_clock::now() < until && !stop_)
      std::this_thread::sleep_for(kLook);
  }
  sqlite3_finalize(st);
  sqlite3_exec(lock_, "ROLLBACK", nullptr, nullptr, nullptr);
  return done;
}

}  // namespace DAL
