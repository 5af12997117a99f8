// A 1,000-page banded report: layout alone, and layout plus PDF writing. Prints the time of each
// and the peak resident memory of the process (getrusage ru_maxrss).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

#include "report/report.h"

namespace {

// 34 lines under the letterhead on page 1, 36 on every later page, one line less on the last
// so that the report footer fits: 1,000 pages.
constexpr int kRows = 34 + 36 * 999 - 1;

DAL::Recordset rows() {
  const QStringList names = {"TITOLO", "ASSEGNATA_A", "DATA_PIANIFICATA", "IMPORTO", "STATO"};
  QVector<QVector<QVariant>> data;
  // Reserving all kRows entries up front keeps the vector from regrowing while the rows are built.
  data.reserve(kRows);
  const QString states[] = {"Pianificata", "In Corso", "Eseguita", "Sospesa"};
  // Values repeat in fixed cycles: 17 assignees, 700 consecutive days, 4 states. The amount grows
  // by 0.37 each row, so row 0 holds 1234.5 and row 100 holds 1271.5.
  for (int i = 0; i < kRows; ++i)
    data.push_back({QStringLiteral("Attività n. %1 per il cliente").arg(i + 1),
                    QStringLiteral("Dipendente %1").arg(i % 17), QDate(2024, 1, 1).addDays(i % 700),
                    1234.5 + i * 0.37, states[i % 4]});
  // Every column gets the kind Unknown, one entry per name.
  return DAL::Recordset(names, QVector<DAL::FieldKind>(names.size(), DAL::FieldKind::Unknown), data);
}

std::unique_ptr<Report::BandedReport> makeReport() {
  using Report::Align;
  // The coordinates below share one unit. The bare yardstick draws them at 1440 per inch, so 567
  // is a margin of about 1 cm.
  auto r = std::make_unique<Report::BandedReport>("Stampa lista attività");
  r->page().topMargin = r->page().bottomMargin = 567;
  r->reportHeader("DatiStudio", 615)
      .label(0, 0, 6795, "Studio Rossi\r\nVia Roma 1 - 20100 Milano (MI)", 570)
      .setName("lblStudio");
  // The column captions sit at y 340 and reuse the detail fields' x positions, so each caption
  // lines up over its column.
  auto &ph = r->pageHeader("Section2", 720);
  ph.box(0, 0, 10998, 680, QColor(0xE0E0E0));
  ph.label(0, 0, 6803, "Lista Attivita pagina %p di %P");
  for (auto [x, t] : {std::pair{0, "Titolo"},
                      {2608, "Assegnata a:"},
                      {4649, "Data Pianificata"},
                      {6576, "Importo"},
                      {8844, "Stato"}})
    ph.label(x, 340, 1700, t);
  // This detail band is repeated once per record and is 405 units tall.
  auto &d = r->detail("Section1", 405);
  d.field("TITOLO", 0, 0, 2494);
  d.field("ASSEGNATA_A", 2608, 0, 1710);
  d.field("DATA_PIANIFICATA", 4649, 0, 1710);
  d.field("IMPORTO", 6576, 0, 1695).setAlign(Align::Right).setFormat(Report::Format::money);
  d.field("STATO", 8844, 0, 2154);
  r->pageFooter("Section3", 360).line(0, 0, 10998);
  // The report footer totals IMPORTO over the whole report, in the same column and format as the
  // detail amount.
  r->reportFooter("Section5", 360)
      .sum("IMPORTO", 6576, 0, 1695, Report::SumOver::Report)
      .setAlign(Align::Right)
      .setFormat(Report::Format::money);
  r->setData(rows());
  return r;
}

// ru_maxrss is the peak over the whole process lifetime, so each benchmark's value also covers
// every benchmark that ran before it.
double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void BM_Layout1000Pages(benchmark::State &state) {
  // The report and its rows are built outside the timed loop, so only layout() is measured.
  auto r = makeReport();
  int pages = 0;
  for (auto _ : state) {
    const Report::PageModel m = r->layout();
    pages = m.pageCount();
    // Keeps the compiler from discarding the layout result as unused.
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.counters["peak_rss_MB"] = peakMegabytes();
}

void BM_Pdf1000Pages(benchmark::State &state) {
  auto r = makeReport();
  // The temporary directory and its file are removed when dir goes out of scope. Each iteration
  // overwrites the same path.
  QTemporaryDir dir;
  const QString path = dir.filePath("report.pdf");
  int pages = 0;
  for (auto _ : state) {
    const Report::PageModel m = r->layout();
    pages = m.pageCount();
    if (!Report::writePdf(m, path)) state.SkipWithError("PDF not written");
  }
  state.counters["pages"] = pages;
  // The size is that of the file written by the last iteration.
  state.counters["pdf_MB"] = QFileInfo(path).size() / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = peakMegabytes();
}

// The report's PDF writing alone, the page model made once: what the yardstick below is held to.
void BM_WritePdf1000Pages(benchmark::State &state) {
  const Report::PageModel m = makeReport()->layout();
  QTemporaryDir dir;
  const QString path = dir.filePath("report.pdf");
  for (auto _ : state)
    if (!Report::writePdf(m, path)) state.SkipWithError("PDF not written");
  // The page count divided by 1000 is multiplied by the iterations and divided by the elapsed
  // time, then inverted. For example, 1000 pages, 3 iterations and 6 s give 0.5, which inverts to
  // 2 ms per page.
  state.counters["ms_per_page"] =
      benchmark::Counter(m.pageCount() / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// Yardstick: a bare QPdfWriter drawing the same texts, lines and boxes at the same places, one
// font object per item as a plain program would make it.
void BM_BareQPdfWriter1000Pages(benchmark::State &state) {
  const Report::PageModel m = makeReport()->layout();
  QTemporaryDir dir;
  const QString path = dir.filePath("bare.pdf");
  for (auto _ : state) {
    // The writer is made inside the loop, so each iteration writes a fresh file and pays its setup
    // cost.
    QPdfWriter writer(path);
    // At 1440 per inch with zero margins, the model's rects are used directly as device
    // coordinates.
    writer.setResolution(1440);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    for (int i = 0; i < m.pages.size(); ++i) {
      if (i > 0) writer.newPage();
      for (const Report::PlacedItem &it : m.pages[i].items) {
        switch (it.kind) {
          case Report::PlacedItem::Kind::Text: {
            // The size 1 is replaced at once by the item's fractional point size.
            QFont f(it.font.family, 1);
            f.setPointSizeF(it.font.pointSize);
            f.setBold(it.font.bold);
            p.setFont(f);
            p.setPen(it.color);
            p.drawText(it.rect, Qt::AlignLeft | Qt::AlignTop, it.lines.join(QLatin1Char('\n')));
            break;
          }
          case Report::PlacedItem::Kind::Line:
            p.setPen(it.color);
            // A Line item draws only the top edge of its rect.
            p.drawLine(it.rect.topLeft(), it.rect.topRight());
            break;
          case Report::PlacedItem::Kind::Box:
            p.fillRect(it.rect, it.color);
            break;
          case Report::PlacedItem::Kind::Frame:
            p.setPen(it.color);
            p.drawRect(it.rect);
            break;
        }
      }
    }
    // Ending the painter finishes the PDF before the writer is destroyed.
    p.end();
  }
  state.counters["ms_per_page"] =
      benchmark::Counter(m.pageCount() / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

}  // namespace

// Fixed iteration counts keep each run's timing and counter arithmetic comparable.
BENCHMARK(BM_WritePdf1000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareQPdfWriter1000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Layout1000Pages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Pdf1000Pages)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv) {
  // Falls back to the offscreen platform only when none is set, so the benchmark runs without a
  // display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // REPORT_BENCH_MALLOPT=1: the allocator settings the program starts with (app/main.cpp).
  if (qEnvironmentVariableIntValue("REPORT_BENCH_MALLOPT") == 1) {
    // Raises glibc's mmap and trim thresholds to 32 MB and 128 MB, which changes when large blocks
    // are mapped and when freed memory returns to the system.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  }
  // Constructed before any benchmark runs, since every benchmark lays out or paints text.
  QGuiApplication app(argc, argv);  // fonts and PDF painting need it
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Printed after all benchmarks, so this is the peak of the entire run.
  std::printf("peak resident memory of the run: %.1f MB\n", peakMegabytes());
  return 0;
}
