#include "data/pg/PgFailureCause.h"

#include "PgTestDatabase.h"
#include "data/Error.h"
#include "data/pg/PgOpenAtOnce.h"
#include "tests/support/LoopbackPort.h"

#include <QElapsedTimer>

#include <functional>
#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

// The failure of opening, or of running a statement on, a connection: its text and cause.
struct Failure
{
    QString message;
    QString cause;
};

Failure failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &error) {
        return {error.message(), error.cause()};
    }
    return {QStringLiteral("(no error)"), {}};
}

Failure failureOpeningAtOnce(PgConnection &connection)
{
    const std::vector<PgOpenOutcome> outcomes = openAtOnce({&connection});
    if (!outcomes.front().failure)
        return {QStringLiteral("(no error)"), {}};
    return {outcomes.front().failure->message(), outcomes.front().failure->cause()};
}

class ConnectFailureCause : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        PgServer &server = PgServer::instance();
        server.createRole("cause_reader", "jo-jelszo");
        server.createRole("cause_limited", "jo-jelszo", "CONNECTION LIMIT 1");
        server.createDatabase("cause_closed");
        server.exec("postgres", "REVOKE CONNECT ON DATABASE cause_closed FROM PUBLIC");
        server.createDatabase("cause_ssl_only");
    }
};

// The failure as the blocking open and the opening all at once see it: the client library's
// text after "SQL Error: " and one Hungarian sentence for its cause, chosen from libpq's
// states, flags and the server's SQLSTATE.
void expectCause(const std::function<void(PgConnection &)> &setUp, PgFailureCause cause)
{
    auto connection = connectionTo("postgres");
    setUp(*connection);
    for (const Failure &failure :
         {failureOf([&] { connection->open(); }), failureOpeningAtOnce(*connection)}) {
        EXPECT_TRUE(failure.message.startsWith("SQL Error: ")) << failure.message.toStdString();
        EXPECT_EQ(failure.cause, causeText(cause)) << failure.message.toStdString();
        EXPECT_FALSE(connection->connected());
    }
}

TEST_F(ConnectFailureCause, EachCommonFailureGetsItsOwnSentence)
{
    const ClosedPort closed;
    const SilentListener silent;
    auto heldOpen = connectionTo("postgres", "cause_limited", "jo-jelszo");
    heldOpen->open();

    struct Case
    {
        const char *name;
        std::function<void(PgConnection &)> setUp;
        PgFailureCause cause;
    };
    const Case cases[] = {
        {"refused port", [&](PgConnection &c) { c.setPort(closed.port()); },
         PgFailureCause::Unreachable},
        {"unknown host", [](PgConnection &c) { c.setHostName("nincs-ilyen-gep.invalid"); },
         PgFailureCause::UnknownHost},
        {"wrong password",
         [](PgConnection &c) {
             c.setUser("cause_reader");
             c.setPassword("rossz-jelszo");
         },
         PgFailureCause::WrongLogin},
        {"unknown user", [](PgConnection &c) { c.setUser("nincs_ilyen_felhasznalo"); },
         PgFailureCause::WrongLogin},
        {"missing database", [](PgConnection &c) { c.setDatabase("nincs_ilyen_adatbazis"); },
         PgFailureCause::NoDatabase},
        {"no right to connect",
         [](PgConnection &c) {
             c.setUser("cause_reader");
             c.setPassword("jo-jelszo");
             c.setDatabase("cause_closed");
         },
         PgFailureCause::NoRight},
        {"too many connections",
         [](PgConnection &c) {
             c.setUser("cause_limited");
             c.setPassword("jo-jelszo");
         },
         PgFailureCause::TooManyConnections},
        {"silent listener", [&](PgConnection &c) { c.setPort(silent.port()); },
         PgFailureCause::TimedOut},
    };
    // libpq's shortest time-out; the settings of the user's environment win over ours.
    qputenv("PGCONNECT_TIMEOUT", "2");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectCause(c.setUp, c.cause);
    }
    qunsetenv("PGCONNECT_TIMEOUT");
}

// The server refuses before the login, so libpq keeps the code to itself; it is read from
// the server's message.
TEST_F(ConnectFailureCause, AnUnencryptedConnectionTurnedAwayByTheAccessRules)
{
    if (!PgServer::instance().refuseUnencrypted("cause_ssl_only"))
        GTEST_SKIP() << "the access rules of a server given in the environment stay as they are";
    expectCause([](PgConnection &c) { c.setDatabase("cause_ssl_only"); },
                PgFailureCause::RefusedUnencrypted);
}

TEST_F(ConnectFailureCause, NoRightToATableIsToldForTheStatement)
{
    const QString database = freshDatabase();
    PgServer::instance().exec(database, "CREATE TABLE keszlet (nev text)");
    auto connection = connectionTo(database, "cause_reader", "jo-jelszo");
    const Failure failure
        = failureOf([&] { connection->execute(QStringLiteral("SELECT nev FROM keszlet"), {}); });
    EXPECT_TRUE(failure.message.startsWith("SQL Error: ")) << failure.message.toStdString();
    EXPECT_EQ(failure.cause, causeText(PgFailureCause::NoRight));
    // A statement that fails for another reason has no cause to tell.
    const Failure other
        = failureOf([&] { connection->execute(QStringLiteral("SELECT nincs_ilyen"), {}); });
    EXPECT_TRUE(other.message.startsWith("SQL Error: ")) << other.message.toStdString();
    EXPECT_EQ(other.cause, QString());
}

// The time-out is ours, whatever libpq's: with none set a server that never answers would
// hold the opening for ever.
TEST_F(ConnectFailureCause, ADeadlineEndsAnOpeningThatLibpqWouldWaitForForEver)
{
    const SilentListener silent;
    qputenv("PGCONNECT_TIMEOUT", "0");
    auto connection = connectionTo("postgres");
    connection->setPort(silent.port());
    QElapsedTimer took;
    took.start();
    const std::vector<PgOpenOutcome> outcomes = openAtOnce({connection.get()}, QDeadlineTimer(500));
    qunsetenv("PGCONNECT_TIMEOUT");
    EXPECT_LT(took.elapsed(), 1500);
    EXPECT_TRUE(outcomes.front().cutOff);
    EXPECT_FALSE(outcomes.front().failure);
    EXPECT_FALSE(connection->connected());
}

} // namespace
} // namespace vetrana::test
