#include "data/pg/PgFailureCause.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

// The cases a test server does not show: an encrypted connection, a server that wants a
// password none was given for, one that ends the connection without a word.
TEST(ConnectFailureRules, WhatTheTestServerDoesNotShow)
{
    const struct
    {
        const char *name;
        PgConnectFacts facts;
        PgFailureCause cause;
    } cases[] = {
        {"access rules over SSL",
         {.connectionMade = true, .encrypted = true, .sqlState = "28000"},
         PgFailureCause::NoRight},
        {"role that may not log in",
         {.connectionMade = true, .passwordUsed = true, .sqlState = "28000"},
         PgFailureCause::NoRight},
        {"answer to the password over SSL",
         {.connectionMade = true, .passwordUsed = true, .encrypted = true},
         PgFailureCause::WrongLogin},
        {"password asked for, none given",
         {.connectionMade = true, .passwordNeeded = true},
         PgFailureCause::WrongLogin},
        {"connection ended without a word", {.connectionMade = true}, PgFailureCause::Unknown},
        {"server starting up",
         {.connectionMade = true, .sqlState = "57P03"},
         PgFailureCause::Unknown},
        {"socket folder without a server", {}, PgFailureCause::Unreachable},
        {"address refused", {.addressFound = true}, PgFailureCause::Unreachable},
        {"name not found", {.hostIsName = true}, PgFailureCause::UnknownHost},
        {"time-out after the connection was made",
         {.timedOut = true, .connectionMade = true},
         PgFailureCause::TimedOut},
    };
    for (const auto &c : cases)
        EXPECT_EQ(causeOfConnectFailure(c.facts), c.cause) << c.name;
    EXPECT_EQ(causeText(PgFailureCause::Unknown), QString());
}

} // namespace
} // namespace vetrana
