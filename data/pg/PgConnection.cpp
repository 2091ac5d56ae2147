#include "data/pg/PgConnection.h"

#include "data/pg/PgConnectParams.h"
#include "data/pg/PgErrorResponse.h"
#include "data/pg/PgErrors.h"
#include "data/platform/SocketWait.h"

#include <QDeadlineTimer>
#include <QDir>

#include <algorithm>
#include <cstring>
#include <libpq-events.h>
#include <libpq-fe.h>
#include <mutex>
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

// A name to look up, not an address (IPv4 digits and dots, IPv6 with colons) nor the folder of
// a socket.
bool isHostName(const QString &host)
{
    if (host.isEmpty() || QDir::isAbsolutePath(host) || host.startsWith(u'@')
        || host.contains(u':'))
        return false;
    return !std::all_of(host.begin(), host.end(), [](QChar c) { return c.isDigit() || c == u'.'; });
}

// libpq keeps the fields of an error the server sends during the login to itself; only one
// that comes after the login passes through a result, which its events show us.
int noteLoginError(PGEventId id, void *info, void *facts)
{
    if (id != PGEVT_RESULTCREATE)
        return 1;
    const auto *created = static_cast<PGEventResultCreate *>(info);
    if (PQstatus(created->conn) == CONNECTION_OK)
        return 1;
    if (const char *state = PQresultErrorField(created->result, PG_DIAG_SQLSTATE))
        static_cast<PgConnectFacts *>(facts)->sqlState = state;
    return 1;
}

// A connection to the server has been made in these states.
bool afterConnectionMade(ConnStatusType status)
{
    return status != CONNECTION_OK && status != CONNECTION_BAD && status != CONNECTION_STARTED
        && status != CONNECTION_NEEDED;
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

// A connection started on a thread of its own: the handle that the thread made waits here
// for the connection to take it; a handle that nobody wants any more is finished here.
struct PgConnection::BackgroundStart
{
    std::mutex lock;
    pg_conn *started = nullptr;
    bool abandoned = false;
};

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
    prepareOpening();
    const PgConnectParams params(m_hostName, m_port, m_database, m_user, m_password);
    adoptStarted(PQconnectStartParams(params.keywords(), params.values(), 0));
    // libpq's first step is to wait until the socket can be written.
    Opening step = Opening::WaitWritable;
    int watched = -1;
    QDeadlineTimer deadline;
    while (step != Opening::Open) {
        const int socket = socketDescriptor();
        // libpq goes on to the next address with a new socket; each gets the time-out anew.
        if (socket != watched) {
            watched = socket;
            const int seconds = connectTimeoutSeconds();
            deadline = seconds > 0 ? QDeadlineTimer(seconds * 1000LL) : QDeadlineTimer::Forever;
        }
        const int waitMs = deadline.isForever() ? -1 : int(deadline.remainingTime());
        const bool ready = step == Opening::WaitReadable ? waitUntilReadable(socket, waitMs)
                                                         : waitUntilWritable(socket, waitMs);
        if (!ready)
            throw abandonOpening();
        step = continueOpening();
    }
}

PgConnection::Opening PgConnection::startOpening()
{
    if (connected())
        return Opening::Open;
    prepareOpening();
    if (m_opened.hostIsName) {
        startInBackground();
        return Opening::WaitStarted;
    }
    const PgConnectParams params(m_hostName, m_port, m_database, m_user, m_password);
    adoptStarted(PQconnectStartParams(params.keywords(), params.values(), 0));
    return Opening::WaitWritable;
}

void PgConnection::prepareOpening()
{
    close();
    if (!isKnownProtocol(m_protocol))
        throw pgerrors::driverNotFound();
    m_opened = PgConnectFacts();
    m_opened.hostIsName = isHostName(m_hostName);
}

// Where the name is not found, or no address takes the connection at once, it has failed.
void PgConnection::adoptStarted(pg_conn *started)
{
    m_opening.reset(started);
    if (!m_opening)
        throw pgerrors::sqlError(QStringLiteral("out of memory"));
    if (PQstatus(m_opening.get()) == CONNECTION_BAD)
        failOpening();
    PQregisterEventProc(m_opening.get(), noteLoginError, "vetrana", &m_opened);
}

// libpq looks the name up before PQconnectStartParams returns.
void PgConnection::startInBackground()
{
    auto background = std::make_shared<BackgroundStart>();
    auto params
        = std::make_shared<PgConnectParams>(m_hostName, m_port, m_database, m_user, m_password);
    std::thread([this, background, params] {
        pg_conn *started = PQconnectStartParams(params->keywords(), params->values(), 0);
        const std::lock_guard<std::mutex> hold(background->lock);
        if (background->abandoned) {
            PQfinish(started);
            return;
        }
        // Not abandoned, so this connection is still there: closing it takes the lock.
        background->started = started;
        QMetaObject::invokeMethod(
            this,
            [this, background] {
                if (background == m_background)
                    Q_EMIT openingStarted();
            },
            Qt::QueuedConnection);
    }).detach();
    m_background = std::move(background);
}

PgConnection::Opening PgConnection::takeStarted()
{
    if (!m_background)
        failOpening();
    pg_conn *started = nullptr;
    {
        const std::lock_guard<std::mutex> hold(m_background->lock);
        std::swap(started, m_background->started);
    }
    m_background.reset();
    adoptStarted(started);
    return Opening::WaitWritable;
}

void PgConnection::abandonBackgroundStart() noexcept
{
    if (!m_background)
        return;
    {
        const std::lock_guard<std::mutex> hold(m_background->lock);
        m_background->abandoned = true;
        PQfinish(m_background->started);
        m_background->started = nullptr;
    }
    m_background.reset();
}

PgConnection::Opening PgConnection::continueOpening()
{
    if (!m_opening) {
        if (connected())
            return Opening::Open;
        failOpening();
    }
    noteOpeningState();
    const PostgresPollingStatusType polled = PQconnectPoll(m_opening.get());
    noteOpeningState();
    switch (polled) {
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

Error PgConnection::abandonOpening()
{
    m_opened.timedOut = true;
    const PgFailureCause cause = causeOfConnectFailure(m_opened);
    close();
    return pgerrors::sqlError(QStringLiteral("timeout expired"), cause);
}

// libpq forgets some of it when an attempt fails, so it is gathered on the way.
void PgConnection::noteOpeningState()
{
    pg_conn *opening = m_opening.get();
    const ConnStatusType status = PQstatus(opening);
    m_opened.connectionMade = m_opened.connectionMade || afterConnectionMade(status);
    m_opened.encrypted = m_opened.encrypted || PQsslInUse(opening) || PQgssEncInUse(opening);
    m_opened.passwordUsed = m_opened.passwordUsed || PQconnectionUsedPassword(opening);
    m_opened.passwordNeeded = m_opened.passwordNeeded || PQconnectionNeedsPassword(opening);
    m_opened.addressFound = m_opened.addressFound || *PQhostaddr(opening) != '\0';
    // An error sent in answer to the first message, or to the password, is the server's last
    // word before it closes the connection: its code can be read before libpq takes it.
    if (status == CONNECTION_AWAITING_RESPONSE && !PQsslInUse(opening) && !PQgssEncInUse(opening)) {
        char arrived[512];
        const int size = peekAtSocket(PQsocket(opening), arrived, int(sizeof arrived));
        if (const QByteArray code = sqlStateOfErrorResponse(QByteArrayView(arrived, size));
            !code.isEmpty())
            m_opened.sqlState = code;
    }
}

void PgConnection::adoptOpened()
{
    m_codec = PgTextCodec(clientEncodingOf(m_opening.get()));
    m_connection = std::move(m_opening);
}

void PgConnection::failOpening()
{
    if (!m_opening)
        throw pgerrors::sqlError(QStringLiteral("the connection is not open"));
    noteOpeningState();
    const QString message = PgTextCodec::decodeMessage(PQerrorMessage(m_opening.get()));
    m_opening.reset();
    throw pgerrors::sqlError(message, causeOfConnectFailure(m_opened));
}

void PgConnection::close() noexcept
{
    abandonBackgroundStart();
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
            if (!m_failure) {
                m_failure = m_codec.decode(PQresultErrorMessage(next));
                m_failureCause = causeOfSqlState(PQresultErrorField(next, PG_DIAG_SQLSTATE));
            }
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
        throw pgerrors::sqlError(failure, m_failureCause);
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
