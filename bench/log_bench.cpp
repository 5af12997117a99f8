// The office file's log and the saves' waits, desk by desk, on the 100,000-report office: one row per
// scenario, each desk a process of its own.
//  1-3. 1, 2 and 4 desks saving drafts of 300 time reports back to back, with no pause;
//  4. ten desks saving a time report every 0.5 to 1.5 s, beside a desk saving drafts with no pause,
//     until the ten have made 300 saves (at least --seconds);
//  5. a read held open (a list half read, the shell's open transaction) through the middle half of
//     the run, beside a desk saving a draft every 100 ms and one saving a time report every 300 ms;
//  6-7. a desk saving one time report after another, alone and beside a desk stopped (SIGSTOP) while
//     it waited for the writers' lock, which the bench held for it; the stopped desk goes on at the end;
//  8. the shell's read (BEGIN and one step of a SELECT) held --hold s and released, beside a desk
//     saving drafts back to back and one saving a time report every 300 ms; beside them a desk opened
//     before the read and idle since saves one time report as the read ends, and a desk opens 1 s
//     before the read ends and another as it ends;
//  9. five desks saving drafts close together (each ends its draft, then all destroy their
//     connection at once), 10 rounds of 3 s: after each round, whether the log is still beside the
//     file, and how many saves told "saved" a copy of the file alone lacks.
// Each row: the drafts and the time reports saved; of the saves it watches (the drafts where every
// desk saves them, else the time reports) the longest, the mean, the 99th percentile and the share
// that took 1 s or more, from the start of the save to its end; the saves refused; the log's largest
// size, sampled every 5 ms; the processor the row's desks used (user and system, from the kernel's
// account of each ended desk), in all and per save.
//
//   build/bench/log_bench [--seconds 30] [--hold 60] [--rows 1,2,3,4,5,6,7,8,9]
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <csignal>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

#include "benchdata.h"
#include "dal/connection.h"

namespace {

using std::chrono::milliseconds;

qint64 sizeOf(const QByteArray &file) {
  struct stat st {};
  return ::stat(file.constData(), &st) == 0 ? st.st_size : 0;
}

qint64 nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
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

// Drafts and Reports save until the row ends; the others act once: Waiter saves a time report when
// the bench holds the writers' lock, Idle saves one as the long read ends (it saved one at its
// opening), Opening opens the office at its moment.
enum class Kind { Drafts, Reports, Waiter, Idle, Opening };
enum class Moment { Start, BeforeRelease, AtRelease };

struct Desk {
  Kind kind;
  int paceMinMs = 0, paceMaxMs = 0;  // between the end of a save and the start of the next; 0: none
  Moment at = Moment::Start;
};

enum class Beside { Nothing, ReadMiddleHalf, StoppedWaiter, LongRead, Closing };

struct Scenario {
  QString name;
  std::vector<Desk> desks;
  Kind watched;
  Beside beside = Beside::Nothing;
  int minWatched = 0;  // the row goes on until its desks have made that many watched saves
};

constexpr int kLongReadLeadMs = 2000, kLongReadAfterMs = 15000, kAroundReleaseMs = 10000;
constexpr int kClosingRounds = 10, kClosingRoundMs = 3000;

// What the bench and its desks share, in memory mapped before the forks.
struct Shared {
  std::atomic<int> ready;      // desks that have opened the office
  std::atomic<int> go;         // the row has started, at epochNs
  std::atomic<int> stop;       // the row is over: each desk ends its save and closes
  std::atomic<int> waiterGo;   // the bench holds the writers' lock: the waiter saves
  std::atomic<int> watched;    // watched saves so far
  std::atomic<int> closeTogether;  // desks that close only once all of them have ended their saves
  std::atomic<int> closing;
  std::atomic<qint64> epochNs;
  std::atomic<qint64> releaseNs;      // the long read ended
  std::atomic<qint64> plannedReleaseMs;
};

Shared *sharedMemory() {
  static Shared *shared = static_cast<Shared *>(
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  new (shared) Shared{};
  return shared;
}

template <typename Pred>
void waitUntil(Pred done) {
  while (!done()) std::this_thread::sleep_for(milliseconds(1));
}

void sleepUntilMs(const Shared &sh, qint64 ms) {
  const qint64 left = sh.epochNs + ms * 1000000 - nowNs();
  if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
}

float msSince(qint64 ns) { return float((nowNs() - ns) / 1e6); }

// One save: its start from the row's start and its length, in ms.
struct Save {
  float atMs, ms;
};

// The saves of a desk that saves until the row ends.
void saveUntilStopped(DAL::Connection &db, int index, const Desk &desk, bool watched, Shared &sh,
                      std::vector<Save> &saves, int &refused) {
  QRandomGenerator pace(quint32(index * 7919 + 17));
  for (int n = 0; !sh.stop; ++n) {
    if (desk.paceMaxMs > 0) std::this_thread::sleep_for(milliseconds(pace.bounded(desk.paceMinMs, desk.paceMaxMs + 1)));
    if (sh.stop) break;
    const qint64 start = nowNs();
    try {
      if (desk.kind == Kind::Drafts)
        saveDraft(db, index, n);
      else
        saveReport(db, index, n);
      saves.push_back({float((start - sh.epochNs) / 1e6), msSince(start)});
      if (watched) ++sh.watched;
    } catch (const DAL::DbError &e) {
      ++refused;
      std::fprintf(stderr, "desk %d: %s\n", index, e.description.toUtf8().constData());
    }
  }
}

// A desk that acts once: the time of that one act.
void actOnce(DAL::Connection &db, int index, const Desk &desk, Shared &sh, std::vector<Save> &saves) {
  if (desk.kind == Kind::Waiter)
    waitUntil([&] { return sh.waiterGo.load(); });
  else
    waitUntil([&] { return sh.releaseNs.load() != 0; });
  const qint64 start = nowNs();
  saveReport(db, index, 0);
  saves.push_back({float((start - sh.epochNs) / 1e6), msSince(start)});
}

// The opening of a desk at its moment, timed from the call to the connection's constructor.
void openAtItsMoment(const QString &path, const Desk &desk, Shared &sh, std::vector<Save> &saves) {
  waitUntil([&] { return sh.go.load(); });
  if (desk.at == Moment::BeforeRelease)
    sleepUntilMs(sh, sh.plannedReleaseMs - 1000);
  else
    waitUntil([&] { return sh.releaseNs.load() != 0; });
  const qint64 start = nowNs();
  DAL::Connection db(path);
  saves.push_back({float((start - sh.epochNs) / 1e6), msSince(start)});
}

// What a desk writes into its file when it ends: its kind, refusals, then each save.
void runDesk(const QString &path, int index, const Desk &desk, bool watched, Shared &sh, const QString &out) {
  std::vector<Save> saves;
  int refused = 0;
  bool ready = false;
  try {
    if (desk.kind == Kind::Opening) {
      openAtItsMoment(path, desk, sh, saves);
    } else {
      DAL::Connection db(path);
      if (desk.kind == Kind::Idle) saveReport(db, index, 1000000);
      ready = true;
      ++sh.ready;
      if (desk.kind == Kind::Waiter || desk.kind == Kind::Idle) {
        actOnce(db, index, desk, sh, saves);
      } else {
        waitUntil([&] { return sh.go.load(); });
        saveUntilStopped(db, index, desk, watched, sh, saves, refused);
        ++sh.closing;
        waitUntil([&] { return sh.closing >= sh.closeTogether; });
      }
    }
  } catch (const DAL::DbError &e) {
    std::fprintf(stderr, "desk %d: %s\n", index, e.description.toUtf8().constData());
    refused = -1;
    if (!ready && desk.kind != Kind::Opening) ++sh.ready;  // the bench must not wait for it
  }
  QFile file(out);
  if (!file.open(QIODevice::WriteOnly)) _exit(1);
  const int head[3] = {int(desk.kind), refused, int(saves.size())};
  file.write(reinterpret_cast<const char *>(head), sizeof head);
  file.write(reinterpret_cast<const char *>(saves.data()), qint64(saves.size() * sizeof(Save)));
  file.close();
  _exit(0);
}

// A read held open as the sqlite3 shell holds one (BEGIN; SELECT …), or a desk frozen half way
// through reading a list.
void runReader(const QString &path, int leadMs, int holdMs, Shared &sh) {
  waitUntil([&] { return sh.go.load(); });
  sleepUntilMs(sh, leadMs);
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) _exit(1);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *list = nullptr;
  sqlite3_prepare_v2(db, "SELECT RAPPORTINI_ID, NOTE_ESTESE FROM RAPPORTINI ORDER BY RAPPORTINI_ID", -1, &list, nullptr);
  for (int r = 0; r < 200 && sqlite3_step(list) == SQLITE_ROW; ++r) {
  }
  sleepUntilMs(sh, leadMs + holdMs);
  sqlite3_finalize(list);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sh.releaseNs = nowNs();
  sqlite3_close(db);
  _exit(0);
}

// The bench takes the writers' lock as the shell's BEGIN IMMEDIATE does, lets the waiter start its
// save, stops it inside its wait and lets the lock go.
void stopInItsWait(const QString &path, pid_t waiter, Shared &sh) {
  sqlite3 *db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sh.waiterGo = 1;
  std::this_thread::sleep_for(milliseconds(300));
  ::kill(waiter, SIGSTOP);
  int status = 0;
  ::waitpid(waiter, &status, WUNTRACED);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

struct Row {
  int drafts = 0, reports = 0, refused = 0;
  std::vector<float> watched;
  qint64 logMax = 0;
  double cpuSeconds = 0;
  QStringList detail;
};

struct Desks {
  std::vector<pid_t> pids;
  std::vector<bool> isDesk;  // the reader is not one of the desks
};

double cpuOf(const rusage &ru) {
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Waits for every process, sampling the log; `tick` may end the row. The desks' processor is added.
template <typename Tick>
void reap(Desks &procs, const QByteArray &log, Row &row, Tick tick) {
  std::vector<bool> ended(procs.pids.size());
  for (size_t running = procs.pids.size(); running > 0;) {
    row.logMax = std::max(row.logMax, sizeOf(log));
    tick();
    std::this_thread::sleep_for(milliseconds(5));
    for (size_t i = 0; i < procs.pids.size(); ++i) {
      rusage ru{};
      if (ended[i] || ::wait4(procs.pids[i], nullptr, WNOHANG, &ru) != procs.pids[i]) continue;
      ended[i] = true;
      --running;
      if (procs.isDesk[i]) row.cpuSeconds += cpuOf(ru);
    }
  }
}

// The saves each desk wrote, by desk.
std::vector<std::vector<Save>> readDesks(const QString &dir, const Scenario &s, Row &row) {
  std::vector<std::vector<Save>> all(s.desks.size());
  for (size_t d = 0; d < s.desks.size(); ++d) {
    QFile file(dir + QStringLiteral("/desk%1").arg(d));
    int head[3] = {0, -1, 0};
    if (!file.open(QIODevice::ReadOnly) || file.read(reinterpret_cast<char *>(head), sizeof head) != sizeof head ||
        head[1] < 0) {
      row.refused += 1000000;  // a desk that could not open the office
      continue;
    }
    all[d].resize(static_cast<size_t>(head[2]));
    file.read(reinterpret_cast<char *>(all[d].data()), qint64(all[d].size() * sizeof(Save)));
    row.refused += head[1];
    const Kind kind = Kind(head[0]);
    if (kind == Kind::Drafts) row.drafts += head[2];
    if (kind == Kind::Reports) row.reports += head[2];
    if (kind == s.watched)
      for (const Save &save : all[d]) row.watched.push_back(save.ms);
  }
  return all;
}

QString fresh(const QString &master, const QString &dir) {
  const QString path = dir + QStringLiteral("/office.mdb");
  for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
  QFile::copy(master, path);
  return path;
}

Desks forkDesks(const QString &path, const QString &dir, const Scenario &s, Shared &sh) {
  Desks procs;
  for (size_t d = 0; d < s.desks.size(); ++d) {
    const pid_t pid = ::fork();
    if (pid == 0)
      runDesk(path, int(d), s.desks[d], s.desks[d].kind == s.watched, sh, dir + QStringLiteral("/desk%1").arg(d));
    procs.pids.push_back(pid);
    procs.isDesk.push_back(true);
  }
  return procs;
}

void forkReader(const QString &path, int leadMs, int holdMs, Shared &sh, Desks &procs) {
  const pid_t pid = ::fork();
  if (pid == 0) runReader(path, leadMs, holdMs, sh);
  procs.pids.push_back(pid);
  procs.isDesk.push_back(false);
}

int openedAtStart(const Scenario &s) {
  return int(std::count_if(s.desks.begin(), s.desks.end(), [](const Desk &d) { return d.kind != Kind::Opening; }));
}

void start(Shared &sh) {
  sh.epochNs = nowNs();
  sh.go = 1;
}

// The longest save of each kind in progress from the read's end to kAroundReleaseMs after it.
QString aroundRelease(const Scenario &s, const std::vector<std::vector<Save>> &saves, float releaseMs) {
  float drafts = 0, reports = 0;
  for (size_t d = 0; d < s.desks.size(); ++d)
    for (const Save &save : saves[d])
      if (save.atMs + save.ms >= releaseMs && save.atMs <= releaseMs + kAroundReleaseMs) {
        if (s.desks[d].kind == Kind::Drafts) drafts = std::max(drafts, save.ms);
        if (s.desks[d].kind == Kind::Reports) reports = std::max(reports, save.ms);
      }
  return QStringLiteral("longest save from the read's end to 10 s after: report %1 ms, draft %2 ms")
      .arg(reports, 0, 'f', 0)
      .arg(drafts, 0, 'f', 0);
}

QString onceActs(const Scenario &s, const std::vector<std::vector<Save>> &saves) {
  QStringList acts;
  for (size_t d = 0; d < s.desks.size(); ++d) {
    const QString ms = saves[d].empty() ? QStringLiteral("-") : QString::number(saves[d][0].ms, 'f', 0);
    if (s.desks[d].kind == Kind::Idle) acts << QStringLiteral("idle desk's save as the read ends %1 ms").arg(ms);
    if (s.desks[d].kind == Kind::Opening)
      acts << QStringLiteral("opening %1 %2 ms").arg(s.desks[d].at == Moment::BeforeRelease ? "1 s before the read ends"
                                                                                           : "as the read ends",
                                                     ms);
  }
  return acts.join(QStringLiteral("; "));
}

Row run(const QString &master, const QString &dir, const Scenario &s, int seconds, int holdSeconds) {
  const QString path = fresh(master, dir);
  const QByteArray log = QFile::encodeName(path + QLatin1String("-wal"));
  Shared &sh = *sharedMemory();
  const int holdMs = holdSeconds * 1000;
  sh.plannedReleaseMs = kLongReadLeadMs + holdMs;
  Desks procs = forkDesks(path, dir, s, sh);
  if (s.beside == Beside::ReadMiddleHalf) forkReader(path, seconds * 250, seconds * 500, sh, procs);
  if (s.beside == Beside::LongRead) forkReader(path, kLongReadLeadMs, holdMs, sh, procs);
  waitUntil([&] { return sh.ready >= openedAtStart(s); });
  pid_t waiter = 0;
  size_t waiterIndex = 0;
  for (size_t d = 0; d < s.desks.size(); ++d)
    if (s.desks[d].kind == Kind::Waiter) waiter = procs.pids[waiterIndex = d];
  if (waiter) stopInItsWait(path, waiter, sh);
  start(sh);
  const qint64 rowMs = s.beside == Beside::LongRead ? kLongReadLeadMs + holdMs + kLongReadAfterMs : seconds * 1000LL;
  Row row;
  reap(procs, log, row, [&] {
    if (sh.stop || (nowNs() - sh.epochNs) / 1000000 < rowMs || sh.watched < s.minWatched) return;
    sh.stop = 1;
    if (waiter) ::kill(waiter, SIGCONT);
  });
  const auto saves = readDesks(dir, s, row);
  if (waiter) row.detail << QStringLiteral("stopped desk's save after SIGCONT: %1").arg(saves[waiterIndex].empty() ? "none" : "made");
  if (s.beside == Beside::LongRead) {
    row.detail << aroundRelease(s, saves, float((sh.releaseNs - sh.epochNs) / 1e6));
    row.detail << onceActs(s, saves);
  }
  return row;
}

qint64 countDrafts(const QString &file) {
  sqlite3 *db = nullptr;
  qint64 n = -1;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt *count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM FATTURE NOT INDEXED", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      n = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
  return n;
}

// Rounds of desks closing together; after each, the log left and what the file alone lacks.
Row runClosing(const QString &master, const QString &dir, const Scenario &s) {
  Row row;
  const qint64 before = countDrafts(master);
  int left = 0;
  QStringList missing;
  for (int round = 0; round < kClosingRounds; ++round) {
    const QString path = fresh(master, dir);
    const QByteArray log = QFile::encodeName(path + QLatin1String("-wal"));
    Shared &sh = *sharedMemory();
    sh.closeTogether = int(s.desks.size());
    Desks procs = forkDesks(path, dir, s, sh);
    waitUntil([&] { return sh.ready >= openedAtStart(s); });
    start(sh);
    Row one;
    reap(procs, log, one, [&] {
      if ((nowNs() - sh.epochNs) / 1000000 >= kClosingRoundMs) sh.stop = 1;
    });
    readDesks(dir, s, one);
    left += QFile::exists(path + QStringLiteral("-wal")) ? 1 : 0;
    const QString alone = dir + QStringLiteral("/alone.mdb");
    for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(alone + QLatin1String(suffix));
    QFile::copy(path, alone);
    missing << QString::number(std::max<qint64>(0, one.drafts - (countDrafts(alone) - before)));
    row.drafts += one.drafts;
    row.refused += one.refused;
    row.watched.insert(row.watched.end(), one.watched.begin(), one.watched.end());
    row.logMax = std::max(row.logMax, one.logMax);
    row.cpuSeconds += one.cpuSeconds;
  }
  row.detail << QStringLiteral("log left after the last close in %1 of %2 rounds; saves told \"saved\" missing from "
                               "the file alone, by round: %3")
                    .arg(left)
                    .arg(kClosingRounds)
                    .arg(missing.join(QLatin1Char(',')));
  return row;
}

void print(const Scenario &s, Row &row) {
  std::sort(row.watched.begin(), row.watched.end());
  const auto n = row.watched.size();
  const float longest = n ? row.watched.back() : 0;
  const double mean = n ? std::accumulate(row.watched.begin(), row.watched.end(), 0.0) / double(n) : 0;
  const float p99 = n ? row.watched[std::min(n - 1, size_t(n * 0.99))] : 0;
  const auto slow = std::count_if(row.watched.begin(), row.watched.end(), [](float ms) { return ms >= 1000; });
  const int saves = row.drafts + row.reports;
  std::printf("%-52s %7d %8d %6.0f ms %6.1f ms %6.0f ms %6.1f%% %8d %7.1f MB %6.1f s %6.2f ms\n",
              s.name.toUtf8().constData(), row.drafts, row.reports, longest, mean, p99, n ? 100.0 * slow / n : 0.0,
              row.refused, row.logMax / 1048576.0, row.cpuSeconds, saves ? 1000 * row.cpuSeconds / saves : 0.0);
  for (const QString &line : row.detail) std::printf("    %s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  int seconds = 30, hold = 60;
  QList<int> only;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toInt();
    if (args[i] == QLatin1String("--hold")) hold = args[i + 1].toInt();
    if (args[i] == QLatin1String("--rows"))
      for (const QString &n : args[i + 1].split(QLatin1Char(','))) only << n.toInt();
  }
  const Desk flatOut{Kind::Drafts};
  const Desk ordinary{Kind::Reports, 500, 1500};
  const Desk oneAfterAnother{Kind::Reports};
  const std::vector<Scenario> scenarios{
      {QStringLiteral("1 desk, drafts without pause"), {flatOut}, Kind::Drafts},
      {QStringLiteral("2 desks, drafts without pause"), {flatOut, flatOut}, Kind::Drafts},
      {QStringLiteral("4 desks, drafts without pause"), {flatOut, flatOut, flatOut, flatOut}, Kind::Drafts},
      {QStringLiteral("10 desks every 0.5-1.5 s, 1 without pause"),
       {ordinary, ordinary, ordinary, ordinary, ordinary, ordinary, ordinary, ordinary, ordinary, ordinary, flatOut},
       Kind::Reports,
       Beside::Nothing,
       300},
      {QStringLiteral("a read held open, 2 desks saving"),
       {{Kind::Drafts, 100, 100}, {Kind::Reports, 300, 300}},
       Kind::Reports,
       Beside::ReadMiddleHalf},
      {QStringLiteral("1 desk, reports without pause"), {oneAfterAnother}, Kind::Reports},
      {QStringLiteral("the same, a desk stopped in its wait"),
       {{Kind::Waiter}, oneAfterAnother},
       Kind::Reports,
       Beside::StoppedWaiter},
      {QStringLiteral("a read held %1 s and released, 2 desks saving").arg(hold),
       {flatOut, {Kind::Reports, 300, 300}, {Kind::Idle}, {Kind::Opening, 0, 0, Moment::BeforeRelease},
        {Kind::Opening, 0, 0, Moment::AtRelease}},
       Kind::Reports,
       Beside::LongRead},
      {QStringLiteral("5 desks, drafts, closing together (%1 rounds)").arg(kClosingRounds),
       {flatOut, flatOut, flatOut, flatOut, flatOut},
       Kind::Drafts,
       Beside::Closing},
  };
  QTemporaryDir dir;
  const QString master = dir.filePath(QStringLiteral("master.mdb"));
  createTimeReportOffice(master);
  std::printf("%ds a row, the long read %ds\n%-52s %7s %8s %9s %9s %9s %7s %8s %10s %8s %9s\n", seconds, hold,
              "scenario", "drafts", "reports", "longest", "mean", "p99", ">=1 s", "refused", "log max", "cpu",
              "cpu/save");
  for (size_t i = 0; i < scenarios.size(); ++i) {
    if (!only.isEmpty() && !only.contains(int(i + 1))) continue;
    const Scenario &s = scenarios[i];
    Row row = s.beside == Beside::Closing ? runClosing(master, dir.path(), s) : run(master, dir.path(), s, seconds, hold);
    print(s, row);
  }
  return 0;
}
