#include "data/pg/PgAsyncSession.h"

#include "data/pg/PgConnection.h"
#include "data/pg/PgErrors.h"
#include "data/platform/SocketWait.h"

#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>

namespace vetrana {

PgAsyncSession::PgAsyncSession(PgConnection &connection, QList<PgRequest> requests,
                               Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_requests(std::move(requests))
    , m_callbacks(std::move(callbacks))
{
    m_connectCheck.setInterval(connectCheckIntervalMs());
    QObject::connect(&m_connectCheck, &QTimer::timeout, this, &PgAsyncSession::onConnectCheck);
    m_connectTimer.setSingleShot(true);
    QObject::connect(&m_connectTimer, &QTimer::timeout, this, &PgAsyncSession::onConnectTimeout);
}

PgAsyncSession::~PgAsyncSession()
{
    if (m_started && !m_finished)
        m_connection.cancelAndClose();
}

void PgAsyncSession::start()
{
    if (m_finished)
        return;
    m_started = true;
    m_connection.closeIfDead();
    guarded(openingStep, [this] { afterOpening(int(m_connection.startOpening())); });
}

void PgAsyncSession::continueTransaction()
{
    if (m_finished)
        return;
    m_started = true;
    guarded(openingStep, [this] {
        if (!m_connection.connected())
            throw pgerrors::sqlError(QStringLiteral("the connection is not open"));
        afterOpening(int(PgConnection::Opening::Open));
    });
}

void PgAsyncSession::cancel() noexcept
{
    if (m_finished)
        return;
    if (m_started)
        m_connection.cancelAndClose();
    stopWatching();
    m_finished = true;
    Q_EMIT done();
}

template<typename Step> void PgAsyncSession::guarded(int step, Step &&work)
{
    try {
        work();
    } catch (const Error &failure) {
        fail(step, failure);
    } catch (const std::exception &failure) {
        fail(step, Error(QString::fromUtf8(failure.what())));
    }
}

void PgAsyncSession::afterOpening(int opening)
{
    switch (PgConnection::Opening(opening)) {
    case PgConnection::Opening::Open:
        m_connectTimer.stop();
        m_callbacks.opened();
        sendNext();
        break;
    case PgConnection::Opening::WaitReadable:
        waitFor(Wait::Readable);
        break;
    case PgConnection::Opening::WaitWritable:
        waitFor(Wait::Writable);
        break;
    case PgConnection::Opening::WaitStarted:
        QObject::connect(&m_connection, &PgConnection::openingStarted, this,
                         &PgAsyncSession::onOpeningStarted, Qt::UniqueConnection);
        break;
    }
}

void PgAsyncSession::onOpeningStarted()
{
    if (m_finished || m_step != openingStep)
        return;
    guarded(openingStep, [this] { afterOpening(int(m_connection.takeStarted())); });
}

void PgAsyncSession::sendNext()
{
    if (m_finished)
        return;
    if (++m_step >= m_requests.size()) {
        finish();
        return;
    }
    const PgRequest &request = m_requests[m_step];
    m_connection.sendQuery(request.statement, request.parameters, request.rowByRow);
    m_callbacks.sent(m_step);
    // The callback may have cancelled the session.
    if (!m_finished)
        waitFor(Wait::Readable);
}

// A callback that throws leaves a statement under way, perhaps one that sends without end.
template<typename Work> void PgAsyncSession::stoppingOnFailure(Work &&work)
{
    try {
        work();
    } catch (...) {
        m_connection.cancelAndClose();
        throw;
    }
}

void PgAsyncSession::readResult()
{
    m_connection.consumeInput();
    bool complete = false;
    stoppingOnFailure([this, &complete] {
        complete = m_connection.collectResults(
            [this](PgResult row) { m_callbacks.row(m_step, std::move(row)); });
    });
    // A row's callback may have cancelled the session.
    if (m_finished)
        return;
    if (!complete) {
        waitFor(Wait::Readable);
        return;
    }
    PgResult result = m_connection.takeResult();
    stoppingOnFailure([this, &result] { m_callbacks.received(m_step, std::move(result)); });
    sendNext();
}

void PgAsyncSession::waitFor(Wait wait)
{
    const int socket = m_connection.socketDescriptor();
    const QSocketNotifier::Type type
        = wait == Wait::Readable ? QSocketNotifier::Read : QSocketNotifier::Write;
    if (m_step == openingStep && socket != m_watchedSocket) {
        // libpq goes on to the next address with a new socket; each gets the time-out anew.
        if (const int seconds = m_connection.connectTimeoutSeconds(); seconds > 0)
            m_connectTimer.start(seconds * 1000);
    }
    if (!m_notifier || socket != m_watchedSocket || m_notifier->type() != type) {
        dropNotifier();
        m_notifier = std::make_unique<QSocketNotifier>(socket, type);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                         &PgAsyncSession::onSocketReady);
        m_watchedSocket = socket;
    }
    m_notifier->setEnabled(true);
    if (m_step == openingStep && wait == Wait::Writable && m_connectCheck.interval() > 0)
        m_connectCheck.start();
}

void PgAsyncSession::onSocketReady()
{
    if (m_finished)
        return;
    // Enabled again by the next waitFor; a writable socket would fire without end.
    m_notifier->setEnabled(false);
    m_connectCheck.stop();
    if (m_step == openingStep)
        guarded(openingStep, [this] { afterOpening(int(m_connection.continueOpening())); });
    else
        guarded(m_step, [this] { readResult(); });
}

void PgAsyncSession::onConnectCheck()
{
    if (connectHasEnded(m_watchedSocket))
        onSocketReady();
}

void PgAsyncSession::onConnectTimeout()
{
    if (m_finished || m_step != openingStep)
        return;
    fail(openingStep, m_connection.abandonOpening());
}

void PgAsyncSession::stopWatching() noexcept
{
    m_connectCheck.stop();
    m_connectTimer.stop();
    dropNotifier();
}

void PgAsyncSession::dropNotifier() noexcept
{
    if (m_notifier) {
        // It may be the one whose signal is being handled.
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    m_watchedSocket = -1;
}

void PgAsyncSession::fail(int step, const Error &failure)
{
    if (m_finished)
        return;
    stopWatching();
    m_finished = true;
    m_callbacks.failed(step, failure);
    Q_EMIT done();
}

void PgAsyncSession::finish()
{
    stopWatching();
    m_finished = true;
    Q_EMIT done();
}

void waitForAll(const std::vector<PgAsyncSession *> &sessions)
{
    const auto allDone = [&sessions] {
        return std::all_of(sessions.begin(), sessions.end(),
                           [](const PgAsyncSession *session) { return session->finished(); });
    };
    QEventLoop loop;
    for (PgAsyncSession *session : sessions)
        QObject::connect(session, &PgAsyncSession::done, &loop, [&] {
            if (allDone())
                loop.quit();
        });
    if (!allDone())
        loop.exec();
    for (PgAsyncSession *session : sessions)
        session->cancel();
}

} // namespace vetrana
