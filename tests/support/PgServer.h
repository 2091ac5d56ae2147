#pragma once

#include <QString>

#include <memory>

namespace vetrana::test {

// The PostgreSQL server of a test binary, on 127.0.0.1 with password authentication,
// started on first use. It is a throwaway cluster of the binary's own (PgCluster), or, where
// VETRANA_TEST_PG_PORT names the port of a running server (and VETRANA_TEST_PG_PASSWORD the
// password of its "postgres"), that server, emptied of what earlier binaries left there.
class PgServer
{
public:
    // The running server; starts it on the first call. Throws std::runtime_error
    // with the server's own output when it cannot be started.
    static PgServer &instance();

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const;
    // The folder holding the server's socket (usable as a libpq "host"); empty for a
    // server given in the environment, whose socket is not on this system.
    QString socketDir() const;
    QString superuser() const { return QStringLiteral("postgres"); }
    QString superuserPassword() const;

    // CREATE DATABASE from template0 with C collation; encoding "UTF8", "LATIN2", "SQL_ASCII"...
    void createDatabase(const QString &name, const QString &encoding = QStringLiteral("UTF8"));
    // CREATE ROLE ... LOGIN PASSWORD ...; options are appended as written ("NOINHERIT", ...).
    void createRole(const QString &name, const QString &password, const QString &options = {});
    // Runs one or more SQL statements as the superuser; throws std::runtime_error on failure.
    void exec(const QString &database, const QString &sql);
    // Like exec, but the statements are raw bytes sent as they stand (for texts in
    // another encoding than UTF-8).
    void execBytes(const QString &database, const QByteArray &sql);
    // Creates the trading system's tables (demo/schema.sql) in a database.
    void loadSchema(const QString &database);
    // Has the server's access rules turn away every unencrypted connection to a database, as
    // a server that asks for SSL does (the test server has none). False for a server given in
    // the environment, whose rules are not the tests' to change.
    bool refuseUnencrypted(const QString &database);
    // Ends every server session on a database but the caller's (a connection lost mid-way).
    void dropConnections(const QString &database);
    // Creates a trading database on which every stock statement waits for ten minutes when it
    // reads the warehouse list, as a server that hangs would; a cancel request ends the wait.
    void createHungStockDatabase(const QString &name);

    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;
    ~PgServer();

private:
    PgServer();
    class Cluster;
    std::unique_ptr<Cluster> m_cluster;
};

} // namespace vetrana::test
