// Desks saving large transactions back to back, with no pause: the office file's log stays under
// its ceiling whatever their number, every save stays, and the log is gone once all have closed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QFile>
#include <QProcess>

#include "dal/dal.h"
#include "testdb.h"

using namespace DAL;

namespace {

constexpr qint64 kMB = 1024 * 1024;

// A desk in a process of its own: `transactions` saves of 300 rows each, one right after the other.
// Exits 0 when every one was saved.
pid_t savingDesk(const QString &path, int desk, int transactions) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  try {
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

}  // namespace

TEST(LogCeiling, DesksSavingWithoutPauseKeepTheLogUnderItsCeiling) {
  struct Case {
    int desks;
    int transactionsEach;  // together far more than the ceiling: some 400 KB of log each
    qint64 ceiling;
  };
  for (const Case &c : {Case{1, 250, 32 * kMB}, Case{4, 70, 64 * kMB}}) {
    SCOPED_TRACE(testing::Message() << c.desks << " desks");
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
    for (int d = 0; d < c.desks; ++d) desks.push_back(savingDesk(t.path(), d, c.transactionsEach));
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    std::vector<int> ends;
    for (pid_t desk : desks) {
      int status = 0;
      while (::waitpid(desk, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (::waitpid(desk, &status, WNOHANG) == 0) {  // still saving after three minutes
        ::kill(desk, SIGKILL);
        ::waitpid(desk, &status, 0);
        ADD_FAILURE() << "a desk had not finished its saves after three minutes";
      }
      ends.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    saving = false;
    watch.join();
    EXPECT_EQ(ends, std::vector<int>(c.desks, 0)) << "a desk was refused a save";
    EXPECT_LE(largest, c.ceiling) << "the log reached " << largest / kMB << " MB";
    EXPECT_FALSE(QFile::exists(QFile::decodeName(log))) << "the last desk to close left the log";
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE LIKE '% 299 x%'").toInt(),
              c.desks * c.transactionsEach);
    EXPECT_EQ(t.scalar("PRAGMA integrity_check").toString(), "ok");
  }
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
  if (TestDb::engine() == Engine::SQLite)
    EXPECT_FALSE(QFile::exists(t.path() + QLatin1String("-wal"))) << "the tool, the last desk, left the log";
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM CATEGORIE WHERE DESCRIZIONE='fine corsa'").toInt(), 1);
}
