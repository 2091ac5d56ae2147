#include "bench/SummaryRows.h"
#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportProducer.h"
#include "report/layout/ReportTexts.h"
#include "report/pages/StoringSink.h"
#include "report/pdf/PdfExport.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace vetrana {
namespace {

double peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

double residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024 : 0;
}

PageStore producePages(RowSource &rows, const TextMeasurer &measurer)
{
    ReportTemplate report;
    StoringSink sink;
    ReportProducer producer(report, rows, measurer, sink, [](ReportTemplate &r) {
        r.setItemText("QRLabel_szuro", settlementSubtitle(QDate(2026, 11, 30)));
    });
    producer.run();
    return sink.takePages();
}

void BM_ProducePages(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const int rowCount = static_cast<int>(state.range(0));
    bench::SummaryRows rows(rowCount);
    // The program without a report: its rows hold only the current one.
    const double empty = residentKiB();
    const TextMeasurer &measurer = layoutMeasurer();
    // The fonts are measured once in a run, by the first production.
    producePages(rows, measurer);
    std::size_t pages = 0;
    for (auto _ : state) {
        const auto produced = producePages(rows, measurer);
        pages = produced.size();
        benchmark::DoNotOptimize(&produced);
    }
    state.counters["rows/s"]
        = benchmark::Counter(double(rowCount) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages/s"]
        = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages"] = double(pages);
    state.counters["peak_MiB"] = peakMemoryKiB() / 1024;
    // Each page's share of the peak, on the largest report (the peak is the run's).
    state.counters["KiB/page"] = (peakMemoryKiB() - empty) / double(pages);
}
BENCHMARK(BM_ProducePages)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PaintPagesToPdf(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    bench::SummaryRows rows(static_cast<int>(state.range(0)));
    const auto pages = producePages(rows, layoutMeasurer());
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.pdf");
    for (auto _ : state)
        exportPdf(pages, path);
    state.counters["pages/s"] = benchmark::Counter(double(pages.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMemoryKiB() / 1024;
}
BENCHMARK(BM_PaintPagesToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vetrana
