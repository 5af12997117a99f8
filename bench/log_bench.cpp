// The office file's log and the saves' waits, desk by desk, on the 100,000-report office: one row per
// scenario, each desk a process of its own.
//  - 1, 2 and 4 desks saving drafts of 300 time reports back to back, with no pause;
//  - four desks saving a time report every 1 to 3 s, beside a desk saving drafts with no pause;
//  - a read held open (a list half read, the shell's open transaction) through the middle half of
//    the run, beside a desk saving a draft every 100 ms and one saving a time report every 300 ms.
// Each row: the drafts and the time reports saved; of the saves it watches (the drafts where every
// desk saves them, else the time reports) the longest, the 99th percentile and the share that took
// 1 s or more, from the start of the save to its end; the saves refused; the log's largest size,
// sampled every 5 ms.
//
//   build/bench/log_bench [--seconds 30] [--rows 1,2,3,4,5]
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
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
  try {
    if (auto e = db.exec(QStringLiteral("INSERT INTO FATTURE (NUMERO_DOCUMENTO, DATA_DOCUMENTO, TIPO, CLIENTE, EMESSA_DA) "
                                        "VALUES (%1, #2026-12-16#, 'Bozza', %2, 1)")
                             .arg(n)
                             .arg(1 + desk % 20)))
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
  } catch (...) {
    if (db.inTransaction()) db.rollback();
    throw;
  }
}

// A time report as its window saves one: a statement of its own.
void saveReport(DAL::Connection &db, int desk, int n) {
  if (auto e = db.exec(QStringLiteral("INSERT INTO RAPPORTINI (DATA_CREAZIONE, EMPLOYEE_ID, CLIENTI_ID, RAPPORTINI_VOCI_ID, "
                                      "TEMPO_IMPIEGATO, IMPORTO, IMPORTO_FATTURAZIONE, DA_FATTURARE, NOTE_ESTESE) "
                                      "VALUES (#2026-12-16#, %1, %2, 1, '1:30', 45, 60, True, 'Desk %1, %3')")
                           .arg(1 + desk % 5)
                           .arg(1 + desk % 20)
                           .arg(n)))
    throw *e;
}

enum class Kind { Drafts, Reports };

struct Desk {
  Kind kind;
  int paceMinMs = 0, paceMaxMs = 0;  // between the end of a save and the start of the next; 0: none
};

struct Scenario {
  const char *name;
  std::vector<Desk> desks;
  Kind watched;
  bool reader = false;  // a read held open through the middle half of the run
};

// What a desk writes into its file when it ends: its kind, refusals, then each save's time in ms.
void runDesk(const QString &path, int index, const Desk &desk, int seconds, const QString &out) {
  std::vector<float> times;
  int refused = 0;
  QRandomGenerator pace(quint32(index * 7919 + 17));
  try {
    DAL::Connection db(path);
    QElapsedTimer run;
    run.start();
    for (int n = 0; run.elapsed() < seconds * 1000; ++n) {
      if (desk.paceMaxMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pace.bounded(desk.paceMinMs, desk.paceMaxMs + 1)));
      QElapsedTimer one;
      one.start();
      try {
        if (desk.kind == Kind::Drafts)
          saveDraft(db, index, n);
        else
          saveReport(db, index, n);
        times.push_back(float(one.nsecsElapsed() / 1e6));
      } catch (const DAL::DbError &e) {
        ++refused;
        std::fprintf(stderr, "desk %d: %s\n", index, e.description.toUtf8().constData());
      }
    }
  } catch (const DAL::DbError &e) {
    std::fprintf(stderr, "desk %d: %s\n", index, e.description.toUtf8().constData());
    refused = -1;
  }
  QFile file(out);
  if (!file.open(QIODevice::WriteOnly)) _exit(1);
  const int head[3] = {int(desk.kind), refused, int(times.size())};
  file.write(reinterpret_cast<const char *>(head), sizeof head);
  file.write(reinterpret_cast<const char *>(times.data()), qint64(times.size() * sizeof(float)));
  file.close();
  _exit(0);
}

// A read held open as the sqlite3 shell holds one (BEGIN; SELECT …), or a desk frozen half way
// through reading a list.
void runReader(const QString &path, int seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 250));
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) _exit(1);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *list = nullptr;
  sqlite3_prepare_v2(db, "SELECT RAPPORTINI_ID, NOTE_ESTESE FROM RAPPORTINI ORDER BY RAPPORTINI_ID", -1, &list, nullptr);
  for (int r = 0; r < 200 && sqlite3_step(list) == SQLITE_ROW; ++r) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 500));
  sqlite3_finalize(list);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  _exit(0);
}

struct Row {
  int drafts = 0, reports = 0, refused = 0;
  std::vector<float> watched;
  qint64 logMax = 0;
};

Row run(const QString &master, const QString &dir, const Scenario &s, int seconds) {
  const QString path = dir + QStringLiteral("/office.mdb");
  for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
  QFile::copy(master, path);
  const QByteArray log = QFile::encodeName(path + QLatin1String("-wal"));
  std::vector<pid_t> pids;
  for (size_t d = 0; d < s.desks.size(); ++d) {
    const pid_t pid = ::fork();
    if (pid == 0) runDesk(path, int(d), s.desks[d], seconds, dir + QStringLiteral("/desk%1").arg(d));
    pids.push_back(pid);
  }
  if (s.reader) {
    const pid_t pid = ::fork();
    if (pid == 0) runReader(path, seconds);
    pids.push_back(pid);
  }
  Row row;
  for (int running = int(pids.size()); running > 0;) {
    row.logMax = std::max(row.logMax, sizeOf(log));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    running = 0;
    for (pid_t pid : pids)
      if (::waitpid(pid, nullptr, WNOHANG) == 0) ++running;
  }
  for (size_t d = 0; d < s.desks.size(); ++d) {
    QFile file(dir + QStringLiteral("/desk%1").arg(d));
    int head[3] = {0, -1, 0};
    if (!file.open(QIODevice::ReadOnly) || file.read(reinterpret_cast<char *>(head), sizeof head) != sizeof head ||
        head[1] < 0) {
      row.refused += 1000000;  // a desk that could not open the office
      continue;
    }
    std::vector<float> times(static_cast<size_t>(head[2]));
    file.read(reinterpret_cast<char *>(times.data()), qint64(times.size() * sizeof(float)));
    row.refused += head[1];
    (Kind(head[0]) == Kind::Drafts ? row.drafts : row.reports) += head[2];
    if (Kind(head[0]) == s.watched) row.watched.insert(row.watched.end(), times.begin(), times.end());
  }
  return row;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  int seconds = 30;
  QList<int> only;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toInt();
    if (args[i] == QLatin1String("--rows"))
      for (const QString &n : args[i + 1].split(QLatin1Char(','))) only << n.toInt();
  }
  const Desk flatOut{Kind::Drafts};
  const Desk ordinary{Kind::Reports, 1000, 3000};
  const std::vector<Scenario> scenarios{
      {"1 desk, drafts without pause", {flatOut}, Kind::Drafts},
      {"2 desks, drafts without pause", {flatOut, flatOut}, Kind::Drafts},
      {"4 desks, drafts without pause", {flatOut, flatOut, flatOut, flatOut}, Kind::Drafts},
      {"4 desks every 1-3 s, 1 without pause", {ordinary, ordinary, ordinary, ordinary, flatOut}, Kind::Reports},
      {"a read held open, 2 desks saving",
       {{Kind::Drafts, 100, 100}, {Kind::Reports, 300, 300}},
       Kind::Reports,
       true},
  };
  QTemporaryDir dir;
  const QString master = dir.filePath(QStringLiteral("master.mdb"));
  createTimeReportOffice(master);
  std::printf("%ds a row\n%-40s %7s %8s %9s %9s %7s %8s %9s\n", seconds, "scenario", "drafts", "reports",
              "longest", "p99", ">=1 s", "refused", "log max");
  for (size_t i = 0; i < scenarios.size(); ++i) {
    if (!only.isEmpty() && !only.contains(int(i + 1))) continue;
    const Scenario &s = scenarios[i];
    Row row = run(master, dir.path(), s, seconds);
    std::sort(row.watched.begin(), row.watched.end());
    const auto n = row.watched.size();
    const float longest = n ? row.watched.back() : 0;
    const float p99 = n ? row.watched[std::min(n - 1, size_t(n * 0.99))] : 0;
    const auto slow = std::count_if(row.watched.begin(), row.watched.end(), [](float ms) { return ms >= 1000; });
    std::printf("%-40s %7d %8d %6.0f ms %6.0f ms %6.1f%% %8d %6.1f MB\n", s.name, row.drafts, row.reports, longest, p99,
                n ? 100.0 * slow / n : 0.0, row.refused, row.logMax / 1048576.0);
    std::fflush(stdout);
  }
  return 0;
}
