#include "tests/support/CupsServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace vetrana::test {

namespace {

const char *const genericPdfPpd = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
// Guards against a wedged service only; a healthy one answers in well under a second.
constexpr int serviceTimeoutMs = 60000;

void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

CupsServer &CupsServer::instance()
{
    static std::unique_ptr<CupsServer> server(new CupsServer);
    return *server;
}

CupsServer::CupsServer()
    : m_dir(QDir::tempPath() + QStringLiteral("/vetrana-cups-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a folder for the print service");
    for (const char *sub : {"spool/tmp", "cache", "state", "log", "ppd"})
        QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
    writeConfiguration();
    qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
    start();
    waitUntilListening();
}

CupsServer::~CupsServer()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        QThread::msleep(50);
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

QString CupsServer::socketPath() const
{
    return m_dir.filePath(QStringLiteral("cups.sock"));
}

void CupsServer::writeConfiguration() const
{
    const QString root = m_dir.path();
    // No authentication: only this binary can reach the socket's folder.
    writeFile(m_dir.filePath(QStringLiteral("cupsd.conf")),
              QStringLiteral("Listen %1\n"
                             "LogLevel info\n"
                             "WebInterface No\n"
                             "Browsing No\n"
                             "DefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                             "    Allow all\n  </Limit>\n</Policy>\n")
                  .arg(socketPath()));
    writeFile(m_dir.filePath(QStringLiteral("cups-files.conf")),
              QStringLiteral("ServerRoot %1\n"
                             "RequestRoot %1/spool\n"
                             "TempDir %1/spool/tmp\n"
                             "CacheDir %1/cache\n"
                             "StateDir %1/state\n"
                             "ErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\n"
                             "PageLog %1/log/page_log\n"
                             "Printcap %1/printcap\n"
                             "FileDevice Yes\n"
                             "Sandboxing Relaxed\n"
                             "SystemGroup root\n")
                  .arg(root));
}

void CupsServer::start()
{
    const QByteArray cupsd = "/usr/sbin/cupsd";
    const QByteArray conf = m_dir.filePath(QStringLiteral("cupsd.conf")).toLocal8Bit();
    const QByteArray files = m_dir.filePath(QStringLiteral("cups-files.conf")).toLocal8Bit();
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("cannot start cupsd");
    if (m_pid == 0) {
        // Dies with the test binary, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        ::execl(cupsd.constData(), "cupsd", "-f", "-c", conf.constData(), "-s", files.constData(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
}

void CupsServer::waitUntilListening()
{
    const QDeadlineTimer deadline(serviceTimeoutMs);
    while (!deadline.hasExpired()) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            throw std::runtime_error("cupsd ended at start:\n" + logTail().toStdString());
        }
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
        if (lpstat.waitForFinished(serviceTimeoutMs) && lpstat.exitCode() == 0
            && lpstat.readAllStandardOutput().contains("is running"))
            return;
        QThread::msleep(20);
    }
    throw std::runtime_error("cupsd does not answer:\n" + logTail().toStdString());
}

QString CupsServer::run(const QString &program, const QStringList &arguments) const
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(serviceTimeoutMs) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        throw std::runtime_error((program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))
                                  + QStringLiteral(" failed: ")
                                  + QString::fromLocal8Bit(tool.readAllStandardError())
                                  + QLatin1Char('\n') + logTail())
                                     .toStdString());
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

QString CupsServer::outputPath(const QString &queue) const
{
    return m_dir.filePath(queue + QStringLiteral(".pdf"));
}

void CupsServer::addPdfQueue(const QString &queue, bool makeDefault)
{
    run(QStringLiteral("lpadmin"),
        {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
         QStringLiteral("file://") + outputPath(queue), QStringLiteral("-P"),
         QString::fromLatin1(genericPdfPpd)});
    if (makeDefault)
        run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
}

void CupsServer::removeQueue(const QString &queue)
{
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
}

bool CupsServer::hasUnfinishedJobs(const QString &queue) const
{
    return !run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}).trimmed().isEmpty();
}

QByteArray CupsServer::takeOutput(const QString &queue)
{
    const QDeadlineTimer deadline(serviceTimeoutMs);
    while (hasUnfinishedJobs(queue)) {
        if (deadline.hasExpired())
            throw std::runtime_error("print jobs do not finish:\n" + logTail().toStdString());
        QThread::msleep(50);
    }
    QFile file(outputPath(queue));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.remove();
    return bytes;
}

QString CupsServer::logTail() const
{
    QFile log(m_dir.filePath(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QByteArray all = log.readAll();
    return QString::fromLocal8Bit(all.right(4000));
}

const testing::Environment *addPdfQueueBeforeTheTests(const QString &queue)
{
    class PrintService : public testing::Environment
    {
    public:
        explicit PrintService(QString queue)
            : m_queue(std::move(queue))
        {
        }
        void SetUp() override { CupsServer::instance().addPdfQueue(m_queue); }

    private:
        QString m_queue;
    };
    return testing::AddGlobalTestEnvironment(new PrintService(queue));
}

} // namespace vetrana::test
