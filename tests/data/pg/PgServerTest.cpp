#include "tests/support/PgServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <libpq-fe.h>
#include <memory>

namespace vetrana::test {
namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

Connection connectAs(const QString &host, const QString &user, const QString &password,
                     const QString &database)
{
    const QByteArray hostText = host.toUtf8(), userText = user.toUtf8(),
                     passwordText = password.toUtf8(), databaseText = database.toUtf8(),
                     portText = QByteArray::number(PgServer::instance().port());
    const char *keywords[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char *values[]
        = {hostText.constData(),     portText.constData(),     userText.constData(),
           passwordText.constData(), databaseText.constData(), nullptr};
    return Connection(PQconnectdbParams(keywords, values, 0), &PQfinish);
}

TEST(PgServer, AcceptsThePasswordOverTcpAndTheSocket)
{
    PgServer &server = PgServer::instance();
    server.createDatabase("server_smoke");
    server.createRole("smoke_user", "it's secret");
    server.exec("server_smoke", "CREATE TABLE t (a int); GRANT SELECT ON t TO smoke_user");
    for (const QString &host : {server.host(), server.socketDir()}) {
        Connection good = connectAs(host, "smoke_user", "it's secret", "server_smoke");
        EXPECT_EQ(PQstatus(good.get()), CONNECTION_OK) << PQerrorMessage(good.get());
        Connection bad = connectAs(host, "smoke_user", "wrong", "server_smoke");
        EXPECT_EQ(PQstatus(bad.get()), CONNECTION_BAD);
    }
}

TEST(PgServer, ReportsFailingStatements)
{
    EXPECT_THROW(PgServer::instance().exec("postgres", "SELECT * FROM no_such_table"),
                 std::runtime_error);
}

TEST(PgServer, LoadsTheTradingSystemSchema)
{
    PgServer &server = PgServer::instance();
    server.createDatabase("server_schema");
    server.loadSchema("server_schema");
    EXPECT_NO_THROW(server.exec("server_schema", "SELECT tetel.kod FROM tetel, raktar_mozgas_fej"));
}

// Run in a child copy of this binary: starts the server, says where it lives, then is
// killed outright (no handler of its own runs).
TEST(PgServerChild, CrashesWithTheServerRunning)
{
    if (qEnvironmentVariableIsEmpty("VETRANA_PG_CRASH_CHILD"))
        GTEST_SKIP() << "only run as the child of LeavesNothingBehindWhenTheBinaryCrashes";
    PgServer &server = PgServer::instance();
    QFile pidFile(server.socketDir() + "/data/postmaster.pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    std::cout << "folder=" << server.socketDir().toStdString()
              << "\npid=" << pidFile.readLine().trimmed().toStdString() << std::endl;
    raise(SIGKILL);
}

TEST(PgServer, LeavesNothingBehindWhenTheBinaryCrashes)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VETRANA_PG_CRASH_CHILD", "1");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=PgServerChild.CrashesWithTheServerRunning"});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QString folder;
    pid_t pid = 0;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("folder="))
            folder = QString::fromLocal8Bit(line.mid(7));
        if (line.startsWith("pid="))
            pid = line.mid(4).toInt();
    }
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_GT(pid, 0);

    // The watchdog cleans up on its own once the child is gone; give it ample time.
    for (int i = 0; i < 600 && (QFileInfo::exists(folder) || kill(pid, 0) == 0); ++i)
        QThread::msleep(50);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_NE(kill(pid, 0), 0) << "the server process is still running";
}

} // namespace
} // namespace vetrana::test
