#include "data/pg/PgConnection.h"

#include "data/pg/PgConnectParams.h"
#include "data/pg/PgErrors.h"

#include <cerrno>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <vector>

namespace vetrana {

namespace {

// Both name PostgreSQL through the one client library linked into the program.
bool isKnownProtocol(const QString &protocol)
{
    return protocol == QLatin1String("postgresql-8") || protocol == QLatin1String("postgresql")
        || protocol == QLatin1String("postgresql-7");
}

QString clientEncodingOf(const pg_conn *connection)
{
    return QString::fromLatin1(pg_encoding_to_char(PQclientEncoding(connection)));
}

void waitUntilReadable(int socket)
{
    pollfd watched{socket, POLLIN, 0};
    while (poll(&watched, 1, -1) < 0 && errno == EINTR) { }
}

} // namespace

void PgConnection::Finish::operator()(pg_conn *connection) const noexcept
{
    PQfinish(connection);
}

PgConnection::PgConnection(QObject *parent)
    : QObject(parent)
{
}

PgConnection::~PgConnection()
{
    close();
}

bool PgConnection::connected() const
{
    return m_connection && PQstatus(m_connection.get()) == CONNECTION_OK;
}

void PgConnection::open()
{
    if (connected())
        return;
    close();
    if (!isKnownProtocol(m_protocol))
        throw pgerrors::driverNotFound();
    std::unique_ptr<pg_conn, Finish> opened(openHandle());
    if (!opened)
        throw pgerrors::sqlError(QStringLiteral("out of memory"));
    if (PQstatus(opened.get()) != CONNECTION_OK)
        throw pgerrors::sqlError(PgTextCodec::decodeMessage(PQerrorMessage(opened.get())));
    m_codec = PgTextCodec(clientEncodingOf(opened.get()));
    m_connection = std::move(opened);
}

pg_conn *PgConnection::openHandle() const
{
    const PgConnectParams params(m_hostName, m_port, m_database, m_user, m_password);
    return PQconnectdbParams(params.keywords(), params.values(), 0);
}

void PgConnection::close() noexcept
{
    m_connection.reset();
}

void PgConnection::sendQuery(const QString &statement, const QList<PgParameter> &parameters)
{
    if (!connected())
        open();
    const std::optional<QByteArray> text = m_codec.encode(statement);
    if (!text)
        throw pgerrors::sqlError("the statement holds characters that the client encoding "
                                 + m_codec.clientEncoding() + " cannot carry");
    std::vector<unsigned> types;
    std::vector<const char *> values;
    for (const PgParameter &parameter : parameters) {
        types.push_back(parameter.typeOid);
        values.push_back(parameter.text ? parameter.text->constData() : nullptr);
    }
    if (!PQsendQueryParams(m_connection.get(), text->constData(), int(parameters.size()),
                           types.data(), values.data(), nullptr, nullptr, 0))
        failOnConnection();
}

int PgConnection::socketDescriptor() const
{
    return m_connection ? PQsocket(m_connection.get()) : -1;
}

void PgConnection::consumeInput()
{
    if (!m_connection || !PQconsumeInput(m_connection.get()))
        failOnConnection();
}

bool PgConnection::isBusy() const
{
    return m_connection && PQisBusy(m_connection.get());
}

PgResult PgConnection::takeResult()
{
    if (!m_connection)
        failOnConnection();
    while (isBusy()) {
        waitUntilReadable(socketDescriptor());
        consumeInput();
    }
    // A statement may give several results; the first failure, else the last one, counts.
    PgResult kept;
    std::optional<QString> failure;
    while (pg_result *next = PQgetResult(m_connection.get())) {
        PgResult result(next);
        const ExecStatusType status = PQresultStatus(next);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            // A copy would hold the session forever; it cannot be used after this.
            close();
            throw pgerrors::sqlError(QStringLiteral("COPY statements are not supported"));
        }
        if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR
            || status == PGRES_BAD_RESPONSE) {
            if (!failure)
                failure = m_codec.decode(PQresultErrorMessage(next));
        } else {
            kept = std::move(result);
        }
    }
    if (failure) {
        dropIfBroken();
        throw pgerrors::sqlError(*failure);
    }
    return kept;
}

PgResult PgConnection::execute(const QString &statement, const QList<PgParameter> &parameters)
{
    sendQuery(statement, parameters);
    return takeResult();
}

void PgConnection::failOnConnection()
{
    const QString message = m_connection
        ? PgTextCodec::decodeMessage(PQerrorMessage(m_connection.get()))
        : QStringLiteral("the connection is not open");
    dropIfBroken();
    throw pgerrors::sqlError(message);
}

void PgConnection::dropIfBroken() noexcept
{
    if (m_connection && PQstatus(m_connection.get()) != CONNECTION_OK)
        m_connection.reset();
}

} // namespace vetrana
