// Opening a 100,000-row time-report result through the data layer against the raw engine; saves
// of one statement each on the office file, by one desk and by four desks (processes) at once; the
// longest a single save keeps a desk waiting, the session's first save included; with
// CALVASTO_BENCH_SERVER (a conninfo whose login may create databases) also what saves cost on a
// PostgreSQL server: single-statement saves and transactions of one desk.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "benchdata.h"
#include "dbinit.h"
#include "dal/connection.h"

namespace {

const char *kQuery =
    "SELECT RAPPORTINI_ID,DATA_CREAZIONE,EMPLOYEE_ID,CLIENTI_ID,RAPPORTINI_VOCI_ID,TEMPO_IMPIEGATO,"
    "QUANTITA,IMPORTO,IMPORTO_FATTURAZIONE,DA_FATTURARE,NOTE_ESTESE FROM RAPPORTINI";

struct Fixture {
  QTemporaryDir dir;
  QString path;
  Fixture() {
    path = dir.filePath(QStringLiteral("bench.mdb"));
    createTimeReportOffice(path);
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_OpenRecordset(benchmark::State &state) {
  DAL::Connection db(fixture().path);
  for (auto _ : state) {
    DAL::Recordset rs = db.query(QString::fromLatin1(kQuery));
    benchmark::DoNotOptimize(rs.RecordCount());
  }
}

void BM_RawSqlite(benchmark::State &state) {
  sqlite3 *db = nullptr;
  sqlite3_open_v2(fixture().path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
    long rows = 0;
    double sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (sqlite3_column_type(st, i) == SQLITE_TEXT)
          sink += sqlite3_column_bytes(st, i);
        else
          sink += sqlite3_column_double(st, i);
      }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(sink);
  }
  sqlite3_close(db);
}

// A new office with the schema alone, for the saves.
QString emptyOffice(const QTemporaryDir &dir) {
  const QString path = dir.filePath(QStringLiteral("salvataggi.mdb"));
  Schema::createDatabase(path);
  return path;
}

void saveCategories(DAL::Connection &db, int desk, int saves) {
  for (int i = 0; i < saves; ++i)
    if (db.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('p%1-%2')").arg(desk).arg(i)))
      std::abort();
}

// One desk saving 1,000 categories, each save a statement of its own.
void BM_SingleSaves(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString path = emptyOffice(dir);
    DAL::Connection db(path);
    (void)db.query(QStringLiteral("SELECT COUNT(*) FROM CATEGORIE"));  // opened as the program opens it
    state.ResumeTiming();
    saveCategories(db, 0, static_cast<int>(state.range(0)));
  }
}

// Four desks (processes) saving 500 categories each at once, a statement each; timed from their
// start to the last one's end.
void BM_FourDesksSaves(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString path = emptyOffice(dir);
    state.ResumeTiming();
    pid_t desks[4];
    for (int k = 0; k < 4; ++k) {
      desks[k] = fork();
      if (desks[k] == 0) {
        DAL::Connection db(path);
        saveCategories(db, k, static_cast<int>(state.range(0)));
        _exit(0);
      }
    }
    for (pid_t desk : desks) {
      int status = 0;
      waitpid(desk, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("a desk failed");
    }
  }
}

// A desk opening the 100,000-report office with every other desk closed (its log empty) and saving
// 2,000 time reports one statement each: the longest any one save kept it waiting ("piu_lunga_ms"),
// and the first ("prima_ms"), which starts the log. Moving the log into the file must never be one.
void BM_LongestSave(benchmark::State &state) {
  double longest = 0, first = 0;
  for (auto _ : state) {
    DAL::Connection db(fixture().path);
    (void)db.query(QStringLiteral("SELECT COUNT(*) FROM CLIENTI"));
    QElapsedTimer clock;
    for (int i = 0; i < state.range(0); ++i) {
      clock.start();
      if (db.exec(QStringLiteral("UPDATE RAPPORTINI SET NOTE_ESTESE='Nota rivista %1' WHERE RAPPORTINI_ID=%2")
                      .arg(i)
                      .arg(1 + (i * 7919) % 100000)))
        std::abort();
      const double ms = clock.nsecsElapsed() / 1e6;
      if (i == 0) first = std::max(first, ms);
      longest = std::max(longest, ms);
    }
  }
  state.counters["piu_lunga_ms"] = longest;
  state.counters["prima_ms"] = first;
}

}  // namespace

BENCHMARK(BM_LongestSave)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SingleSaves)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FourDesksSaves)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRecordset)->Unit(benchmark::kMillisecond);

namespace {
double bestOf(int runs, const std::function<void()> &f) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    QElapsedTimer t;
    t.start();
    f();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}
}  // namespace

namespace {
// A thousand single-statement saves, then two hundred transactions of five statements, in a
// database made for them and dropped after.
void serverSaves(const QString &server) {
  const QString name = QStringLiteral("calv_bench_saves");
  DAL::Connection admin(DAL::ServerOffice{server, false});
  admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
  admin.execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
  const QString office = server + QStringLiteral(" dbname=") + name;
  {
    DAL::Connection setup(DAL::ServerOffice{office, false});
    setup.execScript(QStringLiteral(
        "CREATE TABLE conf_application (nome text PRIMARY KEY, valore text);"
        "CREATE TABLE categorie (categorie_id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, descrizione text)"));
  }
  {
    DAL::Connection desk(DAL::ServerOffice{office});
    int n = 0;
    const double singles = bestOf(3, [&] {
      for (int i = 0; i < 1000; ++i)
        if (desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('Categoria %1')").arg(++n)))
          std::abort();
    });
    const double transactions = bestOf(3, [&] {
      for (int t = 0; t < 200; ++t) {
        desk.begin();
        for (int i = 0; i < 5; ++i)
          if (desk.exec(QStringLiteral("INSERT INTO CATEGORIE (DESCRIZIONE) VALUES ('Categoria %1')").arg(++n)))
            std::abort();
        desk.commit();
      }
    });
    std::printf("server: 1000 single saves %.0f ms, 200 transactions of 5 statements %.0f ms\n", singles,
                transactions);
  }
  admin.execScript(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
}
}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  DAL::Connection db(fixture().path);
  const double layer =
      bestOf(5, [&] { benchmark::DoNotOptimize(db.query(QString::fromLatin1(kQuery)).RecordCount()); });
  sqlite3 *raw = nullptr;
  sqlite3_open_v2(fixture().path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
  const double engine = bestOf(5, [&] {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, kQuery, -1, &st, nullptr);
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(st); ++i) rows += sqlite3_column_bytes(st, i);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(rows);
  });
  sqlite3_close(raw);
  std::printf("100000 rows: OpenRecordset %.1f ms, raw SQLite %.1f ms, ratio %.2f\n", layer, engine,
              layer / engine);
  if (qEnvironmentVariableIsSet("CALVASTO_BENCH_SERVER")) serverSaves(qEnvironmentVariable("CALVASTO_BENCH_SERVER"));
  return 0;
}
