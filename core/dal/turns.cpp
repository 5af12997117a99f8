#include "turns.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>

namespace DAL {

using Clock = std::chrono::steady_clock;

// Zeroed by the system when made: an empty line.
struct WriterTurns::Line {
  std::atomic<std::uint32_t> next;      // tickets given
  std::atomic<std::uint32_t> serving;   // the ticket first in line
  std::atomic<std::uint32_t> released;  // counts the ends of saves: what the first in line sleeps on
  std::atomic<std::uint32_t> sleepers;  // desks asleep on the page (a dead one only costs a wake-up)
  std::atomic<std::int64_t> turnSince;  // when `serving` last moved, ns of the system's monotonic clock
  std::atomic<std::int64_t> seen;       // when the first in line was last seen waiting
};

namespace {

static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "the line is shared between processes");

constexpr auto kLongestWait = std::chrono::seconds(30);
// While the first in line has waited less than this, a save takes the lock at once if it is free.
constexpr auto kAskTurnAfter = std::chrono::milliseconds(25);
// The first in line not seen waiting for this long is passed over: stopped, dead, or saving.
constexpr auto kPassOverAfter = std::chrono::milliseconds(100);
// How often the first in line looks again without being woken: seen twice within kPassOverAfter,
// and no more often, for each look wakes it (a waiting desk costs about what the engine's own
// handler does).
constexpr auto kLookAgain = std::chrono::milliseconds(50);
// A wait shorter than this goes unseen: the pointer would only flicker.
constexpr auto kShowAfter = std::chrono::milliseconds(100);

std::int64_t monotonicNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::chrono::nanoseconds since(std::int64_t ns) { return std::chrono::nanoseconds(monotonicNs() - ns); }

// Asleep until `word` no longer holds `expected`, someone wakes it, or `most` has passed.
void sleepOn(std::atomic<std::uint32_t> &word, std::uint32_t expected, std::chrono::nanoseconds most,
             std::atomic<std::uint32_t> &sleepers) {
  if (most < std::chrono::milliseconds(1)) most = std::chrono::milliseconds(1);
  const timespec ts{time_t(most.count() / 1000000000), long(most.count() % 1000000000)};
  sleepers.fetch_add(1);
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(&word), FUTEX_WAIT, expected, &ts, nullptr, 0);
  sleepers.fetch_sub(1);
}

void wakeAll(std::atomic<std::uint32_t> &word, const std::atomic<std::uint32_t> &sleepers) {
  if (sleepers.load() > 0)
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

bool reached(std::uint32_t serving, std::uint32_t ticket) { return std::int32_t(serving - ticket) >= 0; }

}  // namespace

WriterTurns::WriterTurns(dev_t device, ino_t inode, bool showsWaiting, const std::atomic<bool> *stop)
    : showsWaiting_(showsWaiting), stop_(stop) {
  char name[64];
  std::snprintf(name, sizeof name, "/calvasto-turni-%llx-%llx", static_cast<unsigned long long>(device),
                static_cast<unsigned long long>(inode));
  const int fd = ::shm_open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_size >= off_t(sizeof(Line)) || ::ftruncate(fd, sizeof(Line)) == 0)) {
    void *p = ::mmap(nullptr, sizeof(Line), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) line_ = static_cast<Line *>(p);
  }
  ::close(fd);
}

WriterTurns::~WriterTurns() {
  if (began_) end();
  if (line_) ::munmap(line_, sizeof(Line));
}

int WriterTurns::tryBegin(sqlite3 *db) {
  sqlite3_busy_timeout(db, 0);
  const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db, int(std::chrono::milliseconds(kLongestWait).count()));
  return rc;
}

int WriterTurns::begin(sqlite3 *db) {
  if (!line_) return sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  Line &line = *line_;
  const auto start = Clock::now();
  const auto outcome = [this](int rc) {
    began_ = rc == SQLITE_OK;
    shown_.reset();
    if (!began_) end();  // a ticket left would hold up the line
    return rc;
  };
  const auto waitedTooLong = [this, start] {
    const auto waited = Clock::now() - start;
    if (showsWaiting_ && !shown_ && waited >= kShowAfter) shown_.emplace();
    return waited >= kLongestWait || stopped();
  };
  const bool lineEmpty = line.next.load() == line.serving.load();
  if (lineEmpty || since(line.turnSince.load()) < kAskTurnAfter) {
    const int rc = tryBegin(db);
    if ((rc & 0xff) != SQLITE_BUSY) return outcome(rc);
  }
  ticket_ = line.next.fetch_add(1);
  if (reached(line.serving.load(), *ticket_)) line.turnSince = line.seen = monotonicNs();  // first at once
  while (true) {
    const std::uint32_t serving = line.serving.load();
    if (reached(serving, *ticket_)) break;
    if (waitedTooLong()) return outcome(SQLITE_BUSY);
    const auto unseen = since(line.seen.load());
    if (unseen >= kPassOverAfter) {
      std::uint32_t expected = serving;
      if (line.serving.compare_exchange_strong(expected, serving + 1)) {
        line.turnSince = line.seen = monotonicNs();
        wakeAll(line.serving, line.sleepers);
      }
      continue;
    }
    sleepOn(line.serving, serving, kPassOverAfter - unseen, line.sleepers);
  }
  while (true) {
    const std::uint32_t released = line.released.load();
    const int rc = tryBegin(db);
    if ((rc & 0xff) != SQLITE_BUSY || waitedTooLong()) return outcome(rc);
    line.seen = monotonicNs();
    sleepOn(line.released, released, kLookAgain, line.sleepers);
  }
}

void WriterTurns::end() {
  if (!line_ || (!began_ && !ticket_)) return;
  began_ = false;
  Line &line = *line_;
  line.released.fetch_add(1);
  wakeAll(line.released, line.sleepers);
  if (!ticket_) return;
  std::uint32_t expected = *ticket_;
  ticket_.reset();
  if (line.serving.compare_exchange_strong(expected, expected + 1)) {
    line.turnSince = line.seen = monotonicNs();
    wakeAll(line.serving, line.sleepers);
  }
}

}  // namespace DAL
