#include "tests/support/PgServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <libpq-fe.h>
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

QString generatedPassword()
{
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / sizeof(quint32));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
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

QString quotedIdentifier(const QString &name)
{
    return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"';
}

QString quotedLiteral(const QString &text)
{
    return '\'' + QString(text).replace('\'', QStringLiteral("''")) + '\'';
}

} // namespace

class PgServer::Cluster
{
public:
    Cluster();
    ~Cluster();

    QString folder;
    QString password = generatedPassword();
    int port = 0;

    // With utf8 set the statements are read as UTF-8, else in the database's own encoding.
    void exec(const QString &database, const QByteArray &sql, bool utf8) const;

private:
    void makeFolder();
    void startWatchdog();
    void handFolderToServiceAccount(const QString &path) const;
    void runTool(const QString &tool, const QStringList &arguments) const;
    bool tryStart(int candidatePort);
    void initCluster();
    void start();

    QString dataDir() const { return folder + "/data"; }
    QString logFile() const { return folder + "/server.log"; }

    pid_t m_watchdog = -1;
    int m_watchdogPipe = -1;
};

PgServer::Cluster::Cluster()
{
    makeFolder();
    startWatchdog();
    initCluster();
    start();
}

// Closing the pipe tells the watchdog to stop the server and remove the folder;
// a crash of this process closes it just the same.
PgServer::Cluster::~Cluster()
{
    if (m_watchdogPipe >= 0)
        close(m_watchdogPipe);
    if (m_watchdog > 0) {
        int status = 0;
        while (waitpid(m_watchdog, &status, 0) < 0 && errno == EINTR) { }
    }
}

void PgServer::Cluster::makeFolder()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + "/vetrana-pg-XXXXXX");
    if (!mkdtemp(pattern.data()))
        fail("cannot create a temporary folder");
    folder = QFile::decodeName(pattern);
    handFolderToServiceAccount(folder);
}

void PgServer::Cluster::handFolderToServiceAccount(const QString &path) const
{
    if (!runningAsRoot())
        return;
    const passwd *account = getpwnam(serviceAccount);
    if (!account)
        fail("running as root, but there is no account \"postgres\" to run the server");
    if (chown(QFile::encodeName(path).constData(), account->pw_uid, account->pw_gid) != 0)
        fail("cannot hand " + path + " to the account \"postgres\"");
}

void PgServer::Cluster::startWatchdog()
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
                                QFile::encodeName(folder)};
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
        QDir(folder).removeRecursively();
        fail("cannot start the watchdog process");
    }
}

void PgServer::Cluster::runTool(const QString &tool, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder);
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

void PgServer::Cluster::initCluster()
{
    const QString passwordFile = folder + "/superuser-password";
    {
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(password.toUtf8() + '\n') <= 0)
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
                 + QFile::encodeName(folder)
                 + "'\n"
                   "fsync = off\n"
                   "synchronous_commit = off\n"
                   "full_page_writes = off\n"
                   "shared_buffers = 16MB\n"
                   "max_connections = 40\n");
}

bool PgServer::Cluster::tryStart(int candidatePort)
{
    try {
        runTool("pg_ctl",
                {"start", "--wait", "--timeout", "60", "--pgdata", dataDir(), "--log", logFile(),
                 "-o", "-p " + QString::number(candidatePort)});
        port = candidatePort;
        return true;
    } catch (const std::runtime_error &) {
        QFile log(logFile());
        const QByteArray text = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        if (text.contains("could not bind") || text.contains("could not create any TCP/IP"))
            return false;
        fail("the server did not start: " + QString::fromLocal8Bit(text));
    }
}

void PgServer::Cluster::start()
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (tryStart(freePort()))
            return;
    }
    fail("no port could be bound after ten tries");
}

void PgServer::Cluster::exec(const QString &database, const QByteArray &sql, bool utf8) const
{
    const QByteArray portText = QByteArray::number(port);
    const QByteArray databaseName = database.toUtf8();
    const QByteArray passwordText = password.toUtf8();
    const char *keywords[]
        = {"host", "port", "user", "password", "dbname", "client_encoding", nullptr};
    const char *values[] = {"127.0.0.1",
                            portText.constData(),
                            "postgres",
                            passwordText.constData(),
                            databaseName.constData(),
                            utf8 ? "UTF8" : nullptr,
                            nullptr};
    PGconn *connection = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(connection));
        PQfinish(connection);
        fail("cannot connect to " + database + ": " + message);
    }
    PGresult *result = PQexec(connection, sql.constData());
    const ExecStatusType status = PQresultStatus(result);
    const QString message = QString::fromUtf8(PQresultErrorMessage(result));
    PQclear(result);
    PQfinish(connection);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail("on " + database + ": " + message + "while running: " + QString::fromUtf8(sql));
}

PgServer &PgServer::instance()
{
    static std::unique_ptr<PgServer> server;
    static std::string failure;
    if (!server && failure.empty()) {
        try {
            server.reset(new PgServer);
        } catch (const std::exception &error) {
            failure = error.what();
        }
    }
    if (!server)
        throw std::runtime_error(failure);
    return *server;
}

PgServer::PgServer()
    : m_cluster(std::make_unique<Cluster>())
{
}

PgServer::~PgServer() = default;

int PgServer::port() const
{
    return m_cluster->port;
}

QString PgServer::socketDir() const
{
    return m_cluster->folder;
}

QString PgServer::superuserPassword() const
{
    return m_cluster->password;
}

void PgServer::createDatabase(const QString &name, const QString &encoding)
{
    exec(QStringLiteral("postgres"),
         "CREATE DATABASE " + quotedIdentifier(name) + " TEMPLATE template0 ENCODING "
             + quotedLiteral(encoding) + " LC_COLLATE 'C' LC_CTYPE 'C'");
}

void PgServer::createRole(const QString &name, const QString &password, const QString &options)
{
    exec(QStringLiteral("postgres"),
         "CREATE ROLE " + quotedIdentifier(name) + " LOGIN PASSWORD " + quotedLiteral(password)
             + ' ' + options);
}

void PgServer::exec(const QString &database, const QString &sql)
{
    m_cluster->exec(database, sql.toUtf8(), true);
}

void PgServer::execBytes(const QString &database, const QByteArray &sql)
{
    m_cluster->exec(database, sql, false);
}

void PgServer::loadSchema(const QString &database)
{
    QFile schema(QStringLiteral(VETRANA_SOURCE_DIR "/demo/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        fail("cannot read " + schema.fileName());
    m_cluster->exec(database, schema.readAll(), true);
}

void PgServer::dropConnections(const QString &database)
{
    exec(QStringLiteral("postgres"),
         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
             + quotedLiteral(database) + " AND pid <> pg_backend_pid()");
}

void PgServer::createHungStockDatabase(const QString &name)
{
    createDatabase(name);
    loadSchema(name);
    exec(name, QStringLiteral(R"(
ALTER TABLE raktar_nevek RENAME TO raktar_nevek_adat;
CREATE FUNCTION var_tiz_percet() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    PERFORM pg_sleep(600);
    RETURN true;
END $$;
CREATE VIEW raktar_nevek AS SELECT * FROM raktar_nevek_adat WHERE var_tiz_percet();
INSERT INTO raktar_nevek_adat VALUES (901, 'Saját', 1), (905, 'Idegen', 5);
INSERT INTO mennyisegi_egyseg VALUES (901, 'db');
INSERT INTO tetel VALUES (901, 'Várakozó', NULL, NULL, NULL, 901, 6);
INSERT INTO raktar_mozgas_fej VALUES (901, '2000-01-01');
INSERT INTO raktar_mozgas VALUES (901, 901, 901, 1, 0, 0, 0, 901, 0, 901, 0, 0, 0),
    (902, 902, 901, 1, 0, 0, 0, 905, 0, 901, 0, 0, 0);
)"));
}

} // namespace vetrana::test
