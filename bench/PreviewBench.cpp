#include "bench/SummaryRows.h"
#include "report/layout/ReportTexts.h"
#include "report/preview/PreviewWindow.h"
#include "report/preview/ReportPrinter.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace vetrana {
namespace {

// The first page of a preview on screen: from the call that opens the preview on an open
// summary until the page view has painted the first page produced, offscreen. The preview
// is closed then, which ends the production.
void BM_FirstPreviewPage(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    bench::SummaryRows rows(static_cast<int>(state.range(0)));
    const auto subtitle = [](ReportTemplate &report) {
        report.setItemText(QStringLiteral("QRLabel_szuro"),
                           settlementSubtitle(QDate(2026, 11, 30)));
    };
    for (auto _ : state) {
        ReportPrinter printer([](const QString &) {});
        QElapsedTimer clock;
        double firstPageSeconds = 0;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            PreviewWindow *window = printer.previewWindow();
            if (!window || window->pageCount() == 0)
                return;
            window->grab();
            firstPageSeconds = double(clock.nsecsElapsed()) / 1e9;
            poll.stop();
            window->close();
        });
        clock.start();
        poll.start();
        printer.preview(rows, subtitle);
        state.SetIterationTime(firstPageSeconds);
    }
}
BENCHMARK(BM_FirstPreviewPage)
    ->Arg(10)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vetrana
