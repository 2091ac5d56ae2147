#include "report/FontMetricsMeasurer.h"
#include "report/MemoryRowSource.h"
#include "report/PdfExport.h"
#include "report/ReportProducer.h"
#include "report/ReportTexts.h"

#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <vector>

namespace vetrana {
namespace {

// Summary rows like a real month's: two ownership groups, names of a few words, values with
// fractions.
MemoryRowSource summaryRows(int count)
{
    std::vector<MemoryRowSource::Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int sajat = i < count * 3 / 4 ? 1 : -1;
        rows.push_back(
            {{"sajat", sajat},
             {"nev_teljes", QStringLiteral("Műanyag rekesz %1 600x400x150 kék fedeles ").arg(i)},
             {"mee", QStringLiteral("db")},
             {"keszlet", double(i % 977) + 0.25},
             {"keszlet_ertek", (i % 977) * 1234.567},
             {"sajat_text",
              sajat == 1 ? QStringLiteral("Saját göngyöleg készlet")
                         : QStringLiteral("Itt lévő, más tulajdonában levő "
                                          "göngyöleg készlet")}});
    }
    return MemoryRowSource(std::move(rows));
}

class KeepingSink : public PageSink
{
public:
    void addPage(Page page) override { pages.push_back(std::move(page)); }
    void progress(int) override { }

    std::vector<Page> pages;
};

double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

std::vector<Page> producePages(MemoryRowSource &rows, const TextMeasurer &measurer)
{
    ReportTemplate report;
    KeepingSink sink;
    ReportProducer producer(report, rows, measurer, sink, [](ReportTemplate &r) {
        r.setItemText("QRLabel_szuro", settlementSubtitle(QDate(2026, 11, 30)));
    });
    producer.run();
    return std::move(sink.pages);
}

void BM_ProducePages(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const int rowCount = static_cast<int>(state.range(0));
    MemoryRowSource rows = summaryRows(rowCount);
    const FontMetricsMeasurer measurer(1200);
    std::size_t pages = 0;
    for (auto _ : state) {
        const auto produced = producePages(rows, measurer);
        pages = produced.size();
        benchmark::DoNotOptimize(produced.data());
    }
    state.counters["rows/s"]
        = benchmark::Counter(double(rowCount) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages/s"]
        = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pages"] = double(pages);
    state.counters["peak_MiB"] = peakMemoryMiB();
}
BENCHMARK(BM_ProducePages)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PaintPagesToPdf(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    MemoryRowSource rows = summaryRows(static_cast<int>(state.range(0)));
    const FontMetricsMeasurer measurer(1200);
    const auto pages = producePages(rows, measurer);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.pdf");
    for (auto _ : state)
        exportPdf(pages, path);
    state.counters["pages/s"] = benchmark::Counter(double(pages.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = peakMemoryMiB();
}
BENCHMARK(BM_PaintPagesToPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vetrana
