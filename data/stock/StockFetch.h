#pragma once

#include "data/Error.h"
#include "data/pg/PgResult.h"
#include "data/stock/StockQueries.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;

namespace vetrana {

class PgQuery;
class TDM;

class SlotFetch;

// Where one slot's database stands in a fetch.
enum class SlotState { Connecting, Asking, Done, Failed, Cancelled };

struct SlotProgress
{
    SlotState state = SlotState::Connecting;
    // Rows received so far, of both statements.
    qint64 rows = 0;
    // The connections that read the statements, once the slot is done: 2 when ZQuery2's ran
    // on a second connection in the first one's snapshot.
    int connections = 1;
    // The failure's message, while the state is Failed.
    QString failure;
};

// Where asking the databases in turn would have ended: the slot, the stock query that failed
// there and its failure, the slot named on its last line.
struct StockFailure
{
    int n;
    StockQuery kind;
    Error error;
};

// Asks the database of every configured slot for both stock statements, all databases at
// once, while the event loop runs. Each database answers both from one repeatable-read,
// read-only snapshot, so that both see the same committed state: on two connections at
// once where the server lets it, else on one (SlotFetch). Rows are handed to the
// row writer one by one as they arrive, read through the stock query of their statement, so
// that no result is ever held whole; what comes first depends on the servers, so each row
// comes with its place in the order asking in turn would have read it.
class StockFetch : public QObject
{
    Q_OBJECT

public:
    // The most rows one statement may send: a server that sends without end is stopped there.
    static constexpr qint64 defaultRowLimit = 10'000'000;

    // A row of slot n's stock query (positioned on it, for the call only), the index-th of its
    // result. It may throw a vetrana::Error: the slot then fails at that query with it.
    using RowWriter = std::function<void(int n, StockQuery kind, qint64 index, PgQuery &stock)>;

    StockFetch(const TDM &dataModule, PgQuery &ownStock, PgQuery &othersStock,
               QObject *parent = nullptr);
    ~StockFetch() override;

    // The configured slots, in order.
    const QList<int> &configuredSlots() const { return m_slots; }
    const TDM &dataModule() const { return m_dataModule; }
    const SlotProgress &progress(int n) const;
    // The configured slots still waited for.
    QList<int> pendingSlots() const;

    void setRowWriter(RowWriter writer) { m_writeRow = std::move(writer); }
    // More rows than this from one statement fail its slot, naming the query and the limit.
    void setRowLimit(qint64 limit) { m_rowLimit = limit; }
    qint64 rowLimit() const { return m_rowLimit; }
    // Both statements of a database on its one connection, one after the other, instead of
    // on two at once.
    void setOneConnectionPerDatabase(bool one) { m_oneConnection = one; }

    // Sends everything and waits, handling events, until every database has answered or
    // failed; a failure ends the waiting for the slots after it, whose outcome no longer
    // counts. False when it was cancelled (or the application quit meanwhile).
    bool run();
    // After run(): the failure of the first slot in order that failed, if any.
    std::optional<StockFailure> firstFailure() const;
    // After a run without failure: both stock queries open on the last slot's connection,
    // past their last row, as reading the slots in turn leaves them.
    void leaveQueriesOnLastSlot();
    PgQuery &query(StockQuery kind) { return kind == StockQuery::Own ? m_ownStock : m_othersStock; }

public Q_SLOTS:
    // Ends the waiting at once; run() then returns false.
    void cancel();

Q_SIGNALS:
    // A slot's state changed, or rows came in (not for every row).
    void slotChanged(int n);
    // Once a run, when every database has been sent its first stock statement (or is done
    // with): what needs no answer can be done now, while they work.
    void allAsked();

private:
    struct Slot;

    void receivedRow(Slot &slot, StockQuery kind, PgResult row);
    void received(Slot &slot, StockQuery kind, PgResult result);
    void failed(Slot &slot, StockQuery kind, const Error &failure);
    void finished(Slot &slot);
    bool allFinished() const;
    void openOn(const Slot &slot, StockQuery kind, PgResult result);
    void setState(Slot &slot, SlotState state);
    void cancelSlotsAfter(const Slot &slot);
    void noteAsked();
    void openSecondsOnceAllOpen();
    Slot &slotOf(int n) const;

    const TDM &m_dataModule;
    PgQuery &m_ownStock;
    PgQuery &m_othersStock;
    QList<int> m_slots;
    std::vector<std::unique_ptr<Slot>> m_state;
    RowWriter m_writeRow;
    qint64 m_rowLimit = defaultRowLimit;
    bool m_oneConnection = false;
    QEventLoop *m_waiting = nullptr;
    bool m_cancelled = false;
    bool m_allAsked = false;
};

} // namespace vetrana
