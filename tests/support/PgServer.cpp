#include "tests/support/PgServer.h"

#include "tests/support/PgCluster.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include <libpq-fe.h>
#include <stdexcept>

namespace vetrana::test {

namespace {

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(("test server: " + what).toStdString());
}

QString generatedPassword()
{
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / sizeof(quint32));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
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
    QString password;
    int port = 0;
    std::unique_ptr<PgCluster> own; // null when the server was given

    // With utf8 set the statements are read as UTF-8, else in the database's own encoding.
    // The first column of the rows of the last statement.
    QStringList exec(const QString &database, const QByteArray &sql, bool utf8) const;
};

QStringList PgServer::Cluster::exec(const QString &database, const QByteArray &sql, bool utf8) const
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
    QStringList rows;
    for (int row = 0; status == PGRES_TUPLES_OK && row < PQntuples(result); ++row)
        rows << QString::fromUtf8(PQgetvalue(result, row, 0));
    PQclear(result);
    PQfinish(connection);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail("on " + database + ": " + message + "while running: " + QString::fromUtf8(sql));
    return rows;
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

// A server given in the environment is the tests' alone: what an earlier test binary left
// there is dropped, so that each binary starts on an empty server as with one of its own.
PgServer::PgServer()
    : m_cluster(std::make_unique<Cluster>())
{
    const QString givenPort = qEnvironmentVariable("VETRANA_TEST_PG_PORT");
    if (givenPort.isEmpty()) {
        m_cluster->password = generatedPassword();
        m_cluster->own = PgCluster::start(m_cluster->password);
        m_cluster->port = m_cluster->own->port();
        return;
    }
    m_cluster->password = qEnvironmentVariable("VETRANA_TEST_PG_PASSWORD");
    m_cluster->port = givenPort.toInt();
    const QString postgres = QStringLiteral("postgres");
    const QStringList databases = m_cluster->exec(
        postgres,
        "SELECT datname FROM pg_database WHERE datname NOT IN ('postgres', 'template0', "
        "'template1')",
        true);
    for (const QString &database : databases)
        exec(postgres, "DROP DATABASE " + quotedIdentifier(database) + " WITH (FORCE)");
    const QStringList roles = m_cluster->exec(
        postgres, "SELECT rolname FROM pg_roles WHERE rolname <> 'postgres' AND rolname !~ '^pg_'",
        true);
    for (const QString &role : roles)
        exec(postgres,
             "DROP OWNED BY " + quotedIdentifier(role) + "; DROP ROLE " + quotedIdentifier(role));
}

PgServer::~PgServer() = default;

int PgServer::port() const
{
    return m_cluster->port;
}

QString PgServer::socketDir() const
{
    return m_cluster->own ? m_cluster->own->folder() : QString();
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

bool PgServer::refuseUnencrypted(const QString &database)
{
    if (!m_cluster->own)
        return false;
    QFile rules(m_cluster->own->folder() + QStringLiteral("/data/pg_hba.conf"));
    if (!rules.open(QIODevice::ReadWrite))
        fail("cannot open " + rules.fileName());
    const QByteArray rest = rules.readAll();
    rules.seek(0);
    rules.write("hostnossl " + quotedIdentifier(database).toUtf8() + " all all reject\n" + rest);
    rules.close();
    // Reloading is the server's to do when it gets to it; a new session shows when it has.
    const QString postgres = QStringLiteral("postgres");
    const QByteArray loadTime = "SELECT pg_conf_load_time()::text";
    const QStringList before = m_cluster->exec(postgres, loadTime, true);
    exec(postgres, QStringLiteral("SELECT pg_reload_conf()"));
    for (int tries = 0; tries < 500 && m_cluster->exec(postgres, loadTime, true) == before; ++tries)
        QThread::msleep(10);
    return true;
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
