#include "app/cli/ReportCommand.h"

#include "app/cli/ReportArguments.h"
#include "app/cli/ReportConsole.h"
#include "data/Clock.h"
#include "data/Error.h"
#include "data/Refresh.h"
#include "data/ScratchFiles.h"
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/pg/PgQuery.h"
#include "report/FontMetricsMeasurer.h"
#include "report/PageFile.h"
#include "report/PageSink.h"
#include "report/PdfExport.h"
#include "report/ReportComponents.h"
#include "report/ReportProducer.h"
#include "report/ReportTemplate.h"
#include "report/ReportTexts.h"
#include "report/SummaryQuery.h"
#include "report/XlsxExport.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vetrana {

namespace {

QString programName()
{
    return QStringLiteral("vetrana-report");
}

// Keeps the pages of one production and shows its progress.
class CollectingSink : public PageSink
{
public:
    explicit CollectingSink(ReportConsole &console)
        : m_console(console)
    {
    }

    void addPage(Page page) override { m_pages.push_back(std::move(page)); }
    void progress(int percent) override
    {
        if (percent == m_percent)
            return;
        m_percent = percent;
        m_console.progress(QStringLiteral("Oldalak készítése: %1%").arg(percent));
    }

    std::vector<Page> takePages() { return std::move(m_pages); }

private:
    ReportConsole &m_console;
    std::vector<Page> m_pages;
    int m_percent = -1;
};

// One run: the data module, the print command's components and a scratch folder of its own,
// all released when it ends.
class ReportRun
{
public:
    ReportRun(const ReportArguments &arguments, const QString &executableFolder,
              ReportConsole &console);
    ~ReportRun();

    int exec();

private:
    bool openConnections();
    void prepareScratchFolder();
    void refresh();
    void openSummary();
    void writeOutput();
    std::vector<Page> producePages();
    void useSettlementDate(PgQuery &query) const;

    const ReportArguments &m_arguments;
    ReportConsole &m_console;
    // Declared first, destroyed last: the data module goes before the other components.
    QObject m_owner;
    ReportComponents m_components;
    TDM m_dataModule;
    std::unique_ptr<QTemporaryDir> m_scratch;
    bool m_loadFailed = false;
};

ReportRun::ReportRun(const ReportArguments &arguments, const QString &executableFolder,
                     ReportConsole &console)
    : m_arguments(arguments)
    , m_console(console)
    , m_components(createReportComponents(m_owner))
    , m_dataModule(executableFolder)
{
    m_dataModule.setIniFilePath(arguments.iniPath);
    m_dataModule.setLoadErrorBox([this](const QString &text, const QString &caption) {
        m_console.message(caption + QStringLiteral(": ") + text);
        m_loadFailed = true;
    });
    m_components.ZQuery1->setBeforeOpen([this](PgQuery &query) { useSettlementDate(query); });
    m_components.ZQuery2->setBeforeOpen([this](PgQuery &query) { useSettlementDate(query); });
}

ReportRun::~ReportRun()
{
    if (!m_scratch)
        return;
    m_components.Query_ossz->close();
    m_components.Database_temp->close();
    removeScratchFiles(m_scratch->path());
}

void ReportRun::useSettlementDate(PgQuery &query) const
{
    query.setParamDate(QStringLiteral("datum"), m_arguments.date);
}

int ReportRun::exec()
{
    try {
        if (!openConnections())
            return ReportFailed;
        prepareScratchFolder();
        refresh();
        openSummary();
        writeOutput();
    } catch (const std::exception &error) {
        // An Error's what() is its message.
        m_console.message(errorBoxText(QString::fromUtf8(error.what())));
        return ReportFailed;
    }
    m_console.clearProgress();
    return ReportDone;
}

bool ReportRun::openConnections()
{
    // The window reads a missing default file as "no databases"; a file named on the command
    // line that is not there is a mistake in the command.
    if (!m_arguments.iniPath.isEmpty() && !QFileInfo::exists(m_arguments.iniPath))
        throw Error(
            QStringLiteral("A beállítási fájl nem található: %1").arg(m_dataModule.iniFilePath()));
    m_console.progress(QStringLiteral("Kapcsolódás az adatbázisokhoz..."));
    m_dataModule.DataModuleCreate();
    return !m_loadFailed;
}

void ReportRun::prepareScratchFolder()
{
    m_scratch = std::make_unique<QTemporaryDir>(
        QDir(scratchFolder()).filePath(programName() + QStringLiteral("-XXXXXX")));
    if (!m_scratch->isValid()) {
        const QString reason = m_scratch->errorString();
        m_scratch.reset();
        throw Error(reason);
    }
    prepareScratchFiles(m_scratch->path() + u'/', *m_components.Database_temp,
                        *m_components.Table_temp);
}

void ReportRun::refresh()
{
    m_console.progress(QStringLiteral("Frissítés: %1").arg(m_arguments.date.toString(Qt::ISODate)));
    refreshScratchTable(*m_components.Table_temp, *m_components.ZQuery1, *m_components.ZQuery2,
                        m_dataModule);
}

void ReportRun::openSummary()
{
    m_components.Query_ossz->close();
    m_components.Query_ossz->open();
}

std::vector<Page> ReportRun::producePages()
{
    ReportTemplate report(Orientation::Portrait);
    const FontMetricsMeasurer measurer(pdfDotsPerInch);
    CollectingSink sink(m_console);
    const QDate date = m_arguments.date;
    ReportProducer producer(
        report, *m_components.Query_ossz, measurer, sink, [date](ReportTemplate &produced) {
            produced.setItemText(QStringLiteral("QRLabel_szuro"), settlementSubtitle(date));
        });
    producer.run();
    m_console.progress(QStringLiteral("Írás: %1 oldal").arg(producer.pageCount()));
    return sink.takePages();
}

void ReportRun::writeOutput()
{
    const QString &path = m_arguments.outPath;
    switch (m_arguments.kind) {
    case OutputKind::Pdf:
        exportPdf(producePages(), path);
        break;
    case OutputKind::Pages:
        PageFile::save(producePages(), path);
        break;
    case OutputKind::Xlsx:
        m_console.progress(QStringLiteral("Munkafüzet írása..."));
        writeXlsx(*m_components.Query_ossz, m_arguments.date, path);
        break;
    }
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
    ReportRun run(parsed, executableFolder, console);
    return run.exec();
}

} // namespace vetrana
