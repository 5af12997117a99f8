// The office file's log while desks save drafts of 300 time reports back to back, with no pause:
// for 1, 2 and 4 desks (processes) on the 100,000-report office, the log's largest size (sampled
// every 0.5 s, as an operator would see it, and every 5 ms), the drafts saved, the longest save,
// and what a desk opening half way through waits to read one row.
//
//   build/bench/log_bench [--seconds 20] [--desks 1,2,4]
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "benchdata.h"
#include "dal/connection.h"

namespace {

qint64 sizeOf(const QByteArray &file) {
  struct stat st {};
  return ::stat(file.constData(), &st) == 0 ? st.st_size : 0;
}

// A draft as billing writes one: the document, its totals, its 300 reports linked and marked.
void saveDraft(DAL::Connection &db, int desk, int n) {
  db.begin();
  if (auto e = db.exec(QStringLiteral("INSERT INTO FATTURE (NUMERO_DOCUMENTO, DATA_DOCUMENTO, TIPO, CLIENTE, EMESSA_DA) "
                                      "VALUES (%1, #2026-12-16#, 'Bozza', %2, 1)")
                           .arg(n)
                           .arg(1 + desk)))
    throw *e;
  const qint64 draft = db.lastInsertId();
  if (auto e = db.exec(QStringLiteral("INSERT INTO FATTURE_TOTALI (FATTURA, TOTALE_DOCUMENTO, TOTALE_IMPONIBILE, "
                                      "TOTALE_IVA, RITENUTA_ACCONTO, CASSA_PREVIDENZA) VALUES (%1, 1220, 1000, 220, 200, 40)")
                           .arg(draft)))
    throw *e;
  const auto link = db.prepare(QStringLiteral("INSERT INTO FATTURE_RAPPORTINI_RT (FATTURA, RAPPORTINO) VALUES (?, ?)"));
  const auto mark = db.prepare(QStringLiteral("UPDATE RAPPORTINI SET IMPORTO_FATTURAZIONE=? WHERE RAPPORTINI_ID=?"));
  const int first = 1 + ((desk * 7919 + n * 300) % 99700);
  for (int r = first; r < first + 300; ++r) {
    if (auto e = link->exec({draft, r})) throw *e;
    if (auto e = mark->exec({r * 0.5 + n, r})) throw *e;
  }
  db.commit();
}

struct DeskResult {
  int drafts = 0;
  double longestMs = 0;
};

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  int seconds = 20;
  QList<int> deskCounts{1, 2, 4};
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toInt();
    if (args[i] == QLatin1String("--desks")) {
      deskCounts.clear();
      for (const QString &n : args[i + 1].split(QLatin1Char(','))) deskCounts << n.toInt();
    }
  }
  QTemporaryDir dir;
  const QString master = dir.filePath(QStringLiteral("master.mdb"));
  createTimeReportOffice(master);
  std::printf("%-6s %10s %14s %14s %14s %14s\n", "desks", "drafts", "log max 0.5s", "log max 5ms", "longest save",
              "read midway");
  for (int desks : deskCounts) {
    const QString path = dir.filePath(QStringLiteral("office%1.mdb").arg(desks));
    QFile::remove(path);
    QFile::copy(master, path);
    const QByteArray log = QFile::encodeName(path + QLatin1String("-wal"));
    std::vector<pid_t> pids;
    std::vector<int> pipes;
    for (int d = 0; d < desks; ++d) {
      int fds[2];
      if (::pipe(fds) != 0) return 1;
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(fds[0]);
        DeskResult result;
        try {
          DAL::Connection db(path);
          QElapsedTimer run, one;
          run.start();
          for (int n = 0; run.elapsed() < seconds * 1000; ++n) {
            one.start();
            saveDraft(db, d, n);
            result.longestMs = std::max(result.longestMs, one.nsecsElapsed() / 1e6);
            ++result.drafts;
          }
        } catch (const DAL::DbError &e) {
          std::fprintf(stderr, "desk %d: %s\n", d, e.description.toUtf8().constData());
          result.drafts = -1;
        }
        if (::write(fds[1], &result, sizeof result) != sizeof result) _exit(1);
        _exit(0);
      }
      ::close(fds[1]);
      pids.push_back(pid);
      pipes.push_back(fds[0]);
    }
    qint64 largestSampled = 0, largest = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 nextSample = 500;
    int running = desks;
    double readMs = -1;
    while (running > 0) {
      if (readMs < 0 && clock.elapsed() >= seconds * 500) {
        QElapsedTimer read;
        read.start();
        DAL::Connection db(path);
        (void)db.query(QStringLiteral("SELECT RAGIONE_SOCIALE FROM CLIENTI WHERE CLIENTI_ID=1"));
        readMs = read.nsecsElapsed() / 1e6;
      }
      const qint64 size = sizeOf(log);
      largest = std::max(largest, size);
      if (clock.elapsed() >= nextSample) {
        largestSampled = std::max(largestSampled, size);
        nextSample += 500;
      }
      running = 0;
      for (pid_t pid : pids)
        if (::waitpid(pid, nullptr, WNOHANG) == 0) ++running;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    DeskResult total;
    for (int fd : pipes) {
      DeskResult r;
      if (::read(fd, &r, sizeof r) != sizeof r || r.drafts < 0) total.drafts = -1000000;
      total.drafts += r.drafts;
      total.longestMs = std::max(total.longestMs, r.longestMs);
      ::close(fd);
    }
    std::printf("%-6d %10d %11.1f MB %11.1f MB %11.0f ms %11.1f ms\n", desks, total.drafts, largestSampled / 1048576.0,
                largest / 1048576.0, total.longestMs, readMs);
    std::fflush(stdout);
  }
  return 0;
}
