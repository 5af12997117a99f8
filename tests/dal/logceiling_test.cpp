// Desks saving large transactions back to back, with no pause: the office file's log stays under
// its ceiling whatever their number, every save stays, and the log is gone once all have closed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include "dal/dal.h"
#include "dal/waiting.h"
#include "eventually.h"
#include "filelayer.h"
#include "testdb.h"

using namespace DAL;

namespace {

constexpr qint64 kMB = 1024 * 1024;

// A disk slow to sync, as a loaded or networked one is: every sync of the files the engine opens
// takes 50 ms longer. Made the engine's default in the process that calls slowSyncs().
void slowSyncs() {
  static const sqlite3_io_methods methods = [] {
    sqlite3_io_methods m = FileLayer::passThrough();
    m.xSync = [](sqlite3_file *f, int flags) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return FileLayer::real(f)->pMethods->xSync(FileLayer::real(f), flags);
    };
    return m;
  }();
  static sqlite3_vfs *const layer = FileLayer::make("slow-syncs", &methods);
  sqlite3_vfs_register(layer, 1);
}

// A small disk of its own for the office: a write that would take the office's files (the file, its
// log and the log's index) past `limit` bytes on disk is refused as a full disk is. What a file holds
// on disk counts, room kept past its end included. Made the engine's default in the process that
// calls limitedDisk().
namespace small {

QByteArray office;
qint64 limit = 0;

qint64 onDisk(const char *name) {
  struct stat st {};
  return name && ::stat(name, &st) == 0 ? std::max<qint64>(st.st_size, qint64(st.st_blocks) * 512) : 0;
}
qint64 used() { return onDisk(office) + onDisk(office + "-wal") + onDisk(office + "-shm"); }

}  // namespace small

void limitedDisk(const QString &office, qint64 limit) {
  small::office = QFile::encodeName(office);
  small::limit = limit;
  static const sqlite3_io_methods methods = [] {
    sqlite3_io_methods m = FileLayer::passThrough();
    m.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 at) {
      const char *name = FileLayer::nameOf(f);
      const qint64 more = name ? at + n - small::onDisk(name) : 0;
      if (more > 0 && small::used() + more > small::limit) return SQLITE_FULL;
      return FileLayer::real(f)->pMethods->xWrite(FileLayer::real(f), b, n, at);
    };
    return m;
  }();
  static sqlite3_vfs *const layer = FileLayer::make("small-disk", &methods);
  sqlite3_vfs_register(layer, 1);
}

// A desk in a process of its own: `transactions` saves of 300 rows each, one right after the other,
// once a byte can be read from `start` when one is given. Exits 0 when every one was saved.
// Started before the test opens the office: the engine's handles do not cross a fork.
pid_t savingDesk(const QString &path, int desk, int transactions, int start = -1, bool slowDisk = false) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  try {
    char go = 0;
    if (start >= 0 && ::read(start, &go, 1) != 1) _exit(3);
    if (slowDisk) slowSyncs();
    Connection db(path);
    const auto insert = db.prepare("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES (?)");
    const QString filler(900, QLatin1Char('x'));
    for (int t = 0; t < transactions; ++t) {
      db.begin();
      for (int r = 0; r < 300; ++r)
        if (insert->exec({QStringLiteral("%1 %2 %3 %4").arg(desk).arg(t).arg(r).arg(filler)})) _exit(1);
      db.commit();
    }
  } catch (...) {
    _exit(2);
  }
  _exit(0);
}

qint64 sizeOf(const QByteArray &file) {
  struct stat st {};
  return ::stat(file.constData(), &st) == 0 ? st.st_size : 0;
}

// Waits for the desks to end, three minutes at most (then they are killed and the test fails):
// each one's exit status, -1 when it did not exit.
std::vector<int> ends(const std::vector<pid_t> &desks) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  std::vector<int> result;
  for (pid_t desk : desks) {
    int status = 0;
    while (::waitpid(desk, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::waitpid(desk, &status, WNOHANG) == 0) {
      ::kill(desk, SIGKILL);
      ::waitpid(desk, &status, 0);
      ADD_FAILURE() << "a desk had not finished its saves after three minutes";
    }
    result.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return result;
}

// Ends, whatever the test's outcome, the desks a test started and has not waited for.
struct Desks {
  std::vector<pid_t> pids;
  ~Desks() {
    for (pid_t pid : pids) {
      if (::waitpid(pid, nullptr, WNOHANG) != 0) continue;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// What desks in processes of their own and the test all see: counters of what they did, and the
// word to stop. Unmapped last, after whatever stops the desks.
class Shared {
 public:
  Shared()
      : p_(static_cast<std::atomic<int> *>(
            ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
    if (!ok()) return;
    for (int i = 0; i < kCounters; ++i) new (p_ + i) std::atomic<int>(0);
  }
  ~Shared() {
    if (ok()) ::munmap(p_, kSize);
  }
  Shared(const Shared &) = delete;
  Shared &operator=(const Shared &) = delete;
  bool ok() const { return p_ != MAP_FAILED; }
  std::atomic<int> &saved() { return p_[0]; }
  std::atomic<int> &stop() { return p_[1]; }
  std::atomic<int> &refused() { return p_[2]; }
  std::atomic<int> &waiting() { return p_[3]; }
  std::atomic<int> &savedBy(int desk) { return p_[8 + desk]; }  // desks 0 to 7

 private:
  static constexpr int kCounters = 16;
  static constexpr size_t kSize = kCounters * sizeof(std::atomic<int>);
  std::atomic<int> *p_;
};

// The one integer a query of the engine's own gives, on a raw handle.
int countOn(sqlite3 *db, const char *sql) {
  int n = -1;
  sqlite3_exec(
      db, sql,
      [](void *out, int, char **values, char **) {
        *static_cast<int *>(out) = values[0] ? std::atoi(values[0]) : -1;
        return 0;
      },
      &n, nullptr);
  return n;
}

}  // namespace

TEST(LogCeiling, DesksSavingWithoutPauseKeepTheLogUnderItsCeiling) {
  struct Case {
    int desks;
    int transactionsEach;  // together far more than the ceiling: some 400 KB of log each
    qint64 ceiling;
    bool slowDisk;  // each move in takes long, while the saves write the log as fast as ever
  };
  for (const Case &c : {Case{1, 250, 32 * kMB, false}, Case{4, 70, 64 * kMB, false}, Case{1, 250, 32 * kMB, true},
                        Case{4, 70, 64 * kMB, true}}) {
    SCOPED_TRACE(testing::Message() << c.desks << " desks" << (c.slowDisk ? ", a slow disk" : ""));
    TestDb t;
    ChiudiConnessione();
    const QByteArray log = QFile::encodeName(t.path() + QLatin1String("-wal"));
    std::atomic<bool> saving{true};
    std::atomic<qint64> largest{0};
    std::thread watch([&] {
      while (saving) {
        largest = std::max<qint64>(largest, sizeOf(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    std::vector<pid_t> desks;
    for (int d = 0; d < c.desks; ++d) desks.push_back(savingDesk(t.path(), d, c.transactionsEach, -1, c.slowDisk));
    const std::vector<int> ended = ends(desks);
    saving = false;
    watch.join();
    EXPECT_EQ(ended, std::vector<int>(c.desks, 0)) << "a desk was refused a save";
    EXPECT_LE(largest, c.ceiling) << "the log reached " << largest / kMB << " MB";
    EXPECT_FALSE(QFile::exists(QFile::decodeName(log))) << "the last desk to close left the log";
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE '% 299 x%'").toInt(),
              c.desks * c.transactionsEach);
    EXPECT_EQ(t.scalar("PRAGMA integrity_check").toString(), "ok");
  }
}

// Reads held open while two desks save far past the log's ceiling: a list a desk has half read, and a
// read left open as the sqlite3 shell leaves one (BEGIN; SELECT …). No save waits for them: every one
// is told saved while they still hold. Once they have ended, the next saves bring the log back under
// its ceiling.
TEST(LogCeiling, ReadsHeldOpenHoldBackNoSave) {
  TestDb t;
  ChiudiConnessione();
  const QByteArray log = QFile::encodeName(t.path() + QLatin1String("-wal"));
  constexpr int kEach = 120;  // some 30 MB of log each, twice the ceiling and more
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  Desks desks{{savingDesk(t.path(), 1, kEach, start[0]), savingDesk(t.path(), 2, kEach, start[0])}};
  ::close(start[0]);
  const auto closeStart = qScopeGuard([&] { ::close(start[1]); });  // a desk not started then ends
  Connection lister(t.path());
  lister.execScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                                   "INSERT INTO CATEGORIE (DESCRIZIONE) SELECT 'elenco ' || i FROM n"));
  auto list = lister.openCursor(QStringLiteral("SELECT DESCRIZIONE FROM CATEGORIE ORDER BY CATEGORIE_ID"));
  ASSERT_EQ(list->fetch(100), 100);
  sqlite3 *shell = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(t.path()).constData(), &shell, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(shell, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  const int seen = countOn(shell, "SELECT count(*) FROM CATEGORIE");
  ASSERT_EQ(seen, 1000);

  ASSERT_EQ(::write(start[1], "go", 2), 2);
  const std::vector<int> ended = ends(desks.pids);
  EXPECT_EQ(ended, std::vector<int>(2, 0)) << "a save was refused";
  // The reads held all along.
  EXPECT_EQ(countOn(shell, "SELECT count(*) FROM CATEGORIE"), seen);
  EXPECT_FALSE(list->atEnd());
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE '% x%'").toInt(), 2 * kEach * 300);

  sqlite3_exec(shell, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(shell);
  list->finish();
  EXPECT_EQ(list->fetched(), 1000);
  list.reset();
  constexpr qint64 kCeiling = 16 * kMB;  // 4,000 frames, and what a log started over keeps
  int saves = 0;
  for (; saves < 3 && sizeOf(log) > kCeiling; ++saves) {
    ASSERT_FALSE(lister.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('dopo %1')").arg(saves)));
    lister.waitForLogMoves();
  }
  EXPECT_LE(sizeOf(log), kCeiling) << "the log was still " << sizeOf(log) / kMB << " MB after " << saves << " saves";
  EXPECT_EQ(t.scalar("PRAGMA integrity_check").toString(), "ok");
}

// A desk saving without pause takes the writers' lock again the moment it has let it go; a desk
// saving now and then beside it gets it in turn all the same: it asks for its turn after a moment,
// and gets it at the other desk's next save. While it waits the other desk saves a few times, not
// hundreds. Its wait shows, for as long as it lasts.
TEST(LogCeiling, ASaveWaitsItsTurnBesideADeskSavingWithoutPause) {
  TestDb t;
  ChiudiConnessione();
  Shared shared;
  ASSERT_TRUE(shared.ok());
  std::atomic<int> &saved = shared.saved();  // by the busy desk
  std::atomic<int> &stop = shared.stop();
  const pid_t busy = ::fork();
  const auto stopBusy = qScopeGuard([&] { stop = 1; });
  Desks desks{{busy}};
  if (busy == 0) {
    try {
      Connection db(t.path());
      const auto insert = db.prepare("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES (?)");
      while (!stop) {
        db.begin();
        for (int r = 0; r < 300; ++r)
          if (insert->exec({QStringLiteral("senza sosta %1").arg(r)})) _exit(1);
        // A save of some length, as a draft of hundreds of reports is: the count below is then of
        // saves, whatever the machine's speed.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        db.commit();
        ++saved;
      }
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  std::vector<bool> shown;
  DAL::setOnWaiting([&](bool waiting) { shown.push_back(waiting); });
  int mostOvertaken = 0;
  {
    Connection desk(t.path());
    ASSERT_TRUE(eventually([&] { return saved >= 3; })) << "the desk saving without pause did not start";
    for (int n = 0; n < 30; ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const int before = saved;
      desk.begin();
      mostOvertaken = std::max(mostOvertaken, saved - before);
      ASSERT_FALSE(desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('a turno %1')").arg(n)));
      desk.commit();
    }
  }
  DAL::setOnWaiting(nullptr);
  stop = 1;
  EXPECT_EQ(ends(desks.pids), std::vector<int>{0});
  EXPECT_LE(mostOvertaken, 10) << "the desk saving without pause saved that many times while the other waited";
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE 'a turno %'").toInt(), 30);
  // Told as many times it stops waiting as it starts.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), true), std::count(shown.begin(), shown.end(), false));
}

// A save that waits for another desk's shows the user that it waits, for as long as it waits; one that
// waits for nobody shows nothing.
TEST(LogCeiling, ASaveWaitingForAnotherDeskShowsThatItWaits) {
  TestDb t;
  ChiudiConnessione();
  Connection desk(t.path());
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(t.path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  const auto close = qScopeGuard([&] { sqlite3_close(other); });
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<bool> shown;
  std::atomic<bool> waiting{false};
  DAL::setOnWaiting([&](bool w) {
    shown.push_back(w);
    if (w) waiting = true;
  });
  const auto noHook = qScopeGuard([] { DAL::setOnWaiting(nullptr); });
  // The other desk saves once the desk is seen waiting, or a minute later.
  std::thread release([&] {
    eventually([&] { return waiting.load(); });
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  std::optional<DbError> failed;
  try {
    desk.begin();
    failed = desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('atteso')"));
    desk.commit();
  } catch (const DbError &e) {
    failed = e;
  }
  release.join();
  EXPECT_FALSE(failed) << failed->description.toStdString();
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
  EXPECT_FALSE(desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('subito')")));
  EXPECT_EQ(shown.size(), 2u) << "a save that waited for nobody showed a wait";
}

// The copy the manual tells how to make with desks open, as the manual writes it, beside a desk saving
// without pause: it ends (a copy that started over at every save never would) and holds every save
// told before it began; the desk saves on meanwhile.
TEST(FileCopy, TheManualsCopyBesideADeskSavingEndsAndHoldsEverySaveBeforeIt) {
  QFile manual(QStringLiteral(CALVASTO_MANUAL_DIR "/17-operatori.md"));
  ASSERT_TRUE(manual.open(QIODevice::ReadOnly | QIODevice::Text));
  const QString text = QString::fromUtf8(manual.readAll());
  // The command of the block under "Fare una copia con le postazioni aperte", its lines joined.
  const qsizetype section = text.indexOf(QLatin1String("**Fare una copia con le postazioni aperte.**"));
  const qsizetype block = text.indexOf(QLatin1String("```sh\n"), section);
  ASSERT_TRUE(section >= 0 && block >= 0);
  const QString lines = text.mid(block + 6, text.indexOf(QLatin1String("```"), block + 6) - block - 6);
  const QString command =
      lines.mid(lines.indexOf(QLatin1String("sqlite3 "))).replace(QLatin1String("\\\n"), QString()).trimmed();
  QStringList args = QProcess::splitCommand(command);
  ASSERT_GE(args.size(), 2) << command.toStdString();
  const QString shell = QStandardPaths::findExecutable(args.takeFirst());
  if (shell.isEmpty()) GTEST_SKIP() << "no sqlite3 shell on this machine";

  TestDb t;
  ChiudiConnessione();
  Shared shared;
  ASSERT_TRUE(shared.ok());
  std::atomic<int> &saved = shared.saved();
  std::atomic<int> &stop = shared.stop();
  const auto stopDesk = qScopeGuard([&] { stop = 1; });
  {
    Connection office(t.path());  // some MB of time reports, many steps of the engine's copy
    office.execScript(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
        "INSERT INTO RAPPORTINI (DATA_CREAZIONE, EMPLOYEE_ID, CLIENTI_ID, NOTE_ESTESE) "
        "SELECT '2026-12-16', 1, 1, printf('%04d', i) || substr(hex(zeroblob(500)), 1, 900) FROM n"));
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    try {
      Connection db(t.path());
      for (int n = 1; !stop; ++n) {
        if (db.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('salvataggio %1')").arg(n))) _exit(1);
        saved = n;
      }
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  Desks desks{{pid}};
  ASSERT_TRUE(eventually([&] { return saved >= 20; })) << "the desk did not save";
  const int before = saved;
  QProcess copy;
  copy.setWorkingDirectory(t.dir());
  copy.start(shell, args);
  const bool ended = copy.waitForFinished(120000);
  const int during = saved - before;
  stop = 1;
  EXPECT_EQ(ends(desks.pids), std::vector<int>{0});
  ASSERT_TRUE(ended) << "the copy had not ended after two minutes, while the desk saved " << during << " times";
  EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
  EXPECT_EQ(copy.readAllStandardOutput().trimmed(), "20000");
  EXPECT_GT(during, 0) << "the desk made no save while the copy was made";
  Connection copied(t.dir() + QStringLiteral("/copia.mdb"));
  EXPECT_EQ(copied.queryNative(QStringLiteral("PRAGMA integrity_check")).Fields(0).toString(), "ok");
  EXPECT_GE(copied.queryNative(QStringLiteral("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE 'salvataggio %'"))
                .Fields(0)
                .toInt(),
            before);
}

// A tool on the data layer that ends with the office open (no ChiudiConnessione) ends cleanly: what
// it printed is written out, its save is in the office, and as the last desk it leaves no log.
TEST(Dal, AToolThatEndsWithTheOfficeOpenClosesItAsAnyClosingDoes) {
  TestDb t;
  ChiudiConnessione();
  QProcess probe;
  const QStringList office = TestDb::engine() == Engine::Postgres ? QStringList{"--server", t.conninfo()}
                                                                  : QStringList{t.path()};
  // Freed memory filled at once: what is used after its end then fails every time, not by chance.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
  probe.setProcessEnvironment(env);
  probe.start(QStringLiteral(CALVASTO_ENDPROBE), office + QStringList{"fine corsa"});
  ASSERT_TRUE(probe.waitForFinished(60000)) << "the tool had not ended after a minute";
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
  EXPECT_EQ(probe.exitCode(), 0);
  EXPECT_EQ(probe.readAllStandardOutput(), "salvato\n");
  if (TestDb::engine() == Engine::SQLite) {
    EXPECT_FALSE(QFile::exists(t.path() + QLatin1String("-wal"))) << "the tool, the last desk, left the log";
  }
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE='fine corsa'").toInt(), 1);
}

namespace {

// Runs `body` in a process of its own, its result the exit status (2 for an exception).
pid_t inProcess(const std::function<int()> &body) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int status = 2;
  try {
    status = body();
  } catch (...) {
  }
  _exit(status);
}

// A draft of 300 rows of some length, in one transaction: false when it was refused.
bool saveDraft(Connection &db, const QString &label) {
  static const QString filler(900, QLatin1Char('x'));
  try {
    db.begin();
    const auto insert = db.prepare("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES (?)");
    for (int r = 0; r < 300; ++r)
      if (insert->exec({QStringLiteral("%1 %2 %3").arg(label).arg(r).arg(filler)})) {
        db.rollback();
        return false;
      }
    db.commit();
    return true;
  } catch (const DbError &) {
    if (db.inTransaction()) db.rollback();
    return false;
  }
}

sqlite3 *heldRead(const QString &path) {
  sqlite3 *shell = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &shell, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_exec(shell, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK || countOn(shell, "SELECT count(*) FROM CATEGORIE") < 0) {
    sqlite3_close(shell);
    return nullptr;
  }
  return shell;
}

}  // namespace

// A read held open while desks save lets the log grow until the disk is full: every save is then
// refused, saying so. Once the read ends the office saves again by itself, with no space freed by
// hand: the desks still open go on saving, or, when they have all closed meanwhile, the next desk
// opens the office and saves. Every save told saved is in the file.
TEST(LogCeiling, ADiskFilledWhileAReadHeldTheLogIsSavedOnAgainOnceTheReadEnds) {
  for (const bool closedFirst : {false, true}) {
    SCOPED_TRACE(closedFirst ? "the desks closed before the read ended" : "the desks saving on");
    TestDb t;
    ChiudiConnessione();
    Shared shared;
    ASSERT_TRUE(shared.ok());
    small::office = QFile::encodeName(t.path());
    const qint64 limit = small::used() + 64 * kMB;
    // Told "saved" or refused for a full disk, nothing else.
    const auto desk = [&](int d) {
      return inProcess([&, d] {
        while (!shared.waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the read held
        limitedDisk(t.path(), limit);
        Connection db(t.path());
        for (int n = 0; !shared.stop(); ++n) {
          const bool saved = d == 0 ? saveDraft(db, QStringLiteral("bozza %1").arg(n)) : [&] {
            const auto failed = db.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('riga %1')").arg(n));
            if (failed && !failed->description.startsWith(QLatin1String("Spazio su disco esaurito"))) _exit(4);
            return !failed;
          }();
          (saved ? shared.savedBy(d) : shared.refused())++;
          if (!saved || d == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
      });
    };
    // Started before the test opens the office: the engine's handles do not cross a fork.
    Desks desks{{desk(0), desk(1)}};
    sqlite3 *shell = heldRead(t.path());
    ASSERT_TRUE(shell);
    auto endRead = qScopeGuard([&] { sqlite3_close(std::exchange(shell, nullptr)); });
    shared.waiting() = 1;
    ASSERT_TRUE(eventually([&] { return shared.refused() >= 10; })) << "the disk never filled";
    if (closedFirst) {
      shared.stop() = 1;
      EXPECT_EQ(ends(desks.pids), std::vector<int>(2, 0)) << "a refusal did not say the disk is full";
      desks.pids.clear();
      shared.stop() = 0;
    }
    const int before = shared.savedBy(0) + shared.savedBy(1);
    endRead.dismiss();
    sqlite3_exec(shell, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(std::exchange(shell, nullptr));
    if (closedFirst) desks.pids.push_back(desk(1));
    EXPECT_TRUE(eventually([&] { return shared.savedBy(0) + shared.savedBy(1) >= before + 10; }))
        << "no save after the read ended: " << shared.refused() << " refused";
    shared.stop() = 1;
    const std::vector<int> ended = ends(desks.pids);
    EXPECT_EQ(ended, std::vector<int>(ended.size(), 0)) << "a refusal did not say the disk is full";
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE 'bozza % 299 %'").toInt(),
              shared.savedBy(0));
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE 'riga %'").toInt(), shared.savedBy(1));
    EXPECT_EQ(t.scalar("PRAGMA integrity_check").toString(), "ok");
  }
}

// A read held open while a desk saves lets the log's file grow far past its ceiling. Once the read
// ends the log starts over at its head and the file is given back to the length a log keeps, but
// never freed in one go inside a save: the system frees a few GB a second, and every desk's save
// would wait for it. Counted: what of the log's file the engine frees at once, inside the saves.
TEST(LogCeiling, ALongLogsFileIsGivenBackOutsideTheSaves) {
  TestDb t;
  ChiudiConnessione();
  const QString path = t.path();
  const pid_t desk = inProcess([path] {
    static qint64 freedAtOnce = 0;
    static const sqlite3_io_methods methods = [] {
      sqlite3_io_methods m = FileLayer::passThrough();
      m.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
        sqlite3_int64 before = 0;
        FileLayer::real(f)->pMethods->xFileSize(FileLayer::real(f), &before);
        if (const char *name = FileLayer::nameOf(f); name && QByteArray(name).endsWith("-wal"))
          freedAtOnce = std::max<qint64>(freedAtOnce, before - size);
        return FileLayer::real(f)->pMethods->xTruncate(FileLayer::real(f), size);
      };
      return m;
    }();
    sqlite3_vfs_register(FileLayer::make("counted-truncations", &methods), 1);
    const QByteArray log = QFile::encodeName(path + QLatin1String("-wal"));
    Connection db(path);
    sqlite3 *shell = heldRead(path);
    if (!shell) return 3;
    for (int n = 0; n < 4; ++n)  // some 120 MB of log
      db.execScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10000) "
                                   "INSERT INTO CATEGORIE (DESCRIZIONE) SELECT hex(randomblob(1200)) FROM n"));
    const qint64 grown = sizeOf(log);
    sqlite3_exec(shell, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(shell);
    constexpr qint64 kKept = 16 * kMB;  // what a log started over keeps
    for (int n = 0; n < 5 && sizeOf(log) > kKept; ++n) {
      if (db.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('dopo %1')").arg(n))) return 4;
      db.waitForLogMoves();
    }
    std::fprintf(stderr, "log %lld MB, then %lld MB; freed at once in a save: %lld MB\n", grown / kMB,
                 sizeOf(log) / kMB, freedAtOnce / kMB);
    if (grown < 100 * kMB) return 5;
    if (freedAtOnce > 0) return 6;
    return sizeOf(log) > kKept ? 7 : 0;
  });
  // 5: the read held back too little; 6: a save freed the file; 7: not given back.
  EXPECT_EQ(ends({desk}), std::vector<int>{0});
  EXPECT_EQ(t.scalar("PRAGMA integrity_check").toString(), "ok");
}

// A desk stopped (a debugger, Ctrl+Z) while it waits for the writers' lock holds up another desk's
// saves once at most: the other then saves at least half as often as it does alone. Counted in
// short spans, alone the middle one, beside the stopped desk the best one, so that a moment the
// machine is busy elsewhere is not taken for a hold-up: a hold-up at every save spoils every span.
TEST(LogCeiling, ADeskStoppedInItsWaitHoldsUpAnotherOnceAtMost) {
  TestDb t;
  ChiudiConnessione();
  Shared shared;
  ASSERT_TRUE(shared.ok());
  Desks desks{{inProcess([&] {
    Connection db(t.path());
    for (int n = 0; !shared.stop(); ++n) {
      if (db.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('una alla volta %1')").arg(n))) return 1;
      shared.saved()++;
    }
    return 0;
  })}};
  const auto savedIn = [&] {
    const int from = shared.saved();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return shared.saved() - from;
  };
  ASSERT_TRUE(eventually([&] { return shared.saved() >= 20; })) << "the desk did not save";
  std::vector<int> spans;
  for (int n = 0; n < 5; ++n) spans.push_back(savedIn());
  std::sort(spans.begin(), spans.end());
  const int alone = spans[spans.size() / 2];

  // Started before the test opens the office: the engine's handles do not cross a fork.
  const pid_t stopped = inProcess([&] {
    Connection db(t.path());
    while (!shared.waiting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    shared.waiting() = 2;
    return db.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('fermata')")) ? 1 : 0;
  });
  desks.pids.push_back(stopped);
  sqlite3 *other = nullptr;  // a save of a program of another kind, for as long as the test wants
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(t.path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(other, 10000);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  shared.waiting() = 1;
  ASSERT_TRUE(eventually([&] { return shared.waiting() == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both wait for the lock
  ::kill(stopped, SIGSTOP);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  int beside = 0;
  for (int n = 0; n < 10 && beside * 2 < alone; ++n) beside = std::max(beside, savedIn());
  ::kill(stopped, SIGCONT);
  shared.stop() = 1;
  EXPECT_EQ(ends(desks.pids), std::vector<int>(2, 0));
  EXPECT_GE(beside * 2, alone) << "alone " << alone << " saves in 300 ms, beside the stopped desk " << beside;
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE='fermata'").toInt(), 1);
}

// Desks saving drafts close at about the same moment, round after round: the last to close moves the
// log in and removes it, and the file alone holds every save told saved.
TEST(LogCeiling, DesksClosingTogetherLeaveNoLogAndTheFileHoldsEverySave) {
  TestDb t;
  ChiudiConnessione();
  const QString log = t.path() + QLatin1String("-wal");
  int left = 0, told = 0;
  for (int round = 0; round < 20; ++round) {
    Shared shared;
    ASSERT_TRUE(shared.ok());
    Desks desks;
    for (int d = 0; d < 5; ++d)
      desks.pids.push_back(inProcess([&, d] {
        Connection db(t.path());
        for (int n = 0; !shared.stop(); ++n) {
          if (!saveDraft(db, QStringLiteral("giro %1 %2 %3").arg(round).arg(d).arg(n))) return 1;
          shared.savedBy(d)++;
        }
        return 0;
      }));
    ASSERT_TRUE(eventually([&] {
      for (int d = 0; d < 5; ++d)
        if (shared.savedBy(d) < 2) return false;
      return true;
    }));
    shared.stop() = 1;
    ASSERT_EQ(ends(desks.pids), std::vector<int>(5, 0));
    desks.pids.clear();
    for (int d = 0; d < 5; ++d) told += shared.savedBy(d);
    if (QFile::exists(log)) ++left;
  }
  EXPECT_EQ(left, 0) << "the log was left in " << left << " rounds of 20";
  // The file alone, as a copy of it without the log would be.
  const QString alone = t.dir() + QStringLiteral("/solo.mdb");
  ASSERT_TRUE(QFile::copy(t.path(), alone));
  sqlite3 *copy = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(alone).constData(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(countOn(copy, "SELECT count(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE 'giro % 299 %'"), told);
  sqlite3_close(copy);
}
