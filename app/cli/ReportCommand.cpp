#include "app/cli/ReportCommand.h"

#include "app/cli/InterruptSignals.h"
#include "app/cli/NativeArguments.h"
#include "app/cli/ReportArguments.h"
#include "app/cli/ReportConsole.h"
#include "data/Clock.h"
#include "data/Error.h"
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/platform/SystemErrorText.h"
#include "data/scratch/ScratchFiles.h"
#include "data/settings/IniFile.h"
#include "data/settings/SettingsWarnings.h"
#include "data/settings/SlotLabel.h"
#include "data/stock/StockFetch.h"
#include "report/StockReportRun.h"
#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportProducer.h"
#include "report/layout/ReportTemplate.h"
#include "report/output/BreakdownCsv.h"
#include "report/output/XlsxExport.h"
#include "report/pages/PageFile.h"
#include "report/pages/StoringSink.h"
#include "report/pdf/PdfExport.h"
#include "report/summary/NonFiniteValues.h"
#include "report/summary/SummaryQuery.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vetrana {

namespace {

QString programName()
{
    return QStringLiteral("vetrana-report");
}

// Keeps the pages of one production and shows its progress.
class CollectingSink : public StoringSink
{
public:
    explicit CollectingSink(ReportConsole &console)
        : m_console(console)
    {
    }

    void progress(int percent) override
    {
        if (percent == m_percent)
            return;
        m_percent = percent;
        m_console.progress(QStringLiteral("Oldalak készítése: %1%").arg(percent));
    }
    bool cancelled() const override { return InterruptSignals::received() != 0; }

private:
    ReportConsole &m_console;
    int m_percent = -1;
};

// One command: the data module, a print run and a scratch folder of its own, all released
// when it ends.
class ReportJob
{
public:
    ReportJob(const ReportArguments &arguments, const QString &executableFolder,
              ReportConsole &console);
    ~ReportJob();

    int exec();

private:
    Error timeLimitPassed(const QStringList &waitedFor) const;
    void checkDestinations() const;
    void warnAboutSettings();
    bool openConnections();
    void requireADatabase() const;
    void prepareScratchFolder();
    void refresh();
    void warnAboutNonFiniteValues();
    void writeOutputs();
    // Writes through write(), under path's own bytes even where they are no UTF-8.
    void writeFile(const QString &path, const std::function<void(const QString &)> &write);
    void writeOutputTo(const QString &path);
    void writeBreakdownTo(const QString &path);
    // Read once, for the workbook and the CSV alike.
    const DatabaseBreakdown &breakdown();
    PageStore producePages();
    PageStore pagesToWrite();
    bool readsSummaryForPagesAlone() const;

    const ReportArguments &m_arguments;
    ReportConsole &m_console;
    // Declared first, destroyed last: the data module goes before the run's components.
    QObject m_owner;
    StockReportRun m_run;
    TDM m_dataModule;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::optional<DatabaseBreakdown> m_breakdown;
    bool m_loadFailed = false;
    // The time limit counts from the start of the run and covers connecting and the refresh.
    QDeadlineTimer m_deadline;
};

ReportJob::ReportJob(const ReportArguments &arguments, const QString &executableFolder,
                     ReportConsole &console)
    : m_arguments(arguments)
    , m_console(console)
    , m_run(m_owner)
    , m_dataModule(executableFolder)
{
    m_dataModule.setIniFilePath(arguments.iniPath);
    m_dataModule.setLoadErrorBox([this](const QString &text, const QString &caption) {
        m_console.message(caption + QStringLiteral(": ") + text);
        m_loadFailed = true;
    });
}

ReportJob::~ReportJob()
{
    if (!m_scratch)
        return;
    removeScratchFiles(*m_run.Database_temp);
}

int ReportJob::exec()
{
    m_deadline = QDeadlineTimer(m_arguments.timeLimitSeconds * 1000LL);
    try {
        checkDestinations();
        warnAboutSettings();
        // A large settings file takes a while: a signal during its reading ends the run here.
        InterruptSignals::throwIfReceived();
        if (!openConnections())
            return ReportFailed;
        InterruptSignals::throwIfReceived();
        prepareScratchFolder();
        refresh();
        InterruptSignals::throwIfReceived();
        // Only the pages read the summary, after the warnings' pass has counted its rows for
        // the progress: they need not be held.
        if (readsSummaryForPagesAlone())
            m_run.Query_ossz->setForwardOnly(true);
        m_run.openSummary();
        warnAboutNonFiniteValues();
        writeOutputs();
    } catch (const std::exception &error) {
        m_console.message(errorBoxText(errorMessage(error)));
        return ReportFailed;
    }
    m_console.clearProgress();
    return ReportDone;
}

// The output's folder must be there and take new files.
void checkDestination(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString shown = QDir::toNativeSeparators(folder.filePath());
    if (holdsForeignBytes(folder.filePath()))
        throw Error(QStringLiteral("A kimenet mappájának neve nem UTF-8: %1").arg(shown));
    if (!folder.exists())
        throw Error(QStringLiteral("A kimenet mappája nem létezik: %1").arg(shown));
    if (!folder.isDir())
        throw Error(QStringLiteral("A kimenet mappája nem mappa: %1").arg(shown));
    if (!folder.isWritable())
        throw Error(QStringLiteral("A kimenet mappájába nem lehet írni: %1").arg(shown));
    if (file.isDir())
        throw Error(QStringLiteral("A kimenet helyén egy mappa van: %1")
                        .arg(QDir::toNativeSeparators(file.absoluteFilePath())));
}

// Before the slow part: each output's folder must be there and take new files.
void ReportJob::checkDestinations() const
{
    for (const QString &path : {m_arguments.outPath, m_arguments.breakdownPath}) {
        if (!path.isEmpty())
            checkDestination(path);
    }
}

// The window reads the settings file by its rules alone; run unattended, a mistake that
// drops a database must not pass in silence.
void ReportJob::warnAboutSettings()
{
    const QString path = m_dataModule.iniFilePath();
    if (!QFileInfo(path).isFile())
        return;
    try {
        for (const QString &warning : settingsWarnings(IniFile::read(path)))
            m_console.message(QDir::toNativeSeparators(path) + QStringLiteral(": ") + warning);
    } catch (const Error &failure) {
        // Loading the file says it failed; this says why.
        m_console.message(failure.message());
    }
}

bool ReportJob::openConnections()
{
    // The window reads a missing default file as "no databases"; a file named on the command
    // line that is not there is a mistake in the command.
    if (!m_arguments.iniPath.isEmpty() && !QFileInfo::exists(m_arguments.iniPath))
        throw Error(QStringLiteral("A beállítási fájl nem található: %1")
                        .arg(QDir::toNativeSeparators(m_dataModule.iniFilePath())));
    m_console.progress(QStringLiteral("Kapcsolódás az adatbázisokhoz..."));
    m_dataModule.setOpeningDeadline(m_deadline);
    m_dataModule.DataModuleCreate();
    if (!m_dataModule.cutOffSlots().empty()) {
        QStringList waitedFor;
        for (const int n : m_dataModule.cutOffSlots())
            waitedFor << slotLabel(n, m_dataModule.MainTables[n]);
        throw timeLimitPassed(waitedFor);
    }
    if (!m_loadFailed)
        requireADatabase();
    return !m_loadFailed;
}

// The window prints an empty report without databases, as its users expect; a job run
// unattended must not file that blank report as the month's closing.
void ReportJob::requireADatabase() const
{
    for (int n = MainTableSlots::First; n <= MainTableSlots::Last; ++n)
        if (m_dataModule.MainTables[n].configured())
            return;
    const QString path = QDir::toNativeSeparators(m_dataModule.iniFilePath());
    throw Error(
        QFileInfo::exists(m_dataModule.iniFilePath())
            ? QStringLiteral("Nincs beállított adatbázis: a(z) %1 egyik [DataBase1]–[DataBase6] "
                             "szakaszában sincs Database= érték")
                  .arg(path)
            : QStringLiteral("Nincs beállított adatbázis: a beállítási fájl nem "
                             "található: %1")
                  .arg(path));
}

void ReportJob::prepareScratchFolder()
{
    const QString folder = scratchFolder();
    removeAbandonedRunFolders(folder);
    m_scratch = std::make_unique<QTemporaryDir>(
        QDir(folder).filePath(runFolderPrefix() + QStringLiteral("XXXXXX")));
    if (!m_scratch->isValid()) {
        const QString reason = m_scratch->errorString();
        m_scratch.reset();
        throw Error(QStringLiteral("A munkafájlok mappája nem hozható létre itt: %1 (%2)")
                        .arg(QDir::toNativeSeparators(folder), reason));
    }
    m_run.prepareScratchFolder(m_scratch->path() + u'/');
}

// Where each database stands, on one line: "Frissítés: DataBase1 kész (240 sor), ...".
QString refreshLine(const StockFetch &fetch)
{
    QStringList slots;
    for (const int n : fetch.configuredSlots())
        slots << MainTableSlots::sectionName(n) + u' ' + slotStateText(fetch.progress(n));
    return QStringLiteral("Frissítés: ") + slots.join(QStringLiteral(", "));
}

void ReportJob::refresh()
{
    StockFetch fetch(m_dataModule, *m_run.ZQuery1, *m_run.ZQuery2);
    fetch.setRowLimit(m_arguments.rowLimit);
    fetch.setOneConnectionPerDatabase(m_arguments.oneConnection);
    QObject::connect(&fetch, &StockFetch::slotChanged,
                     [this, &fetch] { m_console.progress(refreshLine(fetch)); });
    m_console.progress(refreshLine(fetch));
    QStringList waitedFor;
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may end the wait up to 5 % early.
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        for (const int n : fetch.pendingSlots())
            waitedFor << slotLabel(n, m_dataModule.MainTables[n]);
        fetch.cancel();
    });
    limit.start(int(m_deadline.remainingTime()));
    if (m_run.refresh(fetch, m_arguments.date))
        return;
    // A signal ends the wait too.
    InterruptSignals::throwIfReceived();
    if (waitedFor.isEmpty())
        throw Error(QStringLiteral("A frissítés megszakadt"));
    throw timeLimitPassed(waitedFor);
}

Error ReportJob::timeLimitPassed(const QStringList &waitedFor) const
{
    return Error(QStringLiteral("Az időkorlát (%1 másodperc) lejárt, válasz nélkül: %2")
                     .arg(m_arguments.timeLimitSeconds)
                     .arg(waitedFor.join(QStringLiteral(", "))));
}

// The report prints such a value blank, and its totals too: run unattended, that must not pass
// in silence.
void ReportJob::warnAboutNonFiniteValues()
{
    for (const NonFiniteValue &value : nonFiniteValues(*m_run.Query_ossz))
        m_console.message(QStringLiteral("Figyelmeztetés: nem véges szám, a cella és az "
                                         "összegek üresek: %1")
                              .arg(describe(value)));
}

PageStore ReportJob::producePages()
{
    ReportTemplate report(Orientation::Portrait);
    CollectingSink sink(m_console);
    ReportProducer producer(report, *m_run.Query_ossz, layoutMeasurer(), sink,
                            [this](ReportTemplate &produced) { m_run.setSubtitle(produced); });
    producer.run();
    InterruptSignals::throwIfReceived();
    m_console.progress(QStringLiteral("Írás: %1 oldal").arg(producer.pageCount()));
    return sink.takePages();
}

bool ReportJob::readsSummaryForPagesAlone() const
{
    return m_arguments.breakdownPath.isEmpty() && !m_arguments.outPath.isEmpty()
        && m_arguments.kind != OutputKind::Xlsx;
}

// The summary's rows are read no more once the pages are made, unless a breakdown follows:
// writing the pages gets their memory.
PageStore ReportJob::pagesToWrite()
{
    PageStore pages = producePages();
    if (m_arguments.breakdownPath.isEmpty())
        m_run.Query_ossz->close();
    return pages;
}

void ReportJob::writeOutputs()
{
    if (!m_arguments.outPath.isEmpty())
        writeFile(m_arguments.outPath, [this](const QString &path) { writeOutputTo(path); });
    if (!m_arguments.breakdownPath.isEmpty())
        writeFile(m_arguments.breakdownPath,
                  [this](const QString &path) { writeBreakdownTo(path); });
}

void ReportJob::writeFile(const QString &path, const std::function<void(const QString &)> &write)
{
    if (!holdsForeignBytes(path)) {
        write(path);
        return;
    }
    // Qt names files in UTF-8 only: the output is written under a name of ours beside it,
    // then given its own name's bytes.
    const QFileInfo out(path);
    const QString written = out.dir().filePath(QStringLiteral(".%1-%2.%3")
                                                   .arg(programName())
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(out.suffix()));
    write(written);
    if (::rename(QFile::encodeName(written).constData(), nativeName(path).constData()) != 0) {
        const int error = errno;
        QFile::remove(written);
        throw Error(QStringLiteral("A kimenet nem kaphatja meg a nevét: %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), systemErrorText(error)));
    }
}

void ReportJob::writeOutputTo(const QString &path)
{
    switch (m_arguments.kind) {
    case OutputKind::Pdf:
        exportPdf(pagesToWrite(), path);
        break;
    case OutputKind::Pages:
        PageFile::save(pagesToWrite(), path);
        break;
    case OutputKind::Xlsx: {
        m_console.progress(QStringLiteral("Munkafüzet írása..."));
        writeXlsx(*m_run.Query_ossz, m_run.settlementDate(), path, m_scratch->path(), &breakdown());
        break;
    }
    }
}

void ReportJob::writeBreakdownTo(const QString &path)
{
    m_console.progress(QStringLiteral("Bontás írása..."));
    writeBreakdownCsv(breakdown(), path);
}

const DatabaseBreakdown &ReportJob::breakdown()
{
    if (!m_breakdown)
        m_breakdown = m_run.databaseBreakdown();
    return *m_breakdown;
}

// The synopsis line of the usage text and where the rest is.
QString shortUsage()
{
    return reportUsageText().section(u'\n', 0, 0) + u'\n'
        + QStringLiteral("Részletek: %1 --help").arg(programName());
}

} // namespace

int runReportCommand(const QStringList &arguments, const QString &executableFolder,
                     ReportConsole &console)
{
    ReportArguments parsed;
    try {
        parsed = parseReportArguments(arguments, Clock::current().now().date());
    } catch (const UsageError &error) {
        console.message(programName() + QStringLiteral(": ") + error.message());
        console.message(shortUsage());
        return ReportUsageError;
    }
    switch (parsed.action) {
    case ReportArguments::Action::Help:
        console.print(reportUsageText());
        return ReportDone;
    case ReportArguments::Action::Version:
        console.print(programName() + u' ' + QStringLiteral(VETRANA_VERSION) + u'\n');
        return ReportDone;
    case ReportArguments::Action::Run:
        break;
    }
    ReportJob job(parsed, executableFolder, console);
    return job.exec();
}

} // namespace vetrana
