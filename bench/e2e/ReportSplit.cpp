// Where the client's time of one vetrana-report --out FILE.pdf goes: the same steps on the same
// settings file, each timed. Prints the milliseconds of connecting, the scratch table (the
// refresh), the summary, the production and the PDF on one line.
//
//   vetrana_report_split SETTINGS-FILE YYYY-MM-DD OUT.pdf
#include "data/ScratchFiles.h"
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "report/FontMetricsMeasurer.h"
#include "report/PageStore.h"
#include "report/PdfExport.h"
#include "report/ReportProducer.h"
#include "report/StockReportRun.h"
#include "report/SummaryQuery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

class KeepingSink : public vetrana::PageSink
{
public:
    void addPage(vetrana::Page page) override { pages.add(page); }
    vetrana::PageStore *pageStore() override { return &pages; }
    void progress(int) override { }

    vetrana::PageStore pages;
};

int split(const QString &ini, QDate date, const QString &out)
{
    using namespace vetrana;
    QObject owner;
    StockReportRun run(owner);
    TDM dataModule(QDir::currentPath());
    dataModule.setIniFilePath(ini);
    QElapsedTimer step;
    step.start();
    dataModule.DataModuleCreate();
    const qint64 connecting = step.restart();
    QTemporaryDir scratch(QDir(scratchFolder()).filePath(runFolderPrefix() + "XXXXXX"));
    run.prepareScratchFolder(scratch.path() + u'/');
    run.refresh(dataModule, date);
    const qint64 scratchTable = step.restart();
    run.openSummary();
    const qint64 summary = step.restart();
    ReportTemplate report(Orientation::Portrait);
    KeepingSink sink;
    ReportProducer(report, *run.Query_ossz, layoutMeasurer(), sink, [&](ReportTemplate &produced) {
        run.setSubtitle(produced);
    }).run();
    const qint64 production = step.restart();
    exportPdf(sink.pages, out);
    const qint64 pdf = step.restart();
    run.Query_ossz->close();
    run.Database_temp->close();
    std::printf("%lld %lld %lld %lld %lld\n", connecting, scratchTable, summary, production, pdf);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QLocale::setDefault(QLocale::system());
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: vetrana_report_split SETTINGS-FILE YYYY-MM-DD OUT.pdf\n");
        return 2;
    }
    try {
        return split(arguments[1], QDate::fromString(arguments[2], Qt::ISODate), arguments[3]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vetrana_report_split: %s\n", error.what());
        return 1;
    }
}
