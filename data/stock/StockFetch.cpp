#include "data/stock/StockFetch.h"

#include "data/data.h"
#include "data/pg/PgAsyncSession.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgQuery.h"
#include "data/settings/SlotLabel.h"

#include <stdexcept>

namespace vetrana {

namespace {

// The statements of one database, by their place in its session.
enum Step { Begin, Own, Others, Commit };

PgRequest plain(const char *statement)
{
    return {QString::fromLatin1(statement), {}};
}

} // namespace

struct StockFetch::Slot
{
    int n;
    std::unique_ptr<PgAsyncSession> session;
    std::array<PgResult, 2> results;
    std::optional<Error> failure;
    StockQuery failedAt = StockQuery::Own;
    SlotProgress progress;
    bool asked = false;
};

StockFetch::StockFetch(const TDM &dataModule, PgQuery &ownStock, PgQuery &othersStock,
                       QObject *parent)
    : QObject(parent)
    , m_dataModule(dataModule)
    , m_ownStock(ownStock)
    , m_othersStock(othersStock)
{
    for (int n = MainTableSlots::First; n <= MainTableSlots::Last; ++n) {
        if (dataModule.MainTables[n].configured()) {
            m_slots.append(n);
            m_state.push_back(std::make_unique<Slot>(Slot{n, {}, {}, {}, {}, {}, false}));
        }
    }
}

StockFetch::~StockFetch() = default;

StockFetch::Slot &StockFetch::slotOf(int n) const
{
    for (const std::unique_ptr<Slot> &slot : m_state) {
        if (slot->n == n)
            return *slot;
    }
    throw std::out_of_range("slot not in the fetch");
}

const SlotProgress &StockFetch::progress(int n) const
{
    return slotOf(n).progress;
}

QList<int> StockFetch::pendingSlots() const
{
    QList<int> pending;
    for (const std::unique_ptr<Slot> &slot : m_state) {
        if (slot->session && !slot->session->finished())
            pending.append(slot->n);
    }
    return pending;
}

bool StockFetch::run()
{
    std::vector<PgAsyncSession *> sessions;
    for (const std::unique_ptr<Slot> &slot : m_state) {
        Slot *at = slot.get();
        // The date goes in as each query's before-open handler gives it, for each database.
        const QList<PgRequest> requests{plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"),
                                        m_ownStock.request(), m_othersStock.request(),
                                        plain("COMMIT")};
        PgAsyncSession::Callbacks callbacks{
            [this, at] { setState(*at, SlotState::Asking); },
            [this, at](int step) {
                if (step == Own) {
                    at->asked = true;
                    noteAsked();
                }
            },
            [this, at](int step, PgResult result) { received(*at, step, std::move(result)); },
            [this, at](int step, const Error &failure) {
                failed(*at, step, failure);
            }};
        slot->session = std::make_unique<PgAsyncSession>(*m_dataModule.connection(slot->n),
                                                         requests, std::move(callbacks));
        sessions.push_back(slot->session.get());
    }
    m_allAsked = false;
    for (PgAsyncSession *session : sessions)
        session->start();
    waitForAll(sessions);
    // The waiting is over.
    m_allAsked = true;
    // A slot still at work when the waiting ended was cancelled with it.
    for (const std::unique_ptr<Slot> &slot : m_state) {
        if (slot->progress.state == SlotState::Connecting
            || slot->progress.state == SlotState::Asking) {
            m_cancelled = true;
            setState(*slot, SlotState::Cancelled);
        }
    }
    return !m_cancelled;
}

void StockFetch::received(Slot &slot, int step, PgResult result)
{
    if (step == Own || step == Others) {
        slot.progress.rows += result.rowCount();
        slot.results[step == Own ? 0 : 1] = std::move(result);
        Q_EMIT slotChanged(slot.n);
    } else if (step == Commit) {
        setState(slot, SlotState::Done);
    }
}

void StockFetch::failed(Slot &slot, int step, const Error &failure)
{
    if (step == Commit) {
        // Both results are in and were read in one snapshot; only the session is lost.
        m_dataModule.connection(slot.n)->close();
        setState(slot, SlotState::Done);
        return;
    }
    slot.failure = failure;
    slot.failedAt = step == Others ? StockQuery::Others : StockQuery::Own;
    slot.progress.failure = failure.message();
    setState(slot, SlotState::Failed);
    cancelSlotsAfter(slot);
}

void StockFetch::cancelSlotsAfter(const Slot &slot)
{
    for (const std::unique_ptr<Slot> &later : m_state) {
        if (later->n <= slot.n || !later->session || later->session->finished())
            continue;
        later->session->cancel();
        setState(*later, SlotState::Cancelled);
    }
}

void StockFetch::setState(Slot &slot, SlotState state)
{
    slot.progress.state = state;
    Q_EMIT slotChanged(slot.n);
    noteAsked();
}

void StockFetch::noteAsked()
{
    if (m_allAsked)
        return;
    for (const std::unique_ptr<Slot> &slot : m_state) {
        if (!slot->asked
            && (slot->progress.state == SlotState::Connecting
                || slot->progress.state == SlotState::Asking))
            return;
    }
    m_allAsked = true;
    Q_EMIT allAsked();
}

void StockFetch::cancel()
{
    for (const std::unique_ptr<Slot> &slot : m_state) {
        if (slot->session && !slot->session->finished()) {
            m_cancelled = true;
            slot->session->cancel();
        }
    }
}

void StockFetch::openStock(int n, StockQuery kind)
{
    Slot &slot = slotOf(n);
    PgQuery &stock = query(kind);
    stock.close();
    stock.setConnection(m_dataModule.connection(n));
    const TMainTable &settings = m_dataModule.MainTables[n];
    if (slot.failure && slot.failedAt == kind)
        throw failureInSlot(*slot.failure, n, settings);
    try {
        stock.openWithResult(std::move(slot.results[kind == StockQuery::Own ? 0 : 1]));
    } catch (const Error &failure) {
        throw failureInSlot(failure, n, settings);
    }
}

} // namespace vetrana
