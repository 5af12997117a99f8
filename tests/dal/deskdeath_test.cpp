// Desks (program instances) on one office file, one of them killed at the worst moments: the other
// desks lose nothing they were told was saved, and none is refused.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "dal/dal.h"
#include "testdb.h"

using namespace DAL;

namespace {

// A file layer that kills its process at one chosen instant of a save, as a power cut or a killed
// program would, on the log's writes only.
enum class Death {
  None,
  AfterCommitFrame,  // the save's last frame written in the log, the log's index not yet told
  AfterLogHeader,    // the log started over (its header written again), no frame of the save yet
};
Death death = Death::None;

struct LogFile {
  sqlite3_file base;
  bool commitFrame;  // the frame header just written ends a commit
  // the engine's own file follows
};
sqlite3_vfs *engineVfs = nullptr;
sqlite3_vfs dyingVfs;
sqlite3_io_methods logMethods;

sqlite3_file *inner(sqlite3_file *f) { return reinterpret_cast<sqlite3_file *>(reinterpret_cast<LogFile *>(f) + 1); }

int logWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset) {
  auto *log = reinterpret_cast<LogFile *>(f);
  const int rc = inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
  const auto *b = static_cast<const unsigned char *>(data);
  if (death == Death::AfterLogHeader && offset == 0 && amount == 32) ::raise(SIGKILL);
  if (amount == 24) {
    log->commitFrame = (b[4] | b[5] | b[6] | b[7]) != 0;
  } else {
    if (death == Death::AfterCommitFrame && log->commitFrame) ::raise(SIGKILL);
    log->commitFrame = false;
  }
  return rc;
}

int dyingOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *out) {
  if (!(flags & SQLITE_OPEN_WAL)) return engineVfs->xOpen(engineVfs, name, f, flags, out);
  auto *log = reinterpret_cast<LogFile *>(f);
  log->commitFrame = false;
  const int rc = engineVfs->xOpen(engineVfs, name, inner(f), flags, out);
  if (rc != SQLITE_OK) {
    f->pMethods = nullptr;
    return rc;
  }
  const sqlite3_io_methods *m = inner(f)->pMethods;
  logMethods = sqlite3_io_methods{
      1,
      [](sqlite3_file *x) { return inner(x)->pMethods->xClose(inner(x)); },
      [](sqlite3_file *x, void *d, int n, sqlite3_int64 o) { return inner(x)->pMethods->xRead(inner(x), d, n, o); },
      logWrite,
      [](sqlite3_file *x, sqlite3_int64 s) { return inner(x)->pMethods->xTruncate(inner(x), s); },
      [](sqlite3_file *x, int fl) { return inner(x)->pMethods->xSync(inner(x), fl); },
      [](sqlite3_file *x, sqlite3_int64 *s) { return inner(x)->pMethods->xFileSize(inner(x), s); },
      [](sqlite3_file *x, int l) { return inner(x)->pMethods->xLock(inner(x), l); },
      [](sqlite3_file *x, int l) { return inner(x)->pMethods->xUnlock(inner(x), l); },
      [](sqlite3_file *x, int *r) { return inner(x)->pMethods->xCheckReservedLock(inner(x), r); },
      [](sqlite3_file *x, int op, void *a) { return inner(x)->pMethods->xFileControl(inner(x), op, a); },
      [](sqlite3_file *x) { return inner(x)->pMethods->xSectorSize(inner(x)); },
      [](sqlite3_file *x) { return inner(x)->pMethods->xDeviceCharacteristics(inner(x)); },
  };
  (void)m;
  f->pMethods = &logMethods;
  return SQLITE_OK;
}

// In the child only: every connection it opens from now on writes its log through the dying layer.
void useDyingFiles() {
  engineVfs = sqlite3_vfs_find(nullptr);
  dyingVfs = *engineVfs;
  dyingVfs.zName = "calv_dying";
  dyingVfs.szOsFile = static_cast<int>(sizeof(LogFile)) + engineVfs->szOsFile;
  dyingVfs.xOpen = dyingOpen;
  sqlite3_vfs_register(&dyingVfs, 1);
}

// A line from `fd`; false at its end, or when none has come within `waitMs` (-1: no bound).
bool readLine(int fd, QByteArray &line, int waitMs = -1) {
  line.clear();
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (waitMs >= 0 && ::poll(&p, 1, waitMs) <= 0) return false;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    line += c;
  }
}

void writeLine(int fd, const QByteArray &line) {
  const QByteArray all = line + '\n';
  for (qsizetype done = 0; done < all.size();) {
    const ssize_t n = ::write(fd, all.constData() + done, all.size() - done);
    if (n <= 0) return;
    done += n;
  }
}

// A desk in a process of its own, told what to do line by line: "save ROW" (answers "ok" or the
// refusal), "move" (the log moved into the file, all of it), "die AFTER" (the next save kills it).
class Desk {
  static constexpr int kAnswerMs = 60000;

 public:
  explicit Desk(const QString &path) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(in[1]);
      ::close(out[0]);
      _exit(serve(path, in[0], out[1]));
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
    QByteArray line;
    opened_ = readLine(from_, line, kAnswerMs) && line == "open";
  }
  ~Desk() { close(); }
  bool opened() const { return opened_; }
  // Empty when saved; the refusal, "died", or "no answer" after a minute (then it is killed).
  QString ask(const QByteArray &command) {
    writeLine(to_, command);
    QByteArray line;
    if (!readLine(from_, line, kAnswerMs)) {
      pollfd p{from_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) return QStringLiteral("died");  // its end of the pipe closed
      ::kill(pid_, SIGKILL);
      return QStringLiteral("no answer");
    }
    return line == "ok" ? QString() : QString::fromUtf8(line);
  }
  // The status of its end: killed by a signal, or the exit code. A desk still busy a minute after
  // being told to end is killed.
  int close() {
    if (pid_ <= 0) return status_;
    ::close(to_);
    ::close(from_);
    int status = 0;
    for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; waited += 10) {
      if (waited == kAnswerMs) ::kill(pid_, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    status_ = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
    return status_;
  }

 private:
  static int serve(const QString &path, int in, int out) {
    try {
      useDyingFiles();
      Connection desk(path);
      writeLine(out, "open");
      QByteArray line;
      while (readLine(in, line)) {
        if (line.startsWith("save ")) {
          const auto err = desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('%1')")
                                         .arg(QString::fromUtf8(line.mid(5))));
          writeLine(out, err ? err->description.toUtf8() : QByteArray("ok"));
        } else if (line == "move") {
          // Certain, not hoped for: every commit moved in and no reader left on the log, so that the
          // next save starts it over. Another desk's move under way is waited for, a while.
          desk.waitForLogMoves();
          QByteArray answer = "il giornale non è stato trasferito tutto nel file";
          for (int tries = 0; tries < 1000; ++tries) {
            if (desk.queryNative(QStringLiteral("PRAGMA wal_checkpoint(RESTART)")).Fields(0).toInt() == 0) {
              answer = "ok";
              break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          writeLine(out, answer);
        } else if (line.startsWith("die ")) {
          death = line == "die commit" ? Death::AfterCommitFrame : Death::AfterLogHeader;
          writeLine(out, "ok");
        }
      }
      return 0;
    } catch (const DbError &e) {
      writeLine(out, "error " + e.description.toUtf8());
      return 1;
    }
  }
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  bool opened_ = false;
  int status_ = 0;
};

QStringList rowsOf(const QString &path) {
  Connection c(path);
  QStringList rows;
  for (Recordset rs = c.query("SELECT DESCRIZIONE FROM CATEGORIE ORDER BY DESCRIZIONE"); !rs.Eof(); rs.MoveNext())
    rows << rs.Fields(0).toString();
  return rows;
}

QString integrity(const QString &path) {
  Connection c(path);
  return c.query("PRAGMA integrity_check").Fields(0).toString();
}

}  // namespace

// A desk killed between writing its save's last frame in the log and counting it in the log's index
// leaves a commit the engine does not count. Neither a desk opened next to the open ones nor the
// open ones take the log for another file's: every save they were told was saved stays.
TEST(DeskDeath, ADeskKilledBeforeItsSaveIsCountedCostsTheOpenDesksNothing) {
  TestDb t;
  ChiudiConnessione();
  Desk open(t.path());
  ASSERT_TRUE(open.opened());
  for (const char *row : {"a", "b", "c"}) ASSERT_EQ(open.ask(QByteArray("save ") + row), QString()) << row;
  {
    Desk dying(t.path());
    ASSERT_TRUE(dying.opened());
    ASSERT_EQ(dying.ask("die commit"), QString());
    EXPECT_EQ(dying.ask("save mai salvato"), "died");
    EXPECT_EQ(dying.close(), -SIGKILL);
  }
  {
    Connection next(t.path());
    EXPECT_FALSE(next.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('n')"));
  }
  EXPECT_EQ(open.ask("save d"), QString());
  EXPECT_EQ(open.close(), 0);
  EXPECT_EQ(rowsOf(t.path()), (QStringList{"a", "b", "c", "d", "n"}));
  EXPECT_EQ(integrity(t.path()), "ok");
}

// A desk killed just after starting the log over (everything in it moved into the file by then)
// leaves a log with no commit, and a file holding the killed desk's saves that the open desks have
// not seen: they go on saving.
TEST(DeskDeath, ADeskKilledAsItStartsTheLogOverLeavesTheOpenDesksSaving) {
  TestDb t;
  ChiudiConnessione();
  Desk open(t.path());
  ASSERT_TRUE(open.opened());
  for (const char *row : {"a", "b"}) ASSERT_EQ(open.ask(QByteArray("save ") + row), QString());
  {
    Desk dying(t.path());
    ASSERT_TRUE(dying.opened());
    ASSERT_EQ(dying.ask("save c"), QString());
    ASSERT_EQ(dying.ask("move"), QString());
    ASSERT_EQ(dying.ask("die header"), QString());
    EXPECT_EQ(dying.ask("save mai salvato"), "died");
    EXPECT_EQ(dying.close(), -SIGKILL);
  }
  EXPECT_EQ(open.ask("save d"), QString());
  {
    Connection next(t.path());
    EXPECT_FALSE(next.exec("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('n')"));
  }
  EXPECT_EQ(open.ask("save e"), QString());
  EXPECT_EQ(open.close(), 0);
  EXPECT_EQ(rowsOf(t.path()), (QStringList{"a", "b", "c", "d", "e", "n"}));
  EXPECT_EQ(integrity(t.path()), "ok");
}

// One desk saves throughout; another saves small and large transactions and is killed at random
// moments; after each kill a new desk opens and saves. Every save told "saved" is in the office,
// and no desk was refused. CALVASTO_KILLS sets the number of kills and CALVASTO_KILL_MS the longest
// life of a killed desk (longer runs outside the suite).
TEST(DeskDeath, DesksKilledAtRandomMomentsCostTheOthersNothing) {
  const int kills = qEnvironmentVariableIsSet("CALVASTO_KILLS") ? qEnvironmentVariableIntValue("CALVASTO_KILLS") : 40;
  const int longest = qEnvironmentVariableIsSet("CALVASTO_KILL_MS") ? qEnvironmentVariableIntValue("CALVASTO_KILL_MS") : 120;
  TestDb t;
  ChiudiConnessione();
  const QString path = t.path();

  // The desk that stays: saves until its pipe closes, reporting each save as it is told.
  int control[2], report[2];
  ASSERT_EQ(::pipe(control), 0);
  ASSERT_EQ(::pipe(report), 0);
  const pid_t staying = ::fork();
  ASSERT_GE(staying, 0);
  if (staying == 0) {
    ::close(control[1]);
    ::close(report[0]);
    int code = 0;
    try {
      Connection desk(path);
      for (int i = 0;; ++i) {
        pollfd p{control[0], POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) break;  // closed: the run is over
        const auto err = desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('resta %1')").arg(i));
        writeLine(report[1], err ? "refused " + err->description.toUtf8() : QByteArray::number(i));
        if (err) {
          code = 1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
    } catch (const DbError &e) {
      writeLine(report[1], "refused " + e.description.toUtf8());
      code = 2;
    }
    _exit(code);
  }
  ::close(control[0]);
  ::close(report[1]);

  std::mt19937 random(std::random_device{}());
  QStringList refusals;
  QStringList newDesks;
  for (int k = 0; k < kills; ++k) {
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
      try {
        Connection desk(path);
        const auto large = desk.prepare("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES (?)");
        for (int i = 0;; ++i) {
          if (i % 5 == 4) {
            desk.begin();
            for (int r = 0; r < 300; ++r)
              if (large->exec({QStringLiteral("ucciso %1 %2 %3").arg(k).arg(i).arg(r)})) _exit(1);
            desk.commit();
          } else if (desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('ucciso %1 %2')").arg(k).arg(i))) {
            _exit(1);
          }
        }
      } catch (...) {
        _exit(2);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(2, longest)(random)));
    ::kill(killed, SIGKILL);
    int status = 0;
    ::waitpid(killed, &status, 0);
    if (!WIFSIGNALED(status)) refusals << QStringLiteral("il processo %1 si è fermato da solo (%2)").arg(k).arg(status);
    try {
      Connection next(path);
      const QString row = QStringLiteral("nuovo %1").arg(k);
      if (const auto err = next.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('%1')").arg(row)))
        refusals << err->description;
      else
        newDesks << row;
    } catch (const DbError &e) {
      refusals << e.description;
    }
  }
  ::close(control[1]);
  QStringList told;
  QByteArray line;
  while (readLine(report[0], line)) {
    if (line.startsWith("refused"))
      refusals << QString::fromUtf8(line);
    else
      told << QStringLiteral("resta %1").arg(QString::fromUtf8(line));
  }
  ::close(report[0]);
  int status = 0;
  ::waitpid(staying, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(refusals, QStringList());
  EXPECT_GT(told.size(), 0);

  EXPECT_EQ(integrity(path), "ok");
  const QStringList rows = rowsOf(path);
  const std::set<QString> stored(rows.begin(), rows.end());
  QStringList lost;
  for (const QString &row : told + newDesks)
    if (!stored.count(row)) lost << row;
  EXPECT_EQ(lost, QStringList()) << told.size() << " saves told, " << newDesks.size() << " new desks";
}

