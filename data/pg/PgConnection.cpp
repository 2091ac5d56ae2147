#include "data/pg/PgConnection.h"

#include "data/pg/PgConnectParams.h"
#include "data/pg/PgErrors.h"
#include "data/platform/SocketWait.h"

#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <thread>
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

// libpq's own reading of the option: whole seconds, a value of 1 counts as 2.
int connectTimeoutOf(pg_conn *connection)
{
    int seconds = 0;
    PQconninfoOption *options = PQconninfo(connection);
    for (PQconninfoOption *option = options; option && option->keyword; ++option) {
        if (std::strcmp(option->keyword, "connect_timeout") == 0 && option->val)
            seconds = QByteArray(option->val).toInt();
    }
    PQconninfoFree(options);
    return seconds == 1 ? 2 : std::max(seconds, 0);
}

// PQcancel waits for the server's answer, so it runs on a thread of its own that ends
// with it; the request carries everything it needs, the connection may be gone by then.
void sendCancelRequest(PGcancel *request) noexcept
{
    try {
        std::thread([request] {
            char error[256];
            PQcancel(request, error, sizeof error);
            PQfreeCancel(request);
        }).detach();
    } catch (...) {
        PQfreeCancel(request);
    }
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

PgConnection *PgConnection::withSameSettings(QObject *parent) const
{
    auto *copy = new PgConnection(parent);
    copy->setObjectName(objectName());
    copy->m_protocol = m_protocol;
    copy->m_hostName = m_hostName;
    copy->m_port = m_port;
    copy->m_database = m_database;
    copy->m_user = m_user;
    copy->m_password = m_password;
    return copy;
}

bool PgConnection::connected() const
{
    return m_connection && PQstatus(m_connection.get()) == CONNECTION_OK;
}

void PgConnection::open()
{
    if (connected())
        return;
    beginOpening(false);
    adoptOpened();
}

PgConnection::Opening PgConnection::startOpening()
{
    if (connected())
        return Opening::Open;
    beginOpening(true);
    // libpq's first step is to wait until the socket can be written.
    return Opening::WaitWritable;
}

// Without blocking the handle is still on its way, else it is open: either way not failed.
void PgConnection::beginOpening(bool withoutBlocking)
{
    close();
    if (!isKnownProtocol(m_protocol))
        throw pgerrors::driverNotFound();
    m_opening.reset(openHandle(withoutBlocking));
    if (!m_opening)
        throw pgerrors::sqlError(QStringLiteral("out of memory"));
    if (PQstatus(m_opening.get()) == CONNECTION_BAD)
        failOpening();
}

PgConnection::Opening PgConnection::continueOpening()
{
    if (!m_opening) {
        if (connected())
            return Opening::Open;
        failOpening();
    }
    switch (PQconnectPoll(m_opening.get())) {
    case PGRES_POLLING_READING:
        return Opening::WaitReadable;
    case PGRES_POLLING_WRITING:
        return Opening::WaitWritable;
    case PGRES_POLLING_OK:
        adoptOpened();
        return Opening::Open;
    default:
        failOpening();
    }
}

int PgConnection::connectTimeoutSeconds() const
{
    pg_conn *connection = m_opening ? m_opening.get() : m_connection.get();
    return connection ? connectTimeoutOf(connection) : 0;
}

pg_conn *PgConnection::openHandle(bool withoutBlocking) const
{
    const PgConnectParams params(m_hostName, m_port, m_database, m_user, m_password);
    return withoutBlocking ? PQconnectStartParams(params.keywords(), params.values(), 0)
                           : PQconnectdbParams(params.keywords(), params.values(), 0);
}

void PgConnection::adoptOpened()
{
    m_codec = PgTextCodec(clientEncodingOf(m_opening.get()));
    m_connection = std::move(m_opening);
}

void PgConnection::failOpening()
{
    const QString message = m_opening ? PgTextCodec::decodeMessage(PQerrorMessage(m_opening.get()))
                                      : QStringLiteral("the connection is not open");
    m_opening.reset();
    throw pgerrors::sqlError(message);
}

void PgConnection::close() noexcept
{
    m_opening.reset();
    m_connection.reset();
    m_kept = PgResult();
    m_failure.reset();
}

void PgConnection::closeIfDead() noexcept
{
    if (!m_connection)
        return;
    pg_conn *connection = m_connection.get();
    // A server that ended the session has sent its last words and the end of the stream;
    // reading them tells libpq. A few reads are enough for that; an idle session is quiet.
    for (int reads = 0; reads < 4 && PQstatus(connection) == CONNECTION_OK; ++reads) {
        if (!waitUntilReadable(PQsocket(connection), 0) || !PQconsumeInput(connection))
            break;
        PQisBusy(connection);
    }
    if (PQstatus(connection) != CONNECTION_OK || PQtransactionStatus(connection) != PQTRANS_IDLE)
        close();
}

void PgConnection::cancelAndClose() noexcept
{
    if (m_connection && PQtransactionStatus(m_connection.get()) == PQTRANS_ACTIVE) {
        if (PGcancel *request = PQgetCancel(m_connection.get()))
            sendCancelRequest(request);
        // Closing must not wait for a server that reads nothing.
        PQsetnonblocking(m_connection.get(), 1);
    }
    close();
}

void PgConnection::sendQuery(const QString &statement, const QList<PgParameter> &parameters,
                             bool rowByRow)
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
    m_kept = PgResult();
    m_failure.reset();
    if (!PQsendQueryParams(m_connection.get(), text->constData(), int(parameters.size()),
                           types.data(), values.data(), nullptr, nullptr, 0))
        failOnConnection();
    // Only refused when nothing was sent, which the call above rules out.
    if (rowByRow)
        PQsetSingleRowMode(m_connection.get());
}

int PgConnection::socketDescriptor() const
{
    if (m_opening)
        return PQsocket(m_opening.get());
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

bool PgConnection::collectResults(const RowHandler &row)
{
    if (!m_connection)
        failOnConnection();
    // The row handler may have closed the connection.
    while (m_connection && !PQisBusy(m_connection.get())) {
        pg_result *next = PQgetResult(m_connection.get());
        if (!next)
            return true;
        PgResult result(next);
        const ExecStatusType status = PQresultStatus(next);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            // A copy would hold the session forever; it cannot be used after this.
            close();
            throw pgerrors::sqlError(QStringLiteral("COPY statements are not supported"));
        }
        if (status == PGRES_SINGLE_TUPLE) {
            if (!m_failure && row)
                row(std::move(result));
        } else if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR
                   || status == PGRES_BAD_RESPONSE) {
            if (!m_failure)
                m_failure = m_codec.decode(PQresultErrorMessage(next));
        } else {
            m_kept = std::move(result);
        }
    }
    return false;
}

PgResult PgConnection::takeResult()
{
    while (!collectResults()) {
        waitUntilReadable(socketDescriptor());
        consumeInput();
    }
    if (m_failure) {
        const QString failure = *m_failure;
        m_failure.reset();
        dropIfBroken();
        throw pgerrors::sqlError(failure);
    }
    return std::move(m_kept);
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
        close();
}

} // namespace vetrana
