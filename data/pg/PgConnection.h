#pragma once

#include "data/Error.h"
#include "data/pg/PgFailureCause.h"
#include "data/pg/PgParameter.h"
#include "data/pg/PgResult.h"
#include "data/pg/PgTextCodec.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct pg_conn;

namespace vetrana {

// A PostgreSQL connection that carries its settings and opens itself on demand.
// Failures are thrown as vetrana::Error; no message ever holds the password.
class PgConnection : public QObject
{
    Q_OBJECT

public:
    explicit PgConnection(QObject *parent = nullptr);
    ~PgConnection() override;

    const QString &protocol() const { return m_protocol; }
    void setProtocol(const QString &protocol) { m_protocol = protocol; }
    const QString &hostName() const { return m_hostName; }
    void setHostName(const QString &hostName) { m_hostName = hostName; }
    // 0 stands for the default port 5432.
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    const QString &database() const { return m_database; }
    void setDatabase(const QString &database) { m_database = database; }
    const QString &user() const { return m_user; }
    void setUser(const QString &user) { m_user = user; }
    const QString &password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

    // A closed connection with the same settings, a child of parent.
    PgConnection *withSameSettings(QObject *parent) const;

    // Open and not known to be broken.
    bool connected() const;
    // Opens the connection with its settings; does nothing when it is open.
    void open();
    void close() noexcept;

    // Opening without blocking: startOpening() begins it (or finds the connection open),
    // then continueOpening() is called whenever the socket is ready as the last step asked,
    // until it says Open. All three throw as open() does and leave the connection closed then.
    // A host name is looked up on a thread of its own, since the system's look-up cannot be
    // cut short: WaitStarted says so, and once openingStarted() is emitted takeStarted() goes
    // on from there.
    enum class Opening { Open, WaitReadable, WaitWritable, WaitStarted };
    Opening startOpening();
    Opening takeStarted();
    Opening continueOpening();
    // The connect time-out libpq applies to each address, in seconds; 0 for none. Opening
    // without blocking leaves the time-out to the caller, who ends it with abandonOpening():
    // that closes the connection and gives the failure to throw.
    int connectTimeoutSeconds() const;
    Error abandonOpening();

    // Closes an open connection that the server has ended or that has broken meanwhile, so
    // that the next use opens it anew; reads the socket without blocking. Call only while
    // no statement is under way.
    void closeIfDead() noexcept;
    // Asks the server to cancel the statement under way and closes the connection at once,
    // without waiting for the server's answer to either.
    void cancelAndClose() noexcept;

    // Sends a statement without waiting for its result; $1, $2... in the statement
    // stand for the parameters. Opens the connection first when it is closed. Row by row,
    // collectResults() hands each row over as a result of its own as soon as it is in.
    void sendQuery(const QString &statement, const QList<PgParameter> &parameters,
                   bool rowByRow = false);
    // The socket to watch while a result is awaited or an opening goes on.
    int socketDescriptor() const;
    // Reads what the server has sent so far; call when the socket is readable.
    void consumeInput();
    // True while the result is not complete; taking it now would block.
    bool isBusy() const;
    // Gathers the results of the statement sent last that have arrived, without blocking;
    // true once the last of them is in and takeResult() returns at once. A statement sent
    // row by row gives each row to the handler (until a failure is in), and its last result
    // holds none; what the handler throws goes through.
    using RowHandler = std::function<void(PgResult row)>;
    bool collectResults(const RowHandler &row = {});
    // The result of the statement sent last, waiting for it if need be. A failed
    // statement throws "SQL Error: ..."; a connection found broken is closed, so the
    // next open() opens it anew.
    PgResult takeResult();
    // sendQuery and takeResult in one: the whole result, blocking until it is there.
    PgResult execute(const QString &statement, const QList<PgParameter> &parameters);

    // Decodes the texts of this connection's results (its client encoding).
    const PgTextCodec &codec() const { return m_codec; }

Q_SIGNALS:
    void openingStarted();

private:
    struct BackgroundStart;

    [[noreturn]] void failOnConnection();
    void dropIfBroken() noexcept;
    void prepareOpening();
    void adoptStarted(pg_conn *started);
    void startInBackground();
    void abandonBackgroundStart() noexcept;
    void adoptOpened();
    void noteOpeningState();
    [[noreturn]] void failOpening();

    struct Finish
    {
        void operator()(pg_conn *connection) const noexcept;
    };
    std::unique_ptr<pg_conn, Finish> m_connection;
    // A connection being opened without blocking; becomes m_connection when it is open.
    std::unique_ptr<pg_conn, Finish> m_opening;
    // A connection being started on a thread of its own, before it becomes m_opening.
    std::shared_ptr<BackgroundStart> m_background;
    // The results of the statement under way gathered so far: a statement may give several;
    // the first failure, else the last result, counts.
    PgResult m_kept;
    std::optional<QString> m_failure;
    PgFailureCause m_failureCause = PgFailureCause::Unknown;
    // What is seen of the opening under way, for the cause of its failure.
    PgConnectFacts m_opened;
    PgTextCodec m_codec;
    QString m_protocol;
    QString m_hostName;
    int m_port = 0;
    QString m_database;
    QString m_user;
    QString m_password;
};

} // namespace vetrana
