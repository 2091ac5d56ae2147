#include "tests/support/PgCluster.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vetrana::test {

namespace {

const QString binDir = QStringLiteral("/usr/lib/postgresql/15/bin");
// The server refuses to run as root; it then runs as this account.
const char *const serviceAccount = "postgres";

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(("test server: " + what).toStdString());
}

bool runningAsRoot()
{
    return geteuid() == 0;
}

// A port nobody listens on right now; another process may still take it first,
// so starting the server retries with a new one.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("socket() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    close(fd);
    if (!ok)
        fail("no free port on 127.0.0.1");
    return ntohs(address.sin_port);
}

class OwnCluster : public PgCluster
{
public:
    explicit OwnCluster(const QString &superuserPassword);
    ~OwnCluster() override;

    int port() const override { return m_port; }
    QString folder() const override { return m_folder; }

private:
    void makeFolder();
    void startWatchdog();
    void handFolderToServiceAccount(const QString &path) const;
    void runTool(const QString &tool, const QStringList &arguments) const;
    bool tryStart(int candidatePort);
    void initCluster();
    void start();

    QString dataDir() const { return m_folder + "/data"; }
    QString logFile() const { return m_folder + "/server.log"; }

    QString m_folder;
    QString m_password;
    int m_port = 0;
    pid_t m_watchdog = -1;
    int m_watchdogPipe = -1;
};

OwnCluster::OwnCluster(const QString &superuserPassword)
    : m_password(superuserPassword)
{
    makeFolder();
    startWatchdog();
    initCluster();
    start();
}

// Closing the pipe tells the watchdog to stop the server and remove the folder;
// a crash of this process closes it just the same.
OwnCluster::~OwnCluster()
{
    if (m_watchdogPipe >= 0)
        close(m_watchdogPipe);
    if (m_watchdog > 0) {
        int status = 0;
        while (waitpid(m_watchdog, &status, 0) < 0 && errno == EINTR) { }
    }
}

void OwnCluster::makeFolder()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + "/vetrana-pg-XXXXXX");
    if (!mkdtemp(pattern.data()))
        fail("cannot create a temporary folder");
    m_folder = QFile::decodeName(pattern);
    handFolderToServiceAccount(m_folder);
}

void OwnCluster::handFolderToServiceAccount(const QString &path) const
{
    if (!runningAsRoot())
        return;
    const passwd *account = getpwnam(serviceAccount);
    if (!account)
        fail("running as root, but there is no account \"postgres\" to run the server");
    if (chown(QFile::encodeName(path).constData(), account->pw_uid, account->pw_gid) != 0)
        fail("cannot hand " + path + " to the account \"postgres\"");
}

void OwnCluster::startWatchdog()
{
    // Waits for end of input, then stops the server at once and removes the folder.
    static const char script[] = "read -r _\n"
                                 "d=$1; shift\n"
                                 "if [ -f \"$d/data/postmaster.pid\" ]; then\n"
                                 "  \"$@\" stop -D \"$d/data\" -m immediate -w\n"
                                 "fi\n"
                                 "rm -rf \"$d\"\n";
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe2() failed");

    QList<QByteArray> arguments{"/bin/sh", "-c", script, "vetrana-pg-watchdog",
                                QFile::encodeName(m_folder)};
    if (runningAsRoot())
        arguments << "runuser"
                  << "-u" << serviceAccount << "--";
    arguments << QFile::encodeName(binDir + "/pg_ctl");
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Its own session: a signal to this process group must not take the watchdog with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int rc = posix_spawn(&m_watchdog, "/bin/sh", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    m_watchdogPipe = fds[1];
    if (rc != 0) {
        m_watchdog = -1;
        QDir(m_folder).removeRecursively();
        fail("cannot start the watchdog process");
    }
}

void OwnCluster::runTool(const QString &tool, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_folder);
    if (runningAsRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{"-u", serviceAccount, "--", binDir + '/' + tool} + arguments);
    else
        process.start(binDir + '/' + tool, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        fail(tool + " failed: " + QString::fromLocal8Bit(process.readAll()));
    }
}

void OwnCluster::initCluster()
{
    const QString passwordFile = m_folder + "/superuser-password";
    {
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_password.toUtf8() + '\n') <= 0)
            fail("cannot write " + passwordFile);
    }
    handFolderToServiceAccount(passwordFile);
    runTool("initdb",
            {"--pgdata", dataDir(), "--username", "postgres", "--pwfile", passwordFile, "--auth",
             "scram-sha-256", "--encoding", "UTF8", "--locale", "C", "--no-sync",
             "--no-instructions"});
    QFile::remove(passwordFile);

    QFile config(dataDir() + "/postgresql.conf");
    if (!config.open(QIODevice::Append))
        fail("cannot extend postgresql.conf");
    config.write("listen_addresses = '127.0.0.1'\n"
                 "unix_socket_directories = '"
                 + QFile::encodeName(m_folder)
                 + "'\n"
                   "fsync = off\n"
                   "synchronous_commit = off\n"
                   "full_page_writes = off\n"
                   "shared_buffers = 16MB\n"
                   "max_connections = 40\n");
}

bool OwnCluster::tryStart(int candidatePort)
{
    try {
        runTool("pg_ctl",
                {"start", "--wait", "--timeout", "60", "--pgdata", dataDir(), "--log", logFile(),
                 "-o", "-p " + QString::number(candidatePort)});
        m_port = candidatePort;
        return true;
    } catch (const std::runtime_error &) {
        QFile log(logFile());
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        if (text.contains("could not bind") || text.contains("could not create any TCP/IP"))
            return false;
        fail("the server did not start: " + QString::fromLocal8Bit(text));
    }
}

void OwnCluster::start()
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (tryStart(freePort()))
            return;
    }
    fail("no port could be bound after ten tries");
}

} // namespace

std::unique_ptr<PgCluster> PgCluster::start(const QString &superuserPassword)
{
    return std::make_unique<OwnCluster>(superuserPassword);
}

} // namespace vetrana::test
