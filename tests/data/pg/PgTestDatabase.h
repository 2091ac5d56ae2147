#pragma once

#include "data/pg/PgConnection.h"
#include "tests/support/PgServer.h"

#include <QString>

#include <memory>

namespace vetrana::test {

// A new database on the test server, with a name of its own.
inline QString freshDatabase(const QString &encoding = QStringLiteral("UTF8"))
{
    static int counter = 0;
    const QString name = QStringLiteral("pg_layer_%1").arg(++counter);
    PgServer::instance().createDatabase(name, encoding);
    return name;
}

// A closed connection set up for a database of the test server, by default as its superuser.
inline std::unique_ptr<PgConnection> connectionTo(const QString &database, QString user = {},
                                                  QString password = {})
{
    PgServer &server = PgServer::instance();
    auto connection = std::make_unique<PgConnection>();
    connection->setObjectName(QStringLiteral("ZConnection1"));
    connection->setProtocol(QStringLiteral("postgresql-8"));
    connection->setHostName(server.host());
    connection->setPort(server.port());
    connection->setDatabase(database);
    connection->setUser(user.isEmpty() ? server.superuser() : user);
    connection->setPassword(password.isEmpty() ? server.superuserPassword() : password);
    return connection;
}

} // namespace vetrana::test
