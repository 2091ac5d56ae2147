#include "data/pg/PgConnection.h"

#include "PgTestDatabase.h"
#include "data/Error.h"
#include "data/pg/PgConnectParams.h"
#include "data/pg/PgOpenAtOnce.h"
#include "data/platform/SocketWait.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

TEST(PgConnection, OpensWithGoodSettingsAndOpeningAgainKeepsTheSession)
{
    auto connection = connectionTo(freshDatabase());
    EXPECT_FALSE(connection->connected());
    connection->open();
    ASSERT_TRUE(connection->connected());
    const int socket = connection->socketDescriptor();
    connection->open();
    EXPECT_EQ(connection->socketDescriptor(), socket);
    connection->close();
    EXPECT_FALSE(connection->connected());
}

TEST(PgConnection, WrongPasswordFailsWithTheServersTextAndNeverThePassword)
{
    const QString password = QStringLiteral("Sz3cret-Jelsz0");
    PgServer::instance().createRole("wrong_password_user", "the-right-one");
    auto connection = connectionTo("postgres", "wrong_password_user", password);
    const QString message = messageOf([&] { connection->open(); });
    EXPECT_TRUE(message.startsWith("SQL Error: ")) << message.toStdString();
    EXPECT_TRUE(message.contains("password authentication failed")) << message.toStdString();
    EXPECT_EQ(message, message.trimmed());
    EXPECT_FALSE(message.contains(password)) << message.toStdString();
    EXPECT_FALSE(connection->connected());
    EXPECT_EQ(connection->password(), password) << "settings are kept after a failure";
    EXPECT_EQ(connection->user(), "wrong_password_user");
}

TEST(PgConnection, ClosedPortIsRefusedAndTheConnectionStaysClosed)
{
    test::ClosedPort closed;
    auto connection = connectionTo("postgres");
    connection->setPort(closed.port());
    const QString message = messageOf([&] { connection->open(); });
    EXPECT_TRUE(message.startsWith("SQL Error: ")) << message.toStdString();
    EXPECT_FALSE(connection->connected());
    EXPECT_EQ(connection->port(), closed.port());
}

TEST(PgConnection, AConnectUnderWayIsSeenToEndWhenMadeAndWhenRefused)
{
    const test::ClosedPort closed;
    for (const bool refused : {false, true}) {
        auto connection = connectionTo("postgres");
        if (refused)
            connection->setPort(closed.port());
        ASSERT_EQ(connection->startOpening(), PgConnection::Opening::WaitWritable);
        const int socket = connection->socketDescriptor();
        const QDeadlineTimer deadline(5000);
        while (!connectHasEnded(socket) && !deadline.hasExpired())
            QThread::msleep(1);
        EXPECT_FALSE(deadline.hasExpired()) << "refused: " << refused;
    }
}

// The system's look-up of a host name cannot be cut short, so it runs beside the wait.
TEST(PgConnection, AHostNameIsLookedUpBesideTheWaitAndTheConnectionOpens)
{
    auto connection = connectionTo("postgres");
    connection->setHostName(QStringLiteral("localhost"));
    ASSERT_EQ(connection->startOpening(), PgConnection::Opening::WaitStarted);
    connection->close();
    // Closed while the look-up runs, it starts again from the beginning.
    const std::vector<PgOpenOutcome> outcomes = openAtOnce({connection.get()});
    EXPECT_FALSE(outcomes.front().failure) << outcomes.front().failure->message().toStdString();
    EXPECT_TRUE(connection->connected());
}

TEST(PgConnection, ProtocolNamesAreComparedExactly)
{
    const struct
    {
        const char *protocol;
        bool accepted;
    } cases[] = {
        {"postgresql-8", true},  {"postgresql", true},
        {"postgresql-7", true},  {"", false},
        {"PostgreSQL-8", false}, {"postgresql-8 ", false},
        {"POSTGRESQL", false},   {"postgresql-9", false},
        {"mysql", false},
    };
    const QString database = freshDatabase();
    for (const auto &c : cases) {
        auto connection = connectionTo(database);
        connection->setProtocol(c.protocol);
        const QString message = messageOf([&] { connection->open(); });
        EXPECT_EQ(connection->connected(), c.accepted) << c.protocol;
        EXPECT_EQ(message, c.accepted ? "(no error)" : "Requested database driver was not found")
            << c.protocol;
    }
}

TEST(PgConnectParams, HandsEachSettingToItsOwnKeywordAndLeavesEmptyOnesOut)
{
    const PgConnectParams full("db.example", 6543, "host=evil dbname=other", "bérszámfejtő",
                               " pass word ");
    EXPECT_EQ(full.value("host"), "db.example");
    EXPECT_EQ(full.value("port"), "6543");
    EXPECT_EQ(full.value("dbname"), "host=evil dbname=other");
    EXPECT_EQ(full.value("user"), QString("bérszámfejtő").toUtf8());
    EXPECT_EQ(full.value("password"), " pass word ");

    const PgConnectParams sparse("", 0, "stock", "", "");
    EXPECT_EQ(sparse.value("port"), "5432") << "port 0 stands for the default port";
    EXPECT_EQ(sparse.value("dbname"), "stock");
    EXPECT_FALSE(sparse.value("host"));
    EXPECT_FALSE(sparse.value("user"));
    EXPECT_FALSE(sparse.value("password"));
    int count = 0;
    while (sparse.keywords()[count])
        ++count;
    EXPECT_EQ(sparse.values()[count], nullptr);
    // Port and database, and the time-outs and keep-alives of a connection that must not hang.
    EXPECT_EQ(count, 2 + 6);
    EXPECT_EQ(sparse.value("connect_timeout"), "10");
    EXPECT_EQ(sparse.value("keepalives"), "1");
    EXPECT_EQ(sparse.value("tcp_user_timeout"), "30000");
}

TEST(PgConnection, DatabaseNameIsNotReadAsAConnectionString)
{
    PgServer &server = PgServer::instance();
    server.createDatabase("host=nowhere.invalid dbname=postgres");
    auto connection = connectionTo("host=nowhere.invalid dbname=postgres");
    connection->open();
    EXPECT_TRUE(connection->connected());
}

// Sets an environment variable for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QString &value)
        : m_name(name)
        , m_previous(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        if (m_previous.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_previous);
    }

private:
    const char *m_name;
    QByteArray m_previous;
};

TEST(PgConnection, EmptySettingsLeaveItToLibpqsDefaults)
{
    PgServer &server = PgServer::instance();
    server.createRole("defaults_user", "from the file");
    TempDir folder;
    const QString file = folder.write("pgpass", QByteArray("*:*:*:defaults_user:from the file\n"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const ScopedEnvironment passwordFile("PGPASSFILE", file);
    const ScopedEnvironment host("PGHOST", server.host());
    const ScopedEnvironment user("PGUSER", "defaults_user");

    PgConnection connection;
    connection.setProtocol("postgresql");
    connection.setPort(server.port());
    connection.setDatabase("postgres");
    EXPECT_NO_THROW(connection.open());
    ASSERT_TRUE(connection.connected());
    const PgResult who = connection.execute("SELECT current_user::text", {});
    EXPECT_EQ(who.value(0, 0), "defaults_user");
}

TEST(PgConnection, LostSessionIsNoticedAndTheNextStatementReconnects)
{
    const QString database = freshDatabase();
    auto connection = connectionTo(database);
    connection->open();
    PgServer::instance().dropConnections(database);
    const QString message = messageOf([&] { connection->execute("SELECT 1", {}); });
    EXPECT_TRUE(message.startsWith("SQL Error: ")) << message.toStdString();
    EXPECT_EQ(message, message.trimmed());
    EXPECT_FALSE(connection->connected());
    const PgResult again = connection->execute("SELECT 1", {});
    EXPECT_EQ(again.rowCount(), 1);
    EXPECT_TRUE(connection->connected());
}

TEST(PgConnection, SessionEndedDuringAStatementFailsItAndTheNextReconnects)
{
    const QString database = freshDatabase();
    auto connection = connectionTo(database);
    connection->sendQuery("SELECT pg_sleep(600)", {});
    PgServer::instance().dropConnections(database);
    const QString message = messageOf([&] { connection->takeResult(); });
    EXPECT_TRUE(message.startsWith("SQL Error: ")) << message.toStdString();
    EXPECT_FALSE(connection->connected());
    EXPECT_EQ(connection->execute("SELECT 2", {}).value(0, 0), "2");
}

TEST(PgConnection, CopyStatementFailsInsteadOfHoldingTheSession)
{
    auto connection = connectionTo(freshDatabase());
    EXPECT_EQ(messageOf([&] { connection->execute("COPY (SELECT 1) TO STDOUT", {}); }),
              "SQL Error: COPY statements are not supported");
    EXPECT_EQ(connection->execute("SELECT 3", {}).value(0, 0), "3");
}

TEST(PgConnection, ResultCanBeCollectedWithoutBlocking)
{
    auto connection = connectionTo(freshDatabase());
    connection->sendQuery("SELECT pg_sleep(0.05), 42 AS answer", {});
    int rounds = 0;
    while (connection->isBusy()) {
        waitUntilReadable(connection->socketDescriptor());
        connection->consumeInput();
        ++rounds;
    }
    EXPECT_GT(rounds, 0) << "the result cannot have been there at once";
    const PgResult result = connection->takeResult();
    ASSERT_EQ(result.rowCount(), 1);
    EXPECT_EQ(result.value(0, 1), "42");
}

} // namespace
} // namespace vetrana::test
