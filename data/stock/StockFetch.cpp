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

// Rows between two progress signals of a slot: a line redrawn for each row would cost more
// than the row.
constexpr qint64 rowsPerProgressSignal = 4096;

PgRequest plain(const char *statement)
{
    return {QString::fromLatin1(statement), {}};
}

PgRequest rowByRow(PgRequest request)
{
    request.rowByRow = true;
    return request;
}

std::size_t indexOf(StockQuery kind)
{
    return kind == StockQuery::Own ? 0 : 1;
}

Error rowLimitExceeded(const PgQuery &stock, qint64 limit)
{
    return Error(QStringLiteral("%1: az adatbázis több mint %2 sort küldött, ennél többet egy "
                                "lekérdezés nem adhat")
                     .arg(stock.objectName())
                     .arg(limit));
}

} // namespace

struct StockFetch::Slot
{
    int n;
    std::unique_ptr<PgAsyncSession> session;
    // Each statement's last result: its columns, without rows.
    std::array<PgResult, 2> ends;
    std::array<qint64, 2> rows{};
    std::optional<Error> failure;
    StockQuery failedAt = StockQuery::Own;
    // The row writer's own failure is not the database's: it goes as it came.
    bool writerFailed = false;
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
            m_state.push_back(
                std::make_unique<Slot>(Slot{n, {}, {}, {}, {}, {}, false, {}, false}));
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
    // Rows of a refresh before are no part of this one.
    m_ownStock.close();
    m_othersStock.close();
    std::vector<PgAsyncSession *> sessions;
    for (const std::unique_ptr<Slot> &slot : m_state) {
        Slot *at = slot.get();
        // The date goes in as each query's before-open handler gives it, for each database.
        const QList<PgRequest> requests{plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"),
                                        rowByRow(m_ownStock.request()),
                                        rowByRow(m_othersStock.request()), plain("COMMIT")};
        PgAsyncSession::Callbacks callbacks{
            [this, at] { setState(*at, SlotState::Asking); },
            [this, at](int step) {
                if (step == Own) {
                    at->asked = true;
                    noteAsked();
                }
            },
            [this, at](int step, PgResult result) { received(*at, step, std::move(result)); },
            [this, at](int step, const Error &failure) { failed(*at, step, failure); },
            [this, at](int step, PgResult row) {
                receivedRow(*at, step == Own ? StockQuery::Own : StockQuery::Others,
                            std::move(row));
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

// The stock query reads the row where asking in turn would have read it: on the slot's
// connection. Rows of several slots come in turns, so the query is opened again whenever
// the slot changes.
void StockFetch::openOn(const Slot &slot, StockQuery kind, PgResult result)
{
    PgQuery &stock = query(kind);
    PgConnection *connection = m_dataModule.connection(slot.n);
    if (stock.connection() != connection)
        stock.setConnection(connection);
    try {
        stock.openWithPart(std::move(result));
    } catch (...) {
        // The next row, of whatever slot, binds the fields anew.
        stock.close();
        throw;
    }
}

void StockFetch::receivedRow(Slot &slot, StockQuery kind, PgResult row)
{
    qint64 &rows = slot.rows[indexOf(kind)];
    if (rows >= m_rowLimit)
        throw rowLimitExceeded(query(kind), m_rowLimit);
    openOn(slot, kind, std::move(row));
    try {
        if (m_writeRow)
            m_writeRow(slot.n, kind, rows, query(kind));
    } catch (const Error &) {
        slot.writerFailed = true;
        throw;
    }
    ++rows;
    if (++slot.progress.rows % rowsPerProgressSignal == 1)
        Q_EMIT slotChanged(slot.n);
}

void StockFetch::received(Slot &slot, int step, PgResult result)
{
    if (step == Own || step == Others) {
        const StockQuery kind = step == Own ? StockQuery::Own : StockQuery::Others;
        slot.ends[indexOf(kind)] = result.withoutRows();
        // Without rows its fields are bound here, or fail to be, as opening it would.
        if (slot.rows[indexOf(kind)] == 0)
            openOn(slot, kind, std::move(result));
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

std::optional<StockFailure> StockFetch::firstFailure() const
{
    for (const std::unique_ptr<Slot> &slot : m_state) {
        if (!slot->failure)
            continue;
        return StockFailure{slot->n, slot->failedAt,
                            slot->writerFailed ? *slot->failure
                                               : failureInSlot(*slot->failure, slot->n,
                                                               m_dataModule.MainTables[slot->n])};
    }
    return std::nullopt;
}

void StockFetch::leaveQueriesOnLastSlot()
{
    if (m_state.empty())
        return;
    Slot &last = *m_state.back();
    for (const StockQuery kind : {StockQuery::Own, StockQuery::Others}) {
        PgQuery &stock = query(kind);
        stock.setConnection(m_dataModule.connection(last.n));
        stock.openWithResult(last.ends[indexOf(kind)].withoutRows());
    }
}

} // namespace vetrana
