/*
 * Starts the report program as a process of its own and judges it from outside: by its exit
 * status, its two output streams and the files it leaves. A fixture gives each test a new folder
 * for its settings and outputs; the stock database is loaded once and shared, so the tests must
 * leave its rows as they are. Outputs are read back with pdftotext, a spreadsheet reader and
 * PageFile, and compared with sums worked out from the ledger below. Success is status 0, a failed
 * run 1, wrong usage 2.
 */
#include "data/settings/IniFile.h"
#include "report/layout/ReportTexts.h"
#include "report/pages/Page.h"
#include "report/pages/PageFile.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/PgServer.h"
#include "tests/support/SpreadsheetReader.h"
#include "tests/support/TempDir.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vetrana {
namespace {

const QString stockDatabase = QStringLiteral("cli_stock");

// A pallet received into the own warehouse in November and again in December, crates held
// for others in November: on 30 November the report shows 12 pallets and 40 crates.
const char *const ledger = R"(
INSERT INTO mennyisegi_egyseg VALUES (1, 'db');
INSERT INTO raktar_nevek VALUES (0, 'nincs', 1), (1, 'Központi raktár', 1),
    (5, 'Idegen göngyöleg', 5);
INSERT INTO tetel VALUES
    (10, 'EUR raklap', '800x1200 mm', NULL, 'fa', 1, 6),
    (11, 'Sörösrekesz', 'zöld', NULL, NULL, 1, 6);
INSERT INTO raktar_mozgas_fej VALUES (1, '2026-11-10'), (2, '2026-12-05');
INSERT INTO raktar_mozgas VALUES
    (1, 1, 10, 12, 1234567.40, 0, 0, 1, 0, 1, 0, 0, 0),
    (2, 2, 11, 40, 8000.00, 0, 0, 5, 0, 1, 0, 0, 0),
    (3, 3, 10, 100, 50000.00, 0, 0, 1, 0, 2, 0, 0, 0);
)";

struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs vetrana-report with a home, runtime and cache folder of the test's own, under
// Hungarian settings and with no display platform named.
class ReportCli : public ::testing::Test
{
protected:
    // GoogleTest calls this once before the first test of the suite, not before each one, so the
    // rows loaded here are shared by all of them.
    static void SetUpTestSuite()
    {
        test::PgServer &server = test::PgServer::instance();
        server.createDatabase(stockDatabase);
        server.loadSchema(stockDatabase);
        server.exec(stockDatabase, QString::fromUtf8(ledger));
    }

    // One [DataBase1] section naming the stock database, ending in a line break so that callers
    // can append keys or further sections. The last three values go in with one arg() call, which
    // leaves a %4 inside one of them alone.
    static QString settingsFor(const QString &host, int port)
    {
        const test::PgServer &server = test::PgServer::instance();
        return QStringLiteral("[DataBase1]\nHost=%1\nPort=%2\nDatabase=%3\nProtocol=postgresql\n"
                              "User=%4\nPassword=%5\n")
            .arg(host)
            .arg(port)
            .arg(stockDatabase, server.superuser(), server.superuserPassword());
    }

    QString serverSettings() const
    {
        const test::PgServer &server = test::PgServer::instance();
        return m_dir.write("vetrana.ini", settingsFor(server.host(), server.port()).toUtf8());
    }

    QString runtimeFolder() const { return m_dir.file("run"); }

    // errorFile: where standard error goes instead of the result (a terminal, say).
    Result run(const QStringList &arguments, const QString &errorFile = {}) const
    {
        // mkpath() leaves the mode to the umask, often 0755, while the XDG rules ask for a runtime
        // folder only its owner can enter.
        QDir().mkpath(runtimeFolder());
        ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A platform named for the tests themselves would otherwise be passed on and hide whether
        // the program can do without one.
        environment.remove("QT_QPA_PLATFORM");
        environment.insert("HOME", m_dir.path());
        environment.insert("XDG_RUNTIME_DIR", runtimeFolder());
        environment.insert("XDG_CACHE_HOME", m_dir.file("cache"));
        environment.insert("LC_ALL", "hu_HU.UTF-8");
        // Last, so that a test's values win over those set above, and can also put back the
        // platform name just removed.
        for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
            environment.insert(it.key(), it.value());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        // With an error file nothing of standard error comes back through the process, so
        // result.err stays empty and the test reads the file instead.
        if (!errorFile.isEmpty())
            process.setStandardErrorFile(errorFile);
        process.start(m_program, arguments);
        EXPECT_TRUE(process.waitForFinished(120000)) << process.errorString().toStdString();
        Result result;
        // A crash or a killing signal gives -1, which cannot be mistaken for 0, 1 or 2, the
        // statuses the tests expect.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // The default date lies between the ledger's movements of 10 November and 5 December, so the
    // 100 pallets of December stay out.
    Result report(const QString &outName, const QString &date = QStringLiteral("2026-11-30"),
                  const QString &errorFile = {})
    {
        return run({"--ini", serverSettings(), "--date", date, "--out", m_dir.file(outName)},
                   errorFile);
    }

    // -layout keeps the words of a printed row on one line, so a row can be searched for as text,
    // and the dash sends the text to standard output.
    static QString pdfText(const QString &path)
    {
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", path, "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    // GoogleTest builds a new fixture for each test, so folder, program path and extra environment
    // do not carry over to the next one.
    test::TempDir m_dir;
    QString m_program = QStringLiteral(VETRANA_REPORT_BINARY);
    // Set for the runs on top of the test's own environment.
    QHash<QString, QString> m_environment;
};

// The Hungarian group separator is a no-break space; pdftotext may give either kind.
QString plainSpaces(QString text)
{
    return text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
}

std::string show(const Result &result)
{
    // Standard output and error go in with a single arg() call: one after the other, a %3 in the
    // program's own output would be filled with the error text.
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3")
        .arg(result.exitCode)
        .arg(result.out, result.err)
        .toStdString();
}

TEST_F(ReportCli, WritesThePrinterPagesAsPdf)
{
    const Result result = report("zaras.pdf");
    ASSERT_EQ(result.exitCode, 0) << show(result);
    const QString text = plainSpaces(pdfText(m_dir.file("zaras.pdf")));

    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    // Built with Qt rather than written out, as the short date form depends on the locale data Qt
    // carries.
    const QString date = hungarian.toString(QDate(2026, 11, 30), QLocale::ShortFormat);
    EXPECT_TRUE(text.contains("Vetrana")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Elszámolás dátum: ") + date)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Saját göngyöleg készlet"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("EUR raklap 800x1200 mm"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1 234 567"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Sörösrekesz zöld"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Végösszesen:"))) << text.toStdString();
    // The pallets' 1234567.40 and the crates' 8000.00 make 1242567.40, printed in whole forints.
    EXPECT_TRUE(text.contains(QStringLiteral("1 242 567"))) << text.toStdString();
    // Standard error is no terminal here: no progress line, and nothing else to say.
    EXPECT_TRUE(result.err.isEmpty()) << show(result);
}

TEST_F(ReportCli, TheSettlementDateChoosesTheMovements)
{
    const Result result = report("december.pdf", "2026-12-31");
    ASSERT_EQ(result.exitCode, 0) << show(result);
    const QString text = plainSpaces(pdfText(m_dir.file("december.pdf")));
    // By 31 December the second pallet movement counts too: 1234567.40 + 50000.00 = 1284567.40.
    // The crates' 8000.00 belong to another group and are not in this figure.
    EXPECT_TRUE(text.contains(QStringLiteral("1 284 567"))) << text.toStdString();
}

// A pseudo terminal; the test holds both ends open, so what was written stays readable.
class Terminal
{
public:
    Terminal()
        : m_master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        // grantpt() and unlockpt() have to come before the other end is opened. O_NOCTTY keeps the
        // terminal from becoming the test process's controlling one.
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo terminal");
        // ptsname() returns a buffer that a later call may overwrite, so the name is copied.
        m_name = QString::fromLocal8Bit(::ptsname(m_master));
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    }
    ~Terminal()
    {
        ::close(m_slave);
        ::close(m_master);
    }

    QString name() const { return m_name; }
    // Takes the bytes out of the terminal, so a second call gives only what came since. The master
    // end is non-blocking: once it is drained read() returns -1 and the loop stops; a blocking
    // read would wait for ever, as the test still holds the other end open.
    QByteArray written() const
    {
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        return bytes;
    }

private:
    int m_master;
    int m_slave;
    QString m_name;
};

TEST_F(ReportCli, ShowsAProgressLineOnATerminalAndClearsIt)
{
    const Terminal terminal;
    const Result result = report("zaras.pdf", "2026-11-30", terminal.name());
    ASSERT_EQ(result.exitCode, 0) << show(result);
    const QString written = QString::fromUtf8(terminal.written());
    // \r goes back to the start of the line and ESC [K clears to its end, so a shorter text leaves
    // nothing of a longer one behind.
    EXPECT_TRUE(written.contains(QStringLiteral("\rOldalak készítése: 100%\x1b[K")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("\rÍrás: 1 oldal\x1b[K"))) << written.toStdString();
    EXPECT_TRUE(written.endsWith(QStringLiteral("\r\x1b[K"))) << written.toStdString();
    // A line break would move the cursor on, and \r could not reach the old progress text any
    // more.
    EXPECT_FALSE(written.contains(u'\n')) << written.toStdString();
}

// Read back by another program, under Hungarian settings: numbers with a decimal point.
TEST_F(ReportCli, WritesTheSummaryAsWorkbook)
{
    const Result result = report("zaras.xlsx");
    ASSERT_EQ(result.exitCode, 0) << show(result);
    const QJsonObject cells
        = test::readWithSpreadsheetReader(m_dir.file("zaras.xlsx"))["cells"].toObject();
    // A cell that is missing gives an empty value, read as 0 or an empty text, so the expectation
    // fails and the test goes on.
    const auto value = [&](const char *reference) {
        return cells.value(QLatin1String(reference)).toObject().value(QStringLiteral("value"));
    };
    EXPECT_TRUE(value("A6").toString().startsWith(QStringLiteral("EUR raklap")));
    EXPECT_EQ(value("C6").toDouble(), 12);
    // The workbook keeps the fraction, 1234567.40, that the PDF rounds off.
    EXPECT_DOUBLE_EQ(value("D6").toDouble(), 1234567.40);
    EXPECT_EQ(value("A8").toString(),
              QStringLiteral("Itt lévő, más tulajdonában levő göngyöleg készlet"));
    EXPECT_DOUBLE_EQ(value("D9").toDouble(), 8000);
    EXPECT_DOUBLE_EQ(value("D11").toDouble(), 1242567.40);
}

TEST_F(ReportCli, WritesPagesThatLoadBack)
{
    const Result result = report("zaras.vtp");
    ASSERT_EQ(result.exitCode, 0) << show(result);
    const std::vector<Page> pages = PageFile::load(m_dir.file("zaras.vtp")).unpacked();
    ASSERT_EQ(pages.size(), 1u);
    QStringList texts;
    // Other kinds of page operation are skipped; get_if returns nullptr for them.
    for (const PageOp &op : pages.front().ops)
        if (const auto *text = std::get_if<TextOp>(&op))
            texts << plainSpaces(text->text);
    EXPECT_TRUE(texts.contains(QStringLiteral("Végösszesen:"))) << texts.join('|').toStdString();
    // The list's count() compares whole texts, so the grand total has to be one text on the page
    // and stand there once.
    EXPECT_EQ(texts.count(QStringLiteral("1 242 567")), 1) << texts.join('|').toStdString();
}

TEST_F(ReportCli, LeavesTheWindowsScratchFilesAloneAndRemovesItsOwn)
{
    const QString windowFolder = runtimeFolder() + QStringLiteral("/vetrana");
    QDir().mkpath(windowFolder);
    ::chmod(QFile::encodeName(windowFolder).constData(), 0700);
    // In the order entryList() gives, by name without regard to case, as the lists are compared as
    // they stand. A run's own folder holds files of these names too, so a run working in the
    // window's folder would disturb them.
    const QStringList windowFiles{"PARADOX.LCK", "vetrana.db"};
    for (const QString &name : windowFiles) {
        QFile file(windowFolder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the window's");
    }

    const Result result = report("zaras.pdf");
    ASSERT_EQ(result.exitCode, 0) << show(result);

    // Hidden entries count as well. Two names and nothing more also means that the run's own
    // vetrana-report-* folder is gone.
    EXPECT_EQ(QDir(windowFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              windowFiles);
    for (const QString &name : windowFiles) {
        QFile file(windowFolder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "the window's") << name.toStdString();
    }
}

// What a run killed outright left behind goes at the next run.
TEST_F(ReportCli, TheNextRunRemovesTheFolderOfARunKilledOutright)
{
    const QString killed = runtimeFolder() + QStringLiteral("/vetrana/vetrana-report-Ab12Cd/");
    QDir().mkpath(killed);
    for (const char *name : {"PARADOX.LCK", "vetrana.db"}) {
        QFile file(killed + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("rows of a killed run");
        // Written out before the time is set: bytes still buffered would reach the file at closing
        // and make its time now again.
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                         QFileDevice::FileModificationTime);
    }
    const Result result = report("zaras.pdf");
    ASSERT_EQ(result.exitCode, 0) << show(result);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_EQ(QDir(runtimeFolder() + QStringLiteral("/vetrana"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

// A copy of the program in a folder of its own, so the test decides what lies beside it.
TEST_F(ReportCli, ReadsTheSettingsFileBesideTheProgramAndDefaultsToToday)
{
    const QString folder = m_dir.file("bin");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Later runs of this test start the copy. QFile::copy() takes the permissions along, so it can
    // be executed.
    m_program = folder + QStringLiteral("/vetrana-report");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VETRANA_REPORT_BINARY), m_program));

    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    // Taken before the run; the date is read again afterwards, so that a run across midnight,
    // started on the 30th and finished on the 31st, may show either day.
    const QDate before = QDate::currentDate();
    // No settings file beside the program, or one that names no database: no blank report
    // that a month-end job would file as done.
    const QString besideTheProgram = folder + QStringLiteral("/vetrana.ini");
    const struct
    {
        const char *settings; // nullptr: no file
        QString message;
    } unconfigured[] = {
        {nullptr,
         "Nincs beállított adatbázis: a beállítási fájl nem található: " + besideTheProgram
             + ".\n"},
        {"[DataBase1]\nHost=localhost\n",
         "Nincs beállított adatbázis: a(z) " + besideTheProgram
             + QStringLiteral(
                 " egyik [DataBase1]–[DataBase6] szakaszában sincs Database= érték.\n")},
    };
    // The order matters: the case without a file comes first, while nothing has been written
    // beside the program yet.
    for (const auto &c : unconfigured) {
        SCOPED_TRACE(c.settings ? c.settings : "no file");
        if (c.settings)
            m_dir.write("bin/vetrana.ini", c.settings);
        const Result empty = run({"--out", m_dir.file("empty.pdf")});
        EXPECT_EQ(empty.exitCode, 1) << show(empty);
        // The whole of standard error is compared, so any further message fails the test.
        EXPECT_EQ(empty.err.toStdString(), c.message.toStdString());
        EXPECT_FALSE(QFileInfo::exists(m_dir.file("empty.pdf")));
    }
    // QFile::copy() does not overwrite: with the last case's file still there the server's
    // settings would never arrive.
    QFile::remove(besideTheProgram);

    QFile::copy(serverSettings(), besideTheProgram);
    const Result result = run({"--out", m_dir.file("today.pdf")});
    ASSERT_EQ(result.exitCode, 0) << show(result);
    const QString text = plainSpaces(pdfText(m_dir.file("today.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("EUR raklap"))) << text.toStdString();
    const QStringList subtitles{
        settlementSubtitle(before, hungarian),
        settlementSubtitle(QDate::currentDate(), hungarian),
    };
    EXPECT_TRUE(text.contains(subtitles.first()) || text.contains(subtitles.last()))
        << text.toStdString();
}

TEST_F(ReportCli, HelpAndVersion)
{
    const Result help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0) << show(help);
    EXPECT_TRUE(help.out.startsWith("Használat: vetrana-report [--ini FÁJL]")) << show(help);

    const Result version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0) << show(version);
    EXPECT_EQ(version.out, "vetrana-report 1.0.0\n") << show(version);
}

TEST_F(ReportCli, UsageErrorsExitWithTwoAndWriteNothing)
{
    struct Case
    {
        QStringList arguments;
        const char *message;
    };
    const QString out = m_dir.file("zaras.pdf");
    // Each message is the piece of the error text that has to point to the wrong argument. For the
    // time limits, 4294968 s is 4,294,968,000 ms, which wraps round 32 bits to 704 ms: a limit cut
    // down that way would look valid.
    const Case cases[] = {
        {{}, "--out"},
        {{"--date", "2026-11-30"}, "--out"},
        {{"--date", "2026-13-01", "--out", out}, "2026-13-01"},
        {{"--date", "30.11.2026", "--out", out}, "30.11.2026"},
        {{"--date"}, "--date"},
        {{"--ini=", "--out", out}, "--ini"},
        {{"--out", ""}, "--out"},
        {{"--verbose", "--out", out}, "--verbose"},
        {{"zaras.pdf"}, "zaras.pdf"},
        {{"--out", m_dir.file("zaras.doc")}, "zaras.doc"},
        {{"--out", m_dir.file("zaras")}, "zaras"},
        {{"--time-limit", "0", "--out", out}, "időkorlát: '0'"},
        {{"--time-limit=30m", "--out", out}, "időkorlát: '30m'"},
        // A timer counts milliseconds in an int: 2,147,484 s would overflow it.
        {{"--time-limit", "2147484", "--out", out}, "Túl nagy időkorlát: '2147484'"},
        {{"--time-limit", "4294968", "--out", out}, "Túl nagy időkorlát: '4294968'"},
        {{"--time-limit", "99999999999", "--out", out}, "Túl nagy időkorlát"},
        {{"--row-limit", "0", "--out", out}, "sorkorlát: '0'"},
        {{"--row-limit=1e6", "--out", out}, "sorkorlát: '1e6'"},
        {{"--row-limit", "1000000000001", "--out", out}, "sorkorlát: '1000000000001'"},
        {{"--breakdown", m_dir.file("zaras.txt")}, "zaras.txt"},
        {{"--breakdown"}, "--breakdown"},
    };
    for (const Case &c : cases) {
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << show(result);
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << show(result);
        EXPECT_TRUE(result.err.contains("Használat: vetrana-report")) << show(result);
        EXPECT_TRUE(result.out.isEmpty()) << show(result);
    }
    // The file names given as outputs above all start with zaras, and the bare zaras.pdf would
    // land here too, as the runs work in this folder; so one pattern finds whatever was written.
    EXPECT_EQ(QDir(m_dir.path()).entryList({"zaras*"}), QStringList());
}

// A port nobody listens on: taken from the system, then given back.
int closedPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port number asks the system for any free port, and getsockname() then tells which
    // one it was. listen() is never called, so a connection to it is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr *>(&address), length);
    ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

TEST_F(ReportCli, FailuresExitWithOneAndLeaveTheOutputAsItWas)
{
    struct Case
    {
        const char *name;
        QString settings;
        QString message;
    };
    // Opening a fifo for reading waits until someone opens it for writing, which nobody does here.
    // A run that just opened its settings would hang instead of failing.
    const QString fifo = m_dir.file("pipe.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString unreachable
        = m_dir.write("unreachable.ini", settingsFor("127.0.0.1", closedPort()).toUtf8());
    const QString noPort = m_dir.write(
        "noport.ini", "[DataBase1]\nHost=127.0.0.1\nDatabase=x\nProtocol=postgresql\n");
    // Port is given so that the missing Protocol is what the run fails on.
    const QString noDriver = m_dir.write("nodriver.ini", "[DataBase1]\nDatabase=x\nPort=0\n");
    const QString huge = m_dir.write("huge.ini", settingsFor("127.0.0.1", closedPort()).toUtf8());
    // Starts with well-formed settings and is filled up with zero bytes to one byte over the
    // limit, so its size has to be noticed for the expected message to appear.
    ASSERT_TRUE(QFile::resize(huge, IniFile::MaxFileSize + 1));
    const Case cases[] = {
        {"unreachable server", unreachable, "SQL Error: "},
        {"port without value", noPort, "'' is not a valid integer value."},
        {"no driver", noDriver, "Requested database driver was not found."},
        {"settings file unreadable", fifo,
         QStringLiteral("Betöltés hiba: %1 fájl betöltése megszakadt!").arg(fifo)},
        {"settings file over the size limit", huge,
         QStringLiteral("Betöltés hiba: %1 fájl betöltése megszakadt!").arg(huge)},
        {"settings file missing", m_dir.file("missing.ini"), "missing.ini"},
    };
    const QString out = m_dir.write("zaras.pdf", "last month's report");
    for (const Case &c : cases) {
        const Result result = run({"--ini", c.settings, "--out", out});
        EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << show(result);
        EXPECT_TRUE(result.err.contains(c.message)) << c.name << "\n" << show(result);
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // An output opened for writing straight away would have been emptied before the failure.
        EXPECT_EQ(file.readAll(), "last month's report") << c.name;
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList({"zaras*"}), QStringList{"zaras.pdf"});
}

TEST_F(ReportCli, GivesUpAfterTheTimeLimitNamingTheDatabaseItWaitedFor)
{
    test::PgServer &server = test::PgServer::instance();
    const QString hung = QStringLiteral("cli_hung");
    server.createHungStockDatabase(hung);
    // The first database answers and the second hangs, so the message must tell them apart.
    const QString settings = settingsFor(server.host(), server.port())
        + QStringLiteral("[DataBase2]\nHost=%1\nPort=%2\nDatabase=%3\nProtocol=postgresql\nUser=%"
                         "4\nPassword=%5\n")
              .arg(server.host())
              .arg(server.port())
              .arg(hung, server.superuser(), server.superuserPassword());
    // The progress line is written only to a terminal, and the test needs it to see how far each
    // database got.
    const Terminal terminal;
    const Result result = run({"--ini", m_dir.write("hung.ini", settings.toUtf8()), "--time-limit",
                               "2", "--out", m_dir.file("zaras.pdf")},
                              terminal.name());
    EXPECT_EQ(result.exitCode, 1);
    const QString written = QString::fromUtf8(terminal.written());
    EXPECT_TRUE(written.contains(
        QStringLiteral("Frissítés: DataBase1 kész (2 sor), DataBase2 lekérdezés...")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(
        QStringLiteral("Az időkorlát (2 másodperc) lejárt, válasz nélkül: DataBase2 (")
        + server.host() + " / cli_hung)"))
        << written.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_dir.file("zaras.pdf")));
}

// Connecting counts against the limit too, whatever libpq would wait: with PGCONNECT_TIMEOUT=0
// it would wait for a silent server for ever.
TEST_F(ReportCli, TheTimeLimitCoversConnectingToAServerThatNeverAnswers)
{
    const test::SilentListener silent;
    m_environment = {{"PGCONNECT_TIMEOUT", "0"}};
    QElapsedTimer took;
    took.start();
    const Result result
        = run({"--ini", m_dir.write("silent.ini", settingsFor("127.0.0.1", silent.port()).toUtf8()),
               "--time-limit", "2", "--out", m_dir.file("zaras.pdf")});
    // Two seconds of limit and at most one for starting and ending the program.
    EXPECT_LT(took.elapsed(), 3000);
    EXPECT_EQ(result.exitCode, 1) << show(result);
    EXPECT_TRUE(result.err.contains(
        QStringLiteral("Az időkorlát (2 másodperc) lejárt, válasz nélkül: DataBase1 (127.0.0.1 / ")
        + stockDatabase + ")"))
        << show(result);
    EXPECT_FALSE(QFileInfo::exists(m_dir.file("zaras.pdf")));
}

TEST_F(ReportCli, AnOutputThatCannotBeWrittenExitsWithOne)
{
    for (const char *name : {"zaras.pdf", "zaras.vtp", "zaras.xlsx"}) {
        const Result result = report(QStringLiteral("missing-folder/") + QLatin1String(name));
        EXPECT_EQ(result.exitCode, 1) << name << "\n" << show(result);
        EXPECT_TRUE(result.err.contains("missing-folder")) << name << "\n" << show(result);
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.file("missing-folder")));
}

// An inherited platform without a display aborted the tool outside its exit statuses.
TEST_F(ReportCli, RunsOffscreenWhateverPlatformTheEnvironmentNames)
{
    // run() puts these in after it has removed the platform name, so they reach the program: a
    // display platform with no display to open.
    m_environment = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    const Result result = report("zaras.pdf");
    ASSERT_EQ(result.exitCode, 0) << show(result);
    EXPECT_TRUE(QFileInfo(m_dir.file("zaras.pdf")).size() > 0);
}

// The destination is checked before anything else, so a mistake shows at once, not after the
// refresh: here no database is even asked (its port is closed, which would be the message).
TEST_F(ReportCli, ABadDestinationFailsAtOnceNamingTheFolder)
{
    const QString unreachable
        = m_dir.write("unreachable.ini", settingsFor("127.0.0.1", closedPort()).toUtf8());
    const QString file = m_dir.write("fajl", "x");
    QDir().mkpath(m_dir.file("mappa.pdf"));
    // In the last case --out is good and only --breakdown is wrong: both destinations are checked
    // before the work begins.
    const struct
    {
        const char *name;
        QStringList outputs;
        QString message;
    } cases[] = {
        {"missing folder",
         {"--out", m_dir.file("nincs/zaras.pdf")},
         "A kimenet mappája nem létezik: " + m_dir.file("nincs")},
        {"a file for a folder",
         {"--out", file + "/zaras.pdf"},
         "A kimenet mappája nem mappa: " + file},
        {"a folder for the file",
         {"--out", m_dir.file("mappa.pdf")},
         "A kimenet helyén egy mappa van: " + m_dir.file("mappa.pdf")},
        {"the breakdown's missing folder",
         {"--out", m_dir.file("zaras.pdf"), "--breakdown", m_dir.file("nincs/bontas.csv")},
         "A kimenet mappája nem létezik: " + m_dir.file("nincs")},
    };
    for (const auto &c : cases) {
        const Result result = run(QStringList{"--ini", unreachable} + c.outputs);
        EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << show(result);
        EXPECT_TRUE(result.err.contains(c.message)) << c.name << "\n" << show(result);
        EXPECT_FALSE(result.err.contains("SQL Error")) << c.name << "\n" << show(result);
    }
}

TEST_F(ReportCli, WarnsAboutSettingsThatWouldDropADatabaseSilently)
{
    const test::PgServer &server = test::PgServer::instance();
    // settingsFor() ends inside [DataBase1], so the appended key lands in that section. The space
    // in [DataBase 2] makes it the name of no database section, though it looks like one.
    const QString ini = m_dir.write("vetrana.ini",
                                    (settingsFor(server.host(), server.port()) + "Adatbazis=masik\n"
                                     + "[DataBase 2]\nDatabase=" + stockDatabase + "\n")
                                        .toUtf8());
    const Result result = run({"--ini", ini, "--date", "2026-11-30", "--out", m_dir.file("z.pdf")});
    // Warnings do not stop the run: the report is still made, from the database that was
    // understood.
    ASSERT_EQ(result.exitCode, 0) << show(result);
    EXPECT_TRUE(result.err.contains(ini
                                    + ": Figyelmeztetés: a [DataBase1] szakaszban ismeretlen "
                                      "kulcs: Adatbazis"))
        << show(result);
    EXPECT_TRUE(result.err.contains(ini
                                    + ": Figyelmeztetés: a [DataBase 2] szakasz nem "
                                      "adatbázis-szakasz"))
        << show(result);
}

// A name in another encoding than UTF-8 names that file, not another one.
TEST_F(ReportCli, AnOutputNameThatIsNotUtf8IsWrittenUnderItsOwnBytes)
{
    // run() does not serve here: QProcess encodes its arguments from QString, and a lone byte 0xE1
    // is not UTF-8. In the script $0 is the program, and octal 341 is 3*64 + 4*8 + 1 = 225, or
    // 0xE1.
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtimeFolder());
    environment.insert("LC_ALL", "hu_HU.UTF-8");
    QDir().mkpath(runtimeFolder());
    ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700);
    shell.setProcessEnvironment(environment);
    // The name's bytes reach the program through printf, as a shell gives them.
    shell.start(
        "sh",
        {"-c",
         "exec \"$0\" --ini \"$1\" --date 2026-11-30 --out \"$2/$(printf 'z\\341r\\341s.pdf')\"",
         m_program, serverSettings(), m_dir.path()});
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().constData();
    // Byte 0xE1: "á" in Latin-2 and Windows-1250, no UTF-8 at all.
    const QByteArray expected = QFile::encodeName(m_dir.path()) + "/z\xE1r\xE1s.pdf";
    // Asked with the raw bytes, as a QString name would be encoded again on the way. Zeroed first,
    // so that a failed stat() also fails the size check.
    struct stat info = {};
    EXPECT_EQ(::stat(expected.constData(), &info), 0)
        << QDir(m_dir.path()).entryList(QDir::Files).join(", ").toStdString();
    EXPECT_GT(info.st_size, 0);
    EXPECT_TRUE(
        QDir(m_dir.path()).entryList({".vetrana-report-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Beside the stock database: one in LATIN2 that holds the same pallets and an item of its own,
// and one that holds nothing.
const QString latin2Database = QStringLiteral("cli_latin2");
const QString emptyDatabase = QStringLiteral("cli_empty");
// The pallet has the same texts as in the stock ledger, so the report joins the two: 12 + 3 = 15
// pieces. Ő and ű exist in Latin-2 but not in Latin-1, so a mix-up of the two would show.
const char *const latin2Ledger = R"(
INSERT INTO mennyisegi_egyseg VALUES (1, 'db');
INSERT INTO raktar_nevek VALUES (0, 'nincs', 1), (1, 'Győri raktár', 1);
INSERT INTO tetel VALUES
    (10, 'EUR raklap', '800x1200 mm', NULL, 'fa', 1, 6),
    (12, 'Őszibarack láda', 'fűzfa', NULL, NULL, 1, 6);
INSERT INTO raktar_mozgas_fej VALUES (1, '2026-11-12');
INSERT INTO raktar_mozgas VALUES
    (1, 1, 10, 3, 300.30, 0, 0, 1, 0, 1, 0, 0, 0),
    (2, 1, 12, 7, 70.07, 0, 0, 1, 0, 1, 0, 0, 0);
)";

// The CSV's lines, split into fields; numbers read with their decimal comma.
struct CsvTable
{
    QList<QStringList> lines;

    // Checks for the UTF-8 byte order mark and drops its three bytes, then splits at CRLF; the
    // empty piece after the last line break is left out. Fields are split at every semicolon, so
    // the method suits fields that hold none.
    static CsvTable read(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        CsvTable table;
        for (const QString &line :
             QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts))
            table.lines.append(line.split(u';'));
        return table;
    }
    static std::optional<double> number(const QString &field)
    {
        if (field.isEmpty())
            return std::nullopt;
        return QString(field).replace(u',', u'.').toDouble();
    }
};

TEST_F(ReportCli, TheBreakdownByDatabaseMatchesTheReportToTheForint)
{
    test::PgServer &server = test::PgServer::instance();
    server.createDatabase(latin2Database, QStringLiteral("LATIN2"));
    server.loadSchema(latin2Database);
    server.exec(latin2Database, QString::fromUtf8(latin2Ledger));
    server.createDatabase(emptyDatabase);
    server.loadSchema(emptyDatabase);
    QString settings = settingsFor(server.host(), server.port());
    // Section 2 gets the empty database and section 3 the LATIN2 one, by renaming copies of the
    // first section.
    for (const auto &[n, name] : {std::pair{2, emptyDatabase}, {3, latin2Database}})
        settings += settingsFor(server.host(), server.port())
                        .replace("DataBase1", QStringLiteral("DataBase%1").arg(n))
                        .replace(stockDatabase, name);
    const QString ini = m_dir.write("harom.ini", settings.toUtf8());
    const QStringList common{"--ini", ini, "--date", "2026-11-30"};
    for (const QStringList &outputs : {QStringList{"--out", m_dir.file("zaras.xlsx")},
                                       QStringList{"--out", m_dir.file("zaras.pdf")},
                                       QStringList{"--breakdown", m_dir.file("bontas.csv")},
                                       QStringList{"--out", m_dir.file("egyutt.pdf"), "--breakdown",
                                                   m_dir.file("egyutt.csv")}}) {
        const Result result = run(common + outputs);
        ASSERT_EQ(result.exitCode, 0) << show(result);
    }
    // The breakdown written after the pages reads the same summary.
    EXPECT_EQ(CsvTable::read(m_dir.file("egyutt.csv")).lines,
              CsvTable::read(m_dir.file("bontas.csv")).lines);

    const CsvTable csv = CsvTable::read(m_dir.file("bontas.csv"));
    const QString label = QStringLiteral("DataBase%1 (") + server.host() + " / %2): ";
    ASSERT_EQ(csv.lines.size(), 1 + 8);
    EXPECT_EQ(csv.lines[0],
              (QStringList{"Név", "Mee", label.arg(1).arg(stockDatabase) + "Készlet",
                           label.arg(1).arg(stockDatabase) + "Készlet érték",
                           label.arg(2).arg(emptyDatabase) + "Készlet",
                           label.arg(2).arg(emptyDatabase) + "Készlet érték",
                           label.arg(3).arg(latin2Database) + "Készlet",
                           label.arg(3).arg(latin2Database) + "Készlet érték", "Készlet",
                           "Készlet érték"}));
    EXPECT_EQ(csv.lines[2].mid(0, 4),
              (QStringList{"EUR raklap 800x1200 mm  fa", "db", "12", "1234567,4"}));
    // The empty database leaves its fields blank on an item's line. 12 + 3 = 15 and 1234567.4 +
    // 300.3 = 1234867.7.
    EXPECT_EQ(csv.lines[2].mid(4), (QStringList{"", "", "3", "300,3", "15", "1234867,7"}));
    EXPECT_EQ(
        csv.lines[3],
        (QStringList{"Őszibarack láda fűzfa", "db", "", "", "", "", "7", "70,07", "7", "70,07"}));

    // Every line: the databases add up to the report's line, unrounded.
    for (const QStringList &line : csv.lines.mid(1)) {
        double ofDatabases = 0;
        for (const int column : {3, 5, 7})
            ofDatabases += CsvTable::number(line[column]).value_or(0);
        const std::optional<double> total = CsvTable::number(line[9]);
        if (total) {
            EXPECT_NEAR(ofDatabases, *total, 1e-6) << line.join(u';').toStdString();
        }
    }
    // The total lines are the printed report's subtotals and grand total, and the database that
    // holds nothing shows zero in each.
    const QString printed = plainSpaces(pdfText(m_dir.file("zaras.pdf")));
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    for (const int total : {4, 7, 8}) {
        SCOPED_TRACE(total);
        // A total line has to hold a number, as the optional is read without a test. 1242937.77 is
        // rounded to 1242938 before it is looked up in the printed text.
        const double value = *CsvTable::number(csv.lines[total][9]);
        const QString shown = plainSpaces(hungarian.toString(std::round(value), 'f', 0));
        EXPECT_TRUE(printed.contains(shown)) << shown.toStdString() << '\n'
                                             << printed.toStdString();
        EXPECT_EQ(csv.lines[total][5], QStringLiteral("0"));
    }
    // 1234567.40 + 8000.00 from the first database, 300.30 + 70.07 from the third.
    EXPECT_DOUBLE_EQ(*CsvTable::number(csv.lines[8][9]), 1242937.77);

    // The workbook's second sheet holds the same numbers, and Calc's sums agree with its totals.
    const QString sheetName = QStringLiteral("Adatbázisonként");
    const QJsonObject cells
        = test::readWithSpreadsheetReader(m_dir.file("zaras.xlsx"), sheetName)["cells"].toObject();
    for (int line = 1; line < csv.lines.size(); ++line) {
        for (int column = 2; column < 10; ++column) {
            const QString reference = QChar(u'A' + column) + QString::number(line + 1);
            const std::optional<double> expected = CsvTable::number(csv.lines[line][column]);
            const QJsonValue cell = cells[reference].toObject()["value"];
            // A blank field has to be a cell without a number, not one holding 0.
            EXPECT_EQ(cell.isDouble(), expected.has_value()) << reference.toStdString();
            if (expected) {
                EXPECT_EQ(cell.toDouble(), *expected) << reference.toStdString();
            }
        }
    }
    const QJsonArray checks
        = test::sumWithCalc(m_dir.file("zaras.xlsx"), sheetName)["checks"].toArray();
    // The count is needed too: on an empty list the loop below would pass without checking
    // anything.
    EXPECT_EQ(checks.size(), 4 * 3);
    for (const QJsonValue &check : checks)
        EXPECT_EQ(check["sum"].toString(), check["total"].toString())
            << check["column"].toString().toStdString() << check["row"].toInt();
}

// A psql session that holds the movements table locked, so a refresh waits on it.
class TableLock
{
public:
    TableLock()
    {
        const test::PgServer &server = test::PgServer::instance();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // psql takes the password from here instead of asking for it, which would stall the test.
        environment.insert("PGPASSWORD", server.superuserPassword());
        m_psql.setProcessEnvironment(environment);
        m_psql.start("psql",
                     {"-X", "-q", "-h", server.host(), "-p", QString::number(server.port()), "-U",
                      server.superuser(), "-d", stockDatabase});
        // The word comes back only after LOCK TABLE has been granted, so waiting for it means the
        // lock is held when the constructor ends. ACCESS EXCLUSIVE also holds up plain reads.
        m_psql.write("BEGIN; LOCK TABLE raktar_mozgas IN ACCESS EXCLUSIVE MODE; "
                     "SELECT 'locked';\n");
        while (!m_psql.readAllStandardOutput().contains("locked"))
            EXPECT_TRUE(m_psql.waitForReadyRead(10000));
    }
    ~TableLock()
    {
        // Gives the lock back and waits for psql to end, so the next TableLock and other tests
        // find the table free.
        m_psql.write("ROLLBACK;\n\\q\n");
        m_psql.closeWriteChannel();
        m_psql.waitForFinished(10000);
    }

private:
    QProcess m_psql;
};

// SIGINT, SIGTERM and SIGHUP end a run while it waits for a database: no output, no scratch
// folder, exit status 1, the signal named.
TEST_F(ReportCli, ASignalEndsTheRunWithoutOutputOrScratchFolder)
{
    const struct
    {
        int signal;
        const char *name;
    } signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto [signal, name] : signals) {
        // Taken anew in each round. Without the lock the small database would answer quickly and
        // the run might end before the signal.
        const TableLock lock;
        QDir().mkpath(runtimeFolder());
        ::chmod(QFile::encodeName(runtimeFolder()).constData(), 0700);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtimeFolder());
        environment.insert("LC_ALL", "hu_HU.UTF-8");
        // Not through run(), which returns only when the program has ended: the signal has to be
        // sent while it works.
        QProcess process;
        process.setProcessEnvironment(environment);
        const QString out = m_dir.file("zaras.pdf");
        process.start(m_program, {"--ini", serverSettings(), "--out", out});
        ASSERT_TRUE(process.waitForStarted());
        const QDir scratch(runtimeFolder() + "/vetrana");
        // The scratch folder is the sign that the run is under way; 200 rounds of 50 ms allow it
        // about 10 seconds.
        for (int i = 0; i < 200 && scratch.entryList({"vetrana-report-*"}, QDir::Dirs).isEmpty();
             ++i)
            QThread::msleep(50);
        ASSERT_FALSE(scratch.entryList({"vetrana-report-*"}, QDir::Dirs).isEmpty());
        // Time to get from making the folder to the wait on the locked table.
        QThread::msleep(300);
        ::kill(pid_t(process.processId()), signal);
        EXPECT_TRUE(process.waitForFinished(5000)) << signal;
        // NormalExit means that the program ended by itself; a signal left to its default action
        // would show as a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(process.exitCode(), 1) << signal;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("A futás megszakítva (%1)").arg(name)))
            << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << signal;
        EXPECT_EQ(scratch.entryList({"vetrana-report-*"}, QDir::Dirs), QStringList()) << signal;
    }
}

// The signals the process catches, from its SigCgt line in /proc; 0 while it cannot be read.
quint64 signalsCaught(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // SigCgt is a hexadecimal mask in which bit n - 1 stands for signal n; mid(7) skips the
    // label's seven characters.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

// The signal handlers are in place before anything else: a signal the moment they are, while
// the application object is still being built, ends the run its own way.
TEST_F(ReportCli, ASignalDuringStartUpEndsTheRunWithOne)
{
    QProcess process;
    process.start(m_program, {"--ini", serverSettings(), "--out", m_dir.file("zaras.pdf")});
    ASSERT_TRUE(process.waitForStarted());
    const auto pid = pid_t(process.processId());
    QElapsedTimer clock;
    clock.start();
    // SIGTERM is 15 on Linux, so its bit is 1 << 14, or 0x4000. The loop does not sleep between
    // looks, as a pause could let start-up go by. After 5 seconds the signal is sent anyway, and a
    // program with no handler then fails the NormalExit check.
    while (!(signalsCaught(pid) & (quint64(1) << (SIGTERM - 1))) && clock.elapsed() < 5000) { }
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("(SIGTERM)"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.file("zaras.pdf")));
}

} // namespace
} // namespace vetrana
