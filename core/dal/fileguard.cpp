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
constexpr int kLockWaitMs = 30000;

struct Holder {
  int fd = -1;
  int connections = 0;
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

bool DeskLock::lastOut() {
  std::lock_guard<std::mutex> hold(registry().mutex);
  const auto it = registry().holders.find({device_, inode_});
  if (it == registry().holders.end() || it->second.connections > 1) return false;
  // Let go first: of two desks closing together, one then finds the other gone.
  lockByte(it->second.fd, F_UNLCK);
  return lockByte(it->second.fd, F_WRLCK);
}

void DeskLock::reserve(qint64 bytes) {
  std::lock_guard<std::mutex> hold(registry().mutex);
  const auto it = registry().holders.find({device_, inode_});
  if (it != registry().holders.end() && bytes > 0) ::fallocate(it->second.fd, FALLOC_FL_KEEP_SIZE, 0, bytes);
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
// As long as the ceiling's move, under the writers' lock, waits for another desk's move to end: it
// copies at most what the log holds, and a longer wait would make every save wait for it. The next
// save past the ceiling asks again.
constexpr auto kOtherMove = std::chrono::milliseconds(50);

}  // namespace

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
    const bool holding = heldAt_.has_value();
    hold.unlock();
    if (holding) reserveRoom();
    hold.lock();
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
  sqlite3_busy_timeout(lock_, 30000);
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

// The office's pages as its last save left them, and some more for the saves made before the next
// request: the move after the read copies at most those.
void LogMover::reserveRoom() {
  constexpr qint64 kAhead = 8 * 1024 * 1024;
  qint64 pages = 0, size = 0;
  for (auto [sql, out] : {std::pair{"PRAGMA main.page_count", &pages}, std::pair{"PRAGMA main.page_size", &size}}) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      *out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  if (pages > 0 && size > 0) desk_.reserve(pages * size + kAhead);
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
  // What a long read let pile up is moved on the side first, and what came in meanwhile: no save
  // waits while it is copied. The lock is taken for what is left, about what a ceiling holds.
  for (int pass = 0; pass < 8 && guard_.framesToMove(db_).value_or(0) > 2 * quint32(ceiling_); ++pass)
    if (const auto side = move(); !side || side->second < side->first) return side;
  if (!longEnough(db_)) return std::nullopt;
  if (turns_.begin(lock_) != SQLITE_OK) {
    if (lock_ && !sqlite3_get_autocommit(lock_)) sqlite3_exec(lock_, "ROLLBACK", nullptr, nullptr, nullptr);
    turns_.end();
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
  // Moved in whole: the engine starts the log over now and gives its length on disk back (a full
  // disk then has room again), unless a desk has begun a save meanwhile or a read still holds it:
  // it waits for neither.
  if (done && done->second >= done->first) {
    int log = -1, moved = -1;
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, &log, &moved);
    sqlite3_busy_timeout(db_, 30000);
  }
  turns_.end();
  return done;
}

}  // namespace DAL
