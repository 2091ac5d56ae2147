// Where the client's time of one vetrana-report --out FILE.pdf goes: the same steps on the same
// settings file, each timed. Prints on one line the milliseconds of the start-up (from the
// process's start, to the kernel's clock tick, until the data module is made), connecting, the wait
// for the servers (from the refresh's start until every database has answered both statements), the
// rest of the scratch table (the refresh's local writes), the summary, the production and the PDF;
// then the process's CPU time in each of the same seven steps.
//
//   vetrana_report_split SETTINGS-FILE YYYY-MM-DD OUT.pdf
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/scratch/ScratchFiles.h"
#include "data/stock/StockFetch.h"
#include "report/StockReportRun.h"
#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportProducer.h"
#include "report/pages/StoringSink.h"
#include "report/pdf/PdfExport.h"
#include "report/summary/SummaryQuery.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

qint64 nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// When the process began, on the clock of CLOCK_BOOTTIME, to the kernel's clock tick.
qint64 processStartNanoseconds()
{
    std::ifstream stat("/proc/self/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // The fields after the command's name, which is in parentheses and may hold blanks; the
    // start time is field 22, the 20th after the name.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 20 && fields >> field; ++i) { }
    return qint64(std::stoull(field) * (1000000000.0 / double(sysconf(_SC_CLK_TCK))));
}

// The wall and CPU time of consecutive steps, each from the previous mark, the first from the
// process's start; a step marked twice adds both spans.
class Steps
{
public:
    enum Step { StartUp, Connecting, Waiting, ScratchTable, Summary, Production, Pdf, Count };

    void mark(Step step)
    {
        const qint64 wall = nanoseconds(CLOCK_BOOTTIME);
        const qint64 cpu = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
        m_wallMs[step] += double(wall - m_lastWall) / 1e6;
        m_cpuMs[step] += double(cpu - m_lastCpu) / 1e6;
        m_lastWall = wall;
        m_lastCpu = cpu;
    }

    void print() const
    {
        for (const std::array<double, Count> *times : {&m_wallMs, &m_cpuMs}) {
            for (const double ms : *times)
                std::printf("%.0f ", ms);
        }
        std::printf("\n");
    }

private:
    qint64 m_lastWall = processStartNanoseconds();
    qint64 m_lastCpu = 0;
    std::array<double, Count> m_wallMs{};
    std::array<double, Count> m_cpuMs{};
};

bool allAnswered(const vetrana::StockFetch &fetch)
{
    for (const int n : fetch.configuredSlots()) {
        const vetrana::SlotState state = fetch.progress(n).state;
        if (state == vetrana::SlotState::Connecting || state == vetrana::SlotState::Asking)
            return false;
    }
    return true;
}

int split(Steps &steps, const QString &ini, QDate date, const QString &out)
{
    using namespace vetrana;
    QObject owner;
    StockReportRun run(owner);
    TDM dataModule(QDir::currentPath());
    dataModule.setIniFilePath(ini);
    steps.mark(Steps::StartUp);
    dataModule.DataModuleCreate();
    steps.mark(Steps::Connecting);
    QTemporaryDir scratch(QDir(scratchFolder()).filePath(runFolderPrefix() + "XXXXXX"));
    run.prepareScratchFolder(scratch.path() + u'/');
    steps.mark(Steps::ScratchTable);
    StockFetch fetch(dataModule, *run.ZQuery1, *run.ZQuery2);
    bool waited = false;
    QObject::connect(&fetch, &StockFetch::slotChanged, [&] {
        if (!waited && allAnswered(fetch)) {
            waited = true;
            steps.mark(Steps::Waiting);
        }
    });
    if (!run.refresh(fetch, date))
        throw std::runtime_error("the refresh was cancelled");
    if (!waited)
        steps.mark(Steps::Waiting);
    steps.mark(Steps::ScratchTable);
    run.openSummary();
    steps.mark(Steps::Summary);
    ReportTemplate report(Orientation::Portrait);
    vetrana::StoringSink sink;
    ReportProducer(report, *run.Query_ossz, layoutMeasurer(), sink, [&](ReportTemplate &produced) {
        run.setSubtitle(produced);
    }).run();
    steps.mark(Steps::Production);
    exportPdf(sink.pages(), out);
    steps.mark(Steps::Pdf);
    run.Query_ossz->close();
    run.Database_temp->close();
    steps.print();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Steps steps;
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
        return split(steps, arguments[1], QDate::fromString(arguments[2], Qt::ISODate),
                     arguments[3]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vetrana_report_split: %s\n", error.what());
        return 1;
    }
}
