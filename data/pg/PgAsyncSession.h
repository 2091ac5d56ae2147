#pragma once

#include "data/Error.h"
#include "data/pg/PgRequest.h"
#include "data/pg/PgResult.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace vetrana {

class PgConnection;

// One connection's work without blocking: it opens the connection when it is closed (an open
// one that the server has ended is opened anew first), then sends the statements one after
// the other, each once, while the caller's event loop runs. What happens is told through the
// callbacks; after a failure or cancel() nothing more is sent. Only received and row may
// throw, a vetrana::Error: the statement under way is then stopped, the connection closed,
// and the step fails with it.
class PgAsyncSession : public QObject
{
    Q_OBJECT

public:
    // A step is the index of a statement; opening is step -1.
    static constexpr int openingStep = -1;
    struct Callbacks
    {
        std::function<void()> opened;
        std::function<void(int step)> sent;
        std::function<void(int step, PgResult result)> received;
        std::function<void(int step, const Error &failure)> failed;
        // Each row of a statement sent row by row, as it arrives; received then follows
        // with a result of no rows.
        std::function<void(int step, PgResult row)> row;
    };

    PgAsyncSession(PgConnection &connection, QList<PgRequest> requests, Callbacks callbacks,
                   QObject *parent = nullptr);
    ~PgAsyncSession() override;

    // Begins the work and returns; the callbacks follow from the event loop, the first ones
    // (a failure to begin, an open connection) may come before it returns.
    void start();
    // Begins the work on a connection that a session before left open inside a transaction,
    // taking it as it is; the opening step fails when it is not open.
    void continueTransaction();
    // Stops the work at once: a statement under way is asked to stop and the connection is
    // closed, without waiting for the server; a session not yet started never starts and
    // leaves its connection as it is. Nothing is told after it.
    void cancel() noexcept;
    bool finished() const { return m_finished; }
    PgConnection &connection() const { return m_connection; }

Q_SIGNALS:
    // Once, when the last result is in, a step failed or the work was cancelled.
    void done();

private:
    enum class Wait { Readable, Writable };

    void afterOpening(int opening);
    void onOpeningStarted();
    void readResult();
    template<typename Work> void stoppingOnFailure(Work &&work);
    void sendNext();
    void waitFor(Wait wait);
    void onSocketReady();
    void onConnectCheck();
    void onConnectTimeout();
    void fail(int step, const Error &failure);
    void finish();
    void stopWatching() noexcept;
    void dropNotifier() noexcept;
    template<typename Step> void guarded(int step, Step &&work);

    PgConnection &m_connection;
    QList<PgRequest> m_requests;
    Callbacks m_callbacks;
    int m_step = openingStep;
    bool m_started = false;
    bool m_finished = false;
    int m_watchedSocket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Looks at a socket whose connect is under way where its notifier may miss the end.
    QTimer m_connectCheck;
    QTimer m_connectTimer;
};

// Runs a local event loop until every session has finished. When the loop is ended from
// outside (the application quits), the sessions still at work are cancelled.
void waitForAll(const std::vector<PgAsyncSession *> &sessions);

} // namespace vetrana
