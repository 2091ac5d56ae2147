#pragma once

#include "data/Error.h"
#include "data/pg/PgResult.h"
#include "data/stock/StockQueries.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace vetrana {

class PgAsyncSession;
class PgQuery;
class TDM;

// Where one slot's database stands in a fetch.
enum class SlotState { Connecting, Asking, Done, Failed, Cancelled };

struct SlotProgress
{
    SlotState state = SlotState::Connecting;
    // Rows received so far, of both statements.
    int rows = 0;
    // The failure's message, while the state is Failed.
    QString failure;
};

// Asks the database of every configured slot for both stock statements, all databases at
// once, while the event loop runs. Each database answers both in one repeatable-read,
// read-only transaction, so that both see the same committed state. What it received is
// then handed to the stock queries slot by slot, as opening them in turn would have left
// them, failures included.
class StockFetch : public QObject
{
    Q_OBJECT

public:
    StockFetch(const TDM &dataModule, PgQuery &ownStock, PgQuery &othersStock,
               QObject *parent = nullptr);
    ~StockFetch() override;

    // The configured slots, in order.
    const QList<int> &configuredSlots() const { return m_slots; }
    const TDM &dataModule() const { return m_dataModule; }
    const SlotProgress &progress(int n) const;
    // The configured slots still waited for.
    QList<int> pendingSlots() const;

    // Sends everything and waits, handling events, until every database has answered or
    // failed; a failure ends the waiting for the slots after it, whose outcome no longer
    // counts. False when it was cancelled (or the application quit meanwhile).
    bool run();
    // Opens the stock query on slot n's connection with what that database sent, or throws
    // what opening it there would have thrown, the slot named on a second line.
    void openStock(int n, StockQuery kind);
    PgQuery &query(StockQuery kind) { return kind == StockQuery::Own ? m_ownStock : m_othersStock; }

public Q_SLOTS:
    // Ends the waiting at once; run() then returns false.
    void cancel();

Q_SIGNALS:
    void slotChanged(int n);
    // Once a run, when every database has been sent its first stock statement (or is done
    // with): what needs no answer can be done now, while they work.
    void allAsked();

private:
    struct Slot;

    void received(Slot &slot, int step, PgResult result);
    void failed(Slot &slot, int step, const Error &failure);
    void setState(Slot &slot, SlotState state);
    void cancelSlotsAfter(const Slot &slot);
    void noteAsked();
    Slot &slotOf(int n) const;

    const TDM &m_dataModule;
    PgQuery &m_ownStock;
    PgQuery &m_othersStock;
    QList<int> m_slots;
    std::vector<std::unique_ptr<Slot>> m_state;
    bool m_cancelled = false;
    bool m_allAsked = false;
};

} // namespace vetrana
