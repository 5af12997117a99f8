// Loading a 100,000-row result into the list control against opening the same statement as a
// bare result set. Prints both times and their ratio.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QLocale>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "benchdata.h"
#include "controls/clist.h"
#include "dal/connection.h"
#include "dal/dal.h"

namespace {

const char *kBase =
    "SELECT R.RAPPORTINI_ID AS ID,C.RAGIONE_SOCIALE AS CLIENTE,R.DATA_CREAZIONE AS [DATA],"
    "R.TEMPO_IMPIEGATO AS TEMPO,R.IMPORTO,R.DA_FATTURARE,R.NOTE_ESTESE AS NOTE "
    "FROM RAPPORTINI R LEFT OUTER JOIN CLIENTI C ON R.CLIENTI_ID=C.CLIENTI_ID";

struct Fixture {
  QTemporaryDir dir;
  QString path;
  Fixture() {
    path = dir.filePath(QString::fromLatin1(DAL::kDatabaseFile));
    createTimeReportOffice(path);
    DAL::setDatabasePath(path);
    // The first reads of a run pay for the engine's cache and the heap's growth: not measured.
    for (int i = 0; i < 2; ++i) DAL::OpenRecordset(QString::fromLatin1(kBase));
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

QString statement() { return QString::fromLatin1(kBase) + QStringLiteral(" WHERE (1=1)"); }

void BM_OpenRecordset(benchmark::State &state) {
  fixture();
  for (auto _ : state) {
    DAL::Recordset rs = DAL::OpenRecordset(statement());
    benchmark::DoNotOptimize(rs.RecordCount());
  }
}

void BM_CListLoad(benchmark::State &state) {
  fixture();
  QWidget window;
  window.resize(900, 500);
  auto *list = new CList(&window);
  list->resize(900, 500);
  window.show();
  list->setBaseQuery(QString::fromLatin1(kBase));
  if (list->query() != statement()) state.SkipWithError("the list composes another statement");
  for (auto _ : state) {
    list->Refresh();
    list->ListView()->viewport()->repaint();  // the first screen of rows, painted
    benchmark::DoNotOptimize(list->count());
  }
  if (list->count() != 100000) state.SkipWithError("the list did not load every row");
}

// Keeps each benchmark's time per iteration, for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    // One run, or the median of repeated runs.
    for (const Run &r : runs) {
      const bool use = r.run_type == Run::RT_Iteration ? !r.error_occurred : r.aggregate_name == "median";
      if (!use) continue;
      const double unit = r.time_unit == benchmark::kMillisecond   ? 1.0
                          : r.time_unit == benchmark::kMicrosecond ? 1e-3
                                                                   : 1e-6;
      ms[r.run_name.function_name] = r.GetAdjustedRealTime() * unit;
    }
  }
};

}  // namespace

BENCHMARK(BM_OpenRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CListLoad)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // Freed memory stays with the allocator, as in a program that has been running a while; else
  // the bare loop hands 100,000 rows of pages back each time and faults them in again, and the
  // comparison measures the allocator.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double raw = reporter.ms["BM_OpenRecordset"], list = reporter.ms["BM_CListLoad"];
  if (raw > 0 && list > 0)
    std::printf("\n100,000 rows: OpenRecordset %.1f ms, CList load %.1f ms, ratio %.2f\n", raw, list,
                list / raw);
  benchmark::Shutdown();
  DAL::ChiudiConnessione();
  return 0;
}
