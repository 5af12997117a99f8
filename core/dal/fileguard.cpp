#include "fileguard.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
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
  quint32 frames = 0;    // the counted commits end here
  quint32 copied = 0;    // the frames the checkpoints have copied into the file
  quint32 copying = 0;   // the frames a checkpoint under way (or one that failed) may have copied
  quint32 pages = 0;     // the office's size in pages, as the last counted commit left it
  quint32 pageSize = 0;  // as the log's frames hold them
  QByteArray salts;      // the log generation, as the log file's header has it
};

constexpr int kIndexHeader = 48;
constexpr int kIndexCopied = 96;
constexpr int kIndexCopying = 128;
constexpr int kIndexBytes = 136;  // the header, then the page of each frame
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
  std::memcpy(&index.pages, first + 20, 4);
  quint16 pageSize = 0;
  std::memcpy(&pageSize, first + 14, 2);
  index.pageSize = (pageSize & 0xfe00u) + ((pageSize & 1u) << 16);  // 65536 is kept as 1
  index.salts = QByteArray(reinterpret_cast<const char *>(first + 32), 8);
  std::atomic_thread_fence(std::memory_order_acquire);
  // Read after the header, and before the file: it only grows while the writers' lock is held.
  index.copied = *reinterpret_cast<const volatile quint32 *>(p + kIndexCopied);
  // Set before a checkpoint copies anything: read after.
  std::atomic_thread_fence(std::memory_order_acquire);
  const quint32 copying = *reinterpret_cast<const volatile quint32 *>(p + kIndexCopying);
  index.copying = std::max(index.copied, copying);
  return index;
}

// The file's header: the engine's change counter at 24, the stamps at 60 and 68, up to 100.
constexpr int kHeaderFrom = 24;
constexpr int kHeaderTo = 100;

}  // namespace

// The page of each frame and, for each region of frames, a table from page to frame: 4,062 frames
// in the first 32 KB region (the index's header takes the room of the others), 4,096 in each one
// after; the table has 8,192 slots, a page's first at (page × 383) mod 8,192, then the next free
// one. A slot names a frame of its region; one past the counted commits is a leftover (of a save
// under way, or of one that died) and is passed over, as the engine does.
class LogGuard::Index {
 public:
  Index(sqlite3_file *file, quint32 frames) : file_(file), frames_(frames) {}
  // 0 when the index could not be read.
  quint32 pageOf(quint32 frame) {
    const int at = regionOf(frame);
    const volatile quint32 *pages = pagesOf(at);
    return pages ? pages[frame - zeroOf(at) - 1] : 0;
  }
  // The last frame that holds `page` up to `upTo`, or the first; 0 when none.
  quint32 last(quint32 page, quint32 upTo) {
    for (int at = regionOf(upTo); at >= 0 && !failed_; --at)
      if (const quint32 frame = find(at, page, upTo, true)) return frame;
    return 0;
  }
  quint32 first(quint32 page, quint32 upTo) {
    for (int at = 0; at <= regionOf(upTo) && !failed_; ++at)
      if (const quint32 frame = find(at, page, upTo, false)) return frame;
    return 0;
  }
  quint32 frames() const { return frames_; }
  bool failed() const { return failed_; }

 private:
  static constexpr quint32 kFirstRegion = 4062, kRegion = 4096, kSlots = 8192;
  static int regionOf(quint32 frame) { return frame <= kFirstRegion ? 0 : int((frame - kFirstRegion - 1) / kRegion) + 1; }
  static quint32 zeroOf(int at) { return at == 0 ? 0 : kFirstRegion + quint32(at - 1) * kRegion; }
  const volatile unsigned char *region(int at) {
    if (size_t(at) < regions_.size() && regions_[at]) return regions_[at];
    void volatile *p = nullptr;
    if (file_->pMethods->xShmMap(file_, at, kIndexRegion, 0, &p) != SQLITE_OK || !p) {
      failed_ = true;
      return nullptr;
    }
    if (regions_.size() <= size_t(at)) regions_.resize(at + 1, nullptr);
    return regions_[at] = static_cast<const volatile unsigned char *>(p);
  }
  const volatile quint32 *pagesOf(int at) {
    const volatile unsigned char *r = region(at);
    return r ? reinterpret_cast<const volatile quint32 *>(r + (at == 0 ? kIndexBytes : 0)) : nullptr;
  }
  quint32 find(int at, quint32 page, quint32 upTo, bool wantLast) {
    const volatile unsigned char *r = region(at);
    if (!r) return 0;
    const volatile quint32 *pages = pagesOf(at);
    const auto *table = reinterpret_cast<const volatile quint16 *>(r + kRegion * sizeof(quint32));
    const quint32 zero = zeroOf(at), most = at == 0 ? kFirstRegion : kRegion;
    quint32 found = 0;
    quint32 key = (page * 383) & (kSlots - 1);
    for (quint32 looked = 0; looked < kSlots; ++looked, key = (key + 1) & (kSlots - 1)) {
      const quint32 slot = table[key];
      if (slot == 0) break;
      const quint32 frame = zero + slot;
      if (slot > most || frame > upTo || frame > frames_ || pages[slot - 1] != page) continue;
      if (!found || (wantLast ? frame > found : frame < found)) found = frame;
    }
    return found;
  }
  sqlite3_file *const file_;
  const quint32 frames_;
  std::vector<const volatile unsigned char *> regions_;
  bool failed_ = false;
};

namespace {

LogGuard::Verdict verdictOf(bool holds) { return holds ? LogGuard::Verdict::Holds : LogGuard::Verdict::Foreign; }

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

namespace {

template <typename Bytes>
void readHeader(const Bytes *page, QByteArray *bytes, quint32 *counter, HeaderStamps *stamps) {
  const auto *b = reinterpret_cast<const uchar *>(page);
  *bytes = QByteArray(reinterpret_cast<const char *>(b + kHeaderFrom), kHeaderTo - kHeaderFrom);
  *counter = qFromBigEndian<quint32>(b + 24);
  *stamps = {static_cast<qint32>(qFromBigEndian<quint32>(b + 60)), static_cast<qint32>(qFromBigEndian<quint32>(b + 68))};
}

}  // namespace

// Frames the index counts are never written again until the log starts over under new salts, which
// each frame repeats: an image read is kept for as long as the generation lasts.
const LogGuard::Header *LogGuard::headerAt(sqlite3 *db, quint32 frame) {
  if (frame == 0) return nullptr;
  if (const auto known = headers_.find(frame); known != headers_.end()) return &known->second;
  sqlite3_file *log = fileOf(db, SQLITE_FCNTL_JOURNAL_POINTER);
  if (!log || pageSize_ < 512) return nullptr;
  unsigned char b[kFrameHeader + kHeaderTo];
  const sqlite3_int64 at = kLogHeader + sqlite3_int64(frame - 1) * (kFrameHeader + pageSize_);
  if (log->pMethods->xRead(log, b, sizeof b, at) != SQLITE_OK) return nullptr;
  if (qFromBigEndian<quint32>(b) != 1 || std::memcmp(b + 8, salts_.constData(), 8) != 0) return nullptr;
  if (headers_.size() >= 256) headers_.clear();
  Header header;
  readHeader(b + kFrameHeader, &header.bytes, &header.counter, &header.stamps);
  return &headers_.emplace(frame, std::move(header)).first->second;
}

LogGuard::Verdict LogGuard::judgeHeader(sqlite3 *db, Index &index, quint32 copied, quint32 copying,
                                        const Header &file) {
  constexpr int kLooks = 32;  // images of the header page looked at in the search, at each verdict
  const quint32 firstFrame = index.first(1, index.frames()), lastFrame = index.last(1, index.frames());
  if (index.failed()) return Verdict::Unknown;
  const Header *opening = headerAt(db, firstFrame);  // none: no save in the log
  const Header *latest = headerAt(db, lastFrame);
  if (!opening || !latest) return Verdict::Unknown;
  if (lastFrame <= copied) return verdictOf(file.bytes == latest->bytes);
  // Counted from the log's first image, so that a counter wrapping round changes nothing. The
  // state the log started from has the first image's counter, or one less: a handle counts up
  // from the counter it last read, not from the one it last wrote.
  const auto step = [opening](const Header &h) { return h.counter - opening->counter; };
  const quint32 wanted = step(file);
  if (wanted == 0 || wanted == quint32(-1)) {
    // The start, named by the log's first save, or left as it was by a write of another program
    // first; a log left by the program's earlier version counted its stamps up from the file's.
    const HeaderStamps &o = opening->stamps, &head = file.stamps;
    if (o.previous == head.stamp || o == head ||
        (o.previous == head.previous && static_cast<quint32>(o.stamp) == static_cast<quint32>(head.stamp) + 1))
      return Verdict::Holds;
    if (wanted != 0) return Verdict::Foreign;
  }
  const quint32 top = index.last(1, copying);  // the newest image a move may have put in the file
  if (index.failed()) return Verdict::Unknown;
  if (top == 0) return Verdict::Foreign;
  if (found_.frame && found_.frame <= top && found_.bytes == file.bytes) return Verdict::Holds;
  const Header *newest = headerAt(db, top);
  if (!newest) return Verdict::Unknown;
  // The likeliest: the image the last move copied, or the one a move under way copies.
  const quint32 moved = index.last(1, copied);
  for (const quint32 frame : {top, moved}) {
    const Header *h = frame ? headerAt(db, frame) : nullptr;
    if (h && h->bytes == file.bytes) {
      found_ = {file.bytes, frame};
      return Verdict::Holds;
    }
  }
  if (index.failed()) return Verdict::Unknown;
  if (wanted > step(*newest)) return Verdict::Foreign;
  // The newest image up to `upTo` with a counter no greater than the file's, sought by halves.
  const auto startBelow = [&](quint32 upTo) -> std::optional<quint32> {
    quint32 low = firstFrame, high = index.last(1, upTo);
    const Header *h = headerAt(db, high);
    if (!h) return std::nullopt;
    if (step(*h) <= wanted) return high;
    while (high - low > 1) {
      const quint32 middle = low + (high - low) / 2;
      const Header *m = headerAt(db, index.last(1, middle));
      if (!m || step(*m) > step(*newest)) return std::nullopt;
      (step(*m) <= wanted ? low : high) = middle;
    }
    return index.last(1, low);
  };
  constexpr size_t kResumes = 8;
  if (search_.sought != file.bytes || top < search_.below || search_.resumes.size() >= kResumes) {
    const auto start = startBelow(top);
    if (!start) return Verdict::Unknown;
    search_ = {file.bytes, top, *start, {}};
  } else if (top > search_.below) {
    // Moves have copied more since: the frames they reached first, then on from where it stopped.
    const auto start = startBelow(top);
    if (!start) return Verdict::Unknown;
    if (*start > search_.below) {
      search_.resumes.push_back({search_.below, search_.next});
      search_.next = *start;
    }
    search_.below = top;
  }
  for (int looks = 0; looks < kLooks; ++looks) {
    while (!search_.resumes.empty() && search_.next <= search_.resumes.back().first) {
      search_.next = search_.resumes.back().second;
      search_.resumes.pop_back();
    }
    if (search_.next < firstFrame) return Verdict::Foreign;
    const Header *h = headerAt(db, search_.next);
    if (!h) return Verdict::Unknown;
    // Further down the counter is smaller still.
    if (step(*h) < wanted) return Verdict::Foreign;
    if (h->bytes == file.bytes) {
      found_ = {file.bytes, search_.next};
      return Verdict::Holds;
    }
    search_.next = search_.next > 1 ? index.last(1, search_.next - 1) : 0;
    if (index.failed()) return Verdict::Unknown;
  }
  return Verdict::Unknown;
}

// The pages most recently copied whose last image is among the copied frames: no checkpoint writes
// them again until the log has a newer image of theirs, so the file holds exactly that image. A few
// are enough: a file put back from before the copy holds them as they were.
bool LogGuard::copiedPagesHold(sqlite3 *db, Index &index, quint32 copied, quint32 pages) {
  constexpr size_t kPages = 3;
  constexpr quint32 kLookBack = 4096;
  sqlite3_file *file = fileOf(db, SQLITE_FCNTL_FILE_POINTER);
  sqlite3_file *log = fileOf(db, SQLITE_FCNTL_JOURNAL_POINTER);
  if (!file || !log || pageSize_ < 512) return true;
  // Chosen again only when the checkpoints have moved on, or a later save wrote one of them again;
  // their images in the log never change, so they are read from it once.
  const auto superseded = [&index](const Witness &w) { return index.last(w.page, index.frames()) != w.frame; };
  if (witnessesAt_ != copied || std::any_of(witnesses_.begin(), witnesses_.end(), superseded)) {
    witnesses_.clear();
    witnessesAt_ = copied;
    for (quint32 frame = copied; frame > 0 && copied - frame < kLookBack && witnesses_.size() < kPages; --frame) {
      const quint32 page = index.pageOf(frame);
      // The header page has its own rule. A page past the file's end may have been left out of
      // the move (the file was smaller then), and never written again.
      if (page <= 1 || page > pages || index.last(page, index.frames()) != frame) continue;
      Witness w{page, frame, QByteArray(pageSize_, Qt::Uninitialized)};
      const sqlite3_int64 at = kLogHeader + sqlite3_int64(frame - 1) * (kFrameHeader + pageSize_) + kFrameHeader;
      if (log->pMethods->xRead(log, w.image.data(), pageSize_, at) != SQLITE_OK) break;
      witnesses_.push_back(std::move(w));
    }
    if (index.failed()) {
      witnesses_.clear();
      witnessesAt_ = 0;
      return true;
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
  sqlite3_file *file = fileOf(db, SQLITE_FCNTL_FILE_POINTER);
  if (!file) return Verdict::Unknown;
  // A checkpoint writing the header page meanwhile may be read half done, and without the writers'
  // lock the log goes on: look again a while before saying the file is another.
  for (int tries = 0; tries < 20; ++tries) {
    if (tries > 0) ::usleep(2000);
    const auto index = readIndex(db);
    if (!index) return Verdict::Unknown;
    unsigned char page[kHeaderTo] = {};
    const int rc = file->pMethods->xRead(file, page, sizeof page, 0);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return Verdict::Unknown;
    Header head;
    readHeader(page, &head.bytes, &head.counter, &head.stamps);
    if (index->frames == 0) {
      if (head.stamps.stamp == seen) return Verdict::Holds;
      continue;
    }
    if (index->salts != salts_) {
      salts_ = index->salts;
      headers_.clear();
      found_ = {};
      search_ = {};
      witnesses_.clear();
      witnessesAt_ = 0;
    }
    pageSize_ = index->pageSize;
    Index map(file, index->frames);
    const quint32 copied = std::min(index->copied, index->frames);
    const Verdict verdict = judgeHeader(db, map, copied, std::min(index->copying, index->frames), head);
    if (verdict == Verdict::Unknown) return verdict;
    if (verdict == Verdict::Holds) return verdictOf(copied == 0 || copiedPagesHold(db, map, copied, index->pages));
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
// The system frees a file's room at a few GB a second: given back a step at a time, a long log's
// file holds the writers' lock for some milliseconds at each step, not for seconds.
constexpr qint64 kGiveBackStep = 64 * 1024 * 1024;

}  // namespace

void LogMover::ask(bool LogMover::*what) {
  std::lock_guard<std::mutex> hold(mutex_);
  this->*what = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  changed_.notify_all();
}

void LogMover::wait() {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return !asked_ && !askedEmpty_ && !askedGiveBack_ && !moving_; });
}

void LogMover::waitForCeiling(std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait_for(hold, most, [this] { return heldAt_ || catchingUp_ || stop_ || (!askedEmpty_ && !moving_); });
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
    changed_.wait(hold, [this] { return asked_ || askedEmpty_ || askedGiveBack_ || stop_; });
    if (stop_) return;
    askedGiveBack_ = false;
    if (!asked_ && !askedEmpty_) {
      moving_ = true;
      hold.unlock();
      giveBack();
      hold.lock();
      moving_ = false;
      changed_.notify_all();
      continue;
    }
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
    if (wasHeld && !held) {
      heldAt_.reset();
      catchingUp_ = true;
    }
    if (emptied && done && done->second < done->first) heldAt_ = done->second;  // a read holds the rest
    if (done && (done->second >= done->first || done->first < ceiling_)) catchingUp_ = false;
    const bool holding = heldAt_.has_value();
    hold.unlock();
    if (holding)
      reserveRoom();
    else
      giveBack();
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
  // A handle that has read nothing has not opened the log: the engine's checkpoint then moves
  // nothing and says so with no error.
  sqlite3_exec(db_, "PRAGMA main.user_version", nullptr, nullptr, nullptr);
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

bool LogMover::takeWriters() {
  if (turns_.begin(lock_) == SQLITE_OK) return true;
  if (lock_ && !sqlite3_get_autocommit(lock_)) sqlite3_exec(lock_, "ROLLBACK", nullptr, nullptr, nullptr);
  turns_.end();
  return false;
}

// A log started over at the head of a long file (a read let it grow) leaves the rest of the file
// behind: once it passes the log's end by kLogGivenBackPast, it is given back down to kLogKeptBytes.
// Only under the writers' lock is the log's end certain, so the file is cut there, a step at a time,
// the saves going on between steps; a ceiling asked meanwhile goes first.
void LogMover::giveBack() {
  const auto end = [](const LogIndex &index) {
    return kLogHeader + qint64(index.frames) * (kFrameHeader + index.pageSize);
  };
  const auto sizeOfLog = [this] {
    struct stat st {};
    return ::stat(place_.path.constData(), &st) == 0 && st.st_ino == place_.inode ? qint64(st.st_size) : 0;
  };
  const auto ceilingAsked = [this] {
    std::lock_guard<std::mutex> hold(mutex_);
    return askedEmpty_;
  };
  if (!open()) return;
  if (const auto index = readIndex(db_); !index || sizeOfLog() <= end(*index) + kLogGivenBackPast) return;
  while (!stop_ && !ceilingAsked()) {
    if (!takeWriters()) return;
    bool more = false;
    const auto now = readIndex(lock_);
    const int fd = now && place_.holds(lock_) ? ::open(place_.path.constData(), O_WRONLY | O_CLOEXEC) : -1;
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_ino == place_.inode && st.st_dev == place_.device) {
      const qint64 least = std::max(kLogKeptBytes, end(*now));
      const qint64 cut = std::max(least, qint64(st.st_size) - kGiveBackStep);
      more = st.st_size > cut && ::ftruncate(fd, cut) == 0 && cut > least;
    }
    if (fd >= 0) ::close(fd);
    sqlite3_exec(lock_, "ROLLBACK", nullptr, nullptr, nullptr);
    turns_.end();
    if (!more) return;
  }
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
  if (!takeWriters()) return std::nullopt;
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
  // Moved in whole: the engine starts the log over now, unless a desk has begun a save meanwhile or
  // a read still holds it (it waits for neither). The next save then writes over its start, and
  // the rest of the file is given back (giveBack): a full disk has room again.
  if (done && done->second >= done->first) {
    int log = -1, moved = -1;
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_RESTART, &log, &moved);
    sqlite3_busy_timeout(db_, 30000);
  }
  turns_.end();
  return done;
}

}  // namespace DAL
