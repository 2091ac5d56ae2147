#pragma once

#include <QByteArray>
#include <QString>

namespace vetrana {

// The likely cause of a failed connection or statement, as libpq tells it in its states,
// flags and SQLSTATE codes; never read from its texts, which are English or the server's.
enum class PgFailureCause {
    Unknown,
    Unreachable,
    TimedOut,
    UnknownHost,
    WrongLogin,
    NoDatabase,
    NoRight,
    TooManyConnections,
    // Turned away before any password by the server's access rules while unencrypted.
    RefusedUnencrypted,
};

// What was seen of an opening that failed.
struct PgConnectFacts
{
    // Our own wait for the server ran out.
    bool timedOut = false;
    // The host is a name to be looked up, not an address or the folder of a socket.
    bool hostIsName = false;
    // libpq found an address to connect to.
    bool addressFound = false;
    // A connection to the server was made.
    bool connectionMade = false;
    bool passwordUsed = false;
    bool passwordNeeded = false;
    // The connection was encrypted (SSL or GSSAPI) when it failed or before.
    bool encrypted = false;
    // The SQLSTATE of the server's error, where it could be had.
    QByteArray sqlState = {};
};

PgFailureCause causeOfConnectFailure(const PgConnectFacts &facts);
PgFailureCause causeOfSqlState(const QByteArray &sqlState);

// The cause as the user reads it, one Hungarian sentence; empty for Unknown.
QString causeText(PgFailureCause cause);

} // namespace vetrana
