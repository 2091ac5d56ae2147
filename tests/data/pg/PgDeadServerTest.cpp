#include "PgTestDatabase.h"
#include "data/pg/PgAsyncSession.h"
#include "data/pg/PgConnectParams.h"
#include "data/pg/PgConnection.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace vetrana::test {
namespace {

// Sets an environment variable for as long as it lives.
class EnvironmentValue
{
public:
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~EnvironmentValue() { qunsetenv(m_name); }

private:
    const char *m_name;
};

// A firewall rule on the loopback interface that drops every packet to and from one TCP
// port, as a host that vanishes from the network would; removed when it goes.
class DroppedPort
{
public:
    // Why such a rule cannot be made here, or nothing when it can.
    static std::optional<std::string> unavailable()
    {
        if (geteuid() != 0)
            return "dropping packets takes a firewall rule, which only root may make";
        if (QProcess::execute("nft", {"list", "tables"}) != 0)
            return "nft (Debian's nftables, installed by scripts/bootstrap) does not run here";
        return std::nullopt;
    }

    explicit DroppedPort(int port)
        : m_table(QStringLiteral("vetrana_test_%1").arg(getpid()))
    {
        const QString rules = QStringLiteral("table inet %1 {\n"
                                             "  chain input {\n"
                                             "    type filter hook input priority -10;\n"
                                             "    iifname \"lo\" tcp dport %2 drop\n"
                                             "    iifname \"lo\" tcp sport %2 drop\n"
                                             "  }\n"
                                             "}\n")
                                  .arg(m_table)
                                  .arg(port);
        QProcess nft;
        nft.start("nft", {"-f", "-"});
        nft.write(rules.toUtf8());
        nft.closeWriteChannel();
        nft.waitForFinished();
        m_made = nft.exitStatus() == QProcess::NormalExit && nft.exitCode() == 0;
    }
    ~DroppedPort()
    {
        if (m_made)
            QProcess::execute("nft", {"delete", "table", "inet", m_table});
    }
    bool made() const { return m_made; }

private:
    QString m_table;
    bool m_made = false;
};

// What a session ended with, and after how long.
struct Ending
{
    std::optional<QString> failure;
    qint64 ms = 0;
};

// Runs a session on the connection, calling `whenSent` once the statement has gone out.
Ending runSession(PgConnection &connection, const QString &statement,
                  const std::function<void()> &whenSent = {})
{
    Ending ending;
    PgAsyncSession::Callbacks callbacks{
        [] {},
        [&](int) {
            if (whenSent)
                whenSent();
        },
        [](int, PgResult) {},
        [&](int, const Error &failure) { ending.failure = failure.message(); },
        [](int, PgResult) {
        }};
    PgAsyncSession session(connection, {{statement, {}}}, callbacks);
    QElapsedTimer clock;
    clock.start();
    session.start();
    waitForAll({&session});
    ending.ms = clock.elapsed();
    return ending;
}

// Short time-outs from a service file, which must win over the program's own.
class ServiceFile
{
public:
    ServiceFile()
        : m_file(m_dir.write("pg_service.conf",
                             "[vetrana_test]\n"
                             "keepalives_idle=1\n"
                             "keepalives_interval=1\n"
                             "keepalives_count=2\n"
                             "tcp_user_timeout=1500\n"))
        , m_serviceFile("PGSERVICEFILE", QFile::encodeName(m_file))
        , m_service("PGSERVICE", "vetrana_test")
    {
    }

private:
    TempDir m_dir;
    QString m_file;
    EnvironmentValue m_serviceFile;
    EnvironmentValue m_service;
};

TEST(PgTimeouts, TheUsersEnvironmentAndServiceFileWinOverTheProgramsOwn)
{
    auto connection = connectionTo(freshDatabase());
    connection->open();
    EXPECT_EQ(connection->connectTimeoutSeconds(), 10);
    connection->close();
    {
        const EnvironmentValue timeout("PGCONNECT_TIMEOUT", "3");
        const ServiceFile service;
        const PgConnectParams params("h", 0, "d", "u", "p");
        for (const char *keyword : {"connect_timeout", "keepalives_idle", "keepalives_interval",
                                    "keepalives_count", "tcp_user_timeout"})
            EXPECT_FALSE(params.value(keyword)) << keyword;
        EXPECT_EQ(params.value("keepalives"), "1");
        connection->open();
        EXPECT_EQ(connection->connectTimeoutSeconds(), 3);
    }
}

TEST(PgTimeouts, AHostThatNeverAnswersFailsAfterTheConnectTimeout)
{
    if (const auto reason = DroppedPort::unavailable())
        GTEST_SKIP() << *reason;
    const QString database = freshDatabase();
    const DroppedPort dropped(PgServer::instance().port());
    ASSERT_TRUE(dropped.made());
    const EnvironmentValue timeout("PGCONNECT_TIMEOUT", "2");
    auto connection = connectionTo(database);
    const Ending ending = runSession(*connection, "SELECT 1");
    ASSERT_TRUE(ending.failure);
    EXPECT_EQ(*ending.failure, "SQL Error: timeout expired");
    EXPECT_GE(ending.ms, 1900);
    EXPECT_LT(ending.ms, 15000);
    EXPECT_FALSE(connection->connected());
}

TEST(PgTimeouts, AHostThatVanishesMidQueryFailsOnceTheKeepAlivesGoUnanswered)
{
    if (const auto reason = DroppedPort::unavailable())
        GTEST_SKIP() << *reason;
    const ServiceFile service;
    auto connection = connectionTo(freshDatabase());
    std::optional<DroppedPort> dropped;
    const Ending ending = runSession(*connection, "SELECT pg_sleep(60)",
                                     [&] { dropped.emplace(PgServer::instance().port()); });
    ASSERT_TRUE(dropped && dropped->made());
    ASSERT_TRUE(ending.failure);
    EXPECT_TRUE(ending.failure->startsWith("SQL Error: ")) << ending.failure->toStdString();
    EXPECT_LT(ending.ms, 20000);
    EXPECT_FALSE(connection->connected());
}

TEST(PgTimeouts, CancellingEndsTheWaitForAServerThatNeverAnswersAtOnce)
{
    if (const auto reason = DroppedPort::unavailable())
        GTEST_SKIP() << *reason;
    auto connection = connectionTo(freshDatabase());
    connection->open();
    const DroppedPort dropped(PgServer::instance().port());
    ASSERT_TRUE(dropped.made());
    PgAsyncSession session(*connection, {{"SELECT 1", {}}},
                           {[] {}, [](int) {}, [](int, PgResult) {}, [](int, const Error &) {},
                            [](int, PgResult) {
                            }});
    session.start();
    QTimer::singleShot(300, &session, &PgAsyncSession::cancel);
    QElapsedTimer clock;
    clock.start();
    waitForAll({&session});
    // The cancel request cannot reach the server either; closing does not wait for it.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(connection->connected());
}

} // namespace
} // namespace vetrana::test
