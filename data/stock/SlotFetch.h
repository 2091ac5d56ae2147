#pragma once

#include "data/Error.h"
#include "data/pg/PgRequest.h"
#include "data/pg/PgResult.h"
#include "data/stock/StockQueries.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vetrana {

class PgAsyncSession;
class PgConnection;

// One database's part of a fetch: both stock statements read from one repeatable-read,
// read-only snapshot, each statement's rows handed over as they arrive.
//
// With two connections the first exports its snapshot (pg_export_snapshot()) and runs
// ZQuery1's statement while a second connection, with the same settings, imports that
// snapshot (SET TRANSACTION SNAPSHOT) and runs ZQuery2's: both at once, still one moment of
// the ledger. Where the server does not let it (no second connection, a snapshot it cannot
// export or import, a second connection not yet in the snapshot when ZQuery1's rows are all
// in), ZQuery2's statement follows ZQuery1's on the first connection in its transaction, as
// with one connection: without a word, since the rows are the same.
class SlotFetch : public QObject
{
    Q_OBJECT

public:
    struct Callbacks
    {
        // The first connection is open.
        std::function<void()> opened;
        // ZQuery1's statement has been sent.
        std::function<void()> asked;
        // A row of a statement; may throw a vetrana::Error, which fails that statement.
        std::function<void(StockQuery kind, PgResult row)> row;
        // A statement's last result, without rows; may throw as row does.
        std::function<void(StockQuery kind, PgResult end)> ended;
        // A statement failed (ZQuery1's too when the connection or its transaction does not
        // open); nothing more comes of it.
        std::function<void(StockQuery kind, const Error &failure)> failed;
        // Once, when nothing more comes.
        std::function<void()> done;
    };

    SlotFetch(PgConnection &connection, PgRequest own, PgRequest others, bool twoConnections,
              Callbacks callbacks, QObject *parent = nullptr);
    ~SlotFetch() override;

    void start();
    // Opens the second connection; nothing before the first is open. The fetch calls it
    // once every database's first connection is open: where a server takes one more
    // connection only, a second connection must not be the one it takes.
    void openSecond();
    // Stops at once, closing the connections under way; nothing is told after it.
    void cancel() noexcept;
    bool finished() const { return m_finished; }
    // How many connections read the statements: 2 once ZQuery2's ran in the imported
    // snapshot, else 1.
    int connectionsUsed() const { return m_imported ? 2 : 1; }

private:
    // What a statement of a session is there for.
    enum class Role { Begin, Export, Rollback, Import, Own, Others, Commit };
    enum class On { First, Second };
    // Where the second connection stands.
    enum class Second { Opening, Opened, Importing, Reading, Done, Unused };

    // Whether a session opens its connection (anew where the server ended it) or goes on in
    // the transaction a session before left open.
    static constexpr bool Fresh = false;
    static constexpr bool InTransaction = true;
    void run(On on, bool inTransaction, QList<Role> roles, std::function<void()> then);
    PgRequest requestFor(Role role) const;
    void received(Role role, PgResult result);
    void failed(On on, Role role, const Error &failure);
    void afterOwn();
    void importSnapshot();
    void fallBackFromExport();
    void giveUpSecond() noexcept;
    void fail(StockQuery kind, const Error &failure);
    void finishFirst();
    void checkDone();

    PgConnection &m_first;
    PgConnection *m_secondConnection = nullptr;
    PgRequest m_own;
    PgRequest m_others;
    Callbacks m_callbacks;
    // Every session run, kept until the end: one may end inside its own callback.
    std::vector<std::unique_ptr<PgAsyncSession>> m_sessions;
    QString m_snapshot;
    Second m_second = Second::Unused;
    bool m_imported = false;
    bool m_openedTold = false;
    bool m_othersFailed = false;
    bool m_firstFinished = false;
    bool m_finished = false;
};

} // namespace vetrana
