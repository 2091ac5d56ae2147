#include "data/stock/StockFetch.h"

#include "data/data.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgQuery.h"
#include "data/settings/SlotLabel.h"
#include "data/stock/SlotFetch.h"

#include <QEventLoop>
#include <QScopedValueRollback>

#include <algorithm>
#include <stdexcept>

namespace vetrana {

namespace {

// Rows between two progress signals of a slot: a line redrawn for each row would cost more
// than the row.
constexpr qint64 rowsPerProgressSignal = 4096;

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
    std::unique_ptr<SlotFetch> fetch;
    // Each statement's last result: its columns, without rows.
    std::array<PgResult, 2> ends;
    std::array<qint64, 2> rows{};
    std::array<std::optional<Error>, 2> failures;
    // The row writer's own failure is not the database's: it goes as it came.
    std::array<bool, 2> writerFailed{};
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
            m_state.push_back(std::make_unique<Slot>(Slot{n, {}, {}, {}, {}, {}, {}, false}));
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
        if (slot->fetch && !slot->fetch->finished())
            pending.append(slot->n);
    }
    return pending;
}

bool StockFetch::allFinished() const
{
    return std::all_of(m_state.begin(), m_state.end(), [](const std::unique_ptr<Slot> &slot) {
        return !slot->fetch || slot->fetch->finished();
    });
}

bool StockFetch::run()
{
    // Rows of a refresh before are no part of this one.
    m_ownStock.close();
    m_othersStock.close();
    for (const std::unique_ptr<Slot> &slot : m_state) {
        Slot *at = slot.get();
        SlotFetch::Callbacks callbacks{
            [this, at] { setState(*at, SlotState::Asking); },
            [this, at] {
                at->asked = true;
                noteAsked();
            },
            [this, at](StockQuery kind, PgResult row) { receivedRow(*at, kind, std::move(row)); },
            [this, at](StockQuery kind, PgResult end) { received(*at, kind, std::move(end)); },
            [this, at](StockQuery kind, const Error &failure) { failed(*at, kind, failure); },
            [this, at] {
                finished(*at);
            }};
        // The date goes in as each query's before-open handler gives it, for each database.
        slot->fetch = std::make_unique<SlotFetch>(*m_dataModule.connection(slot->n),
                                                  m_ownStock.request(), m_othersStock.request(),
                                                  !m_oneConnection, std::move(callbacks));
    }
    m_allAsked = false;
    QEventLoop waiting;
    {
        const QScopedValueRollback watching(m_waiting, &waiting);
        for (const std::unique_ptr<Slot> &slot : m_state)
            slot->fetch->start();
        // Ended from outside too, when the application quits.
        if (!allFinished())
            waiting.exec();
    }
    // The waiting is over.
    m_allAsked = true;
    for (const std::unique_ptr<Slot> &slot : m_state) {
        // A slot still at work when the waiting ended was cancelled with it.
        if (slot->progress.state == SlotState::Connecting
            || slot->progress.state == SlotState::Asking) {
            slot->fetch->cancel();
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
        slot.writerFailed[indexOf(kind)] = true;
        throw;
    }
    ++rows;
    if (++slot.progress.rows % rowsPerProgressSignal == 1)
        Q_EMIT slotChanged(slot.n);
}

void StockFetch::received(Slot &slot, StockQuery kind, PgResult result)
{
    slot.ends[indexOf(kind)] = result.withoutRows();
    // Without rows its fields are bound here, or fail to be, as opening it would.
    if (slot.rows[indexOf(kind)] == 0)
        openOn(slot, kind, std::move(result));
    Q_EMIT slotChanged(slot.n);
}

void StockFetch::failed(Slot &slot, StockQuery kind, const Error &failure)
{
    slot.failures[indexOf(kind)] = failure;
    // ZQuery1's failure is the one asking in turn meets first.
    slot.progress.failure = slot.failures[0] ? slot.failures[0]->message() : failure.message();
    setState(slot, SlotState::Failed);
    cancelSlotsAfter(slot);
}

void StockFetch::finished(Slot &slot)
{
    slot.progress.connections = slot.fetch->connectionsUsed();
    if (slot.progress.state != SlotState::Failed)
        setState(slot, SlotState::Done);
    if (m_waiting && allFinished())
        m_waiting->quit();
}

void StockFetch::cancelSlotsAfter(const Slot &slot)
{
    for (const std::unique_ptr<Slot> &later : m_state) {
        if (later->n <= slot.n || !later->fetch || later->fetch->finished())
            continue;
        later->fetch->cancel();
        setState(*later, SlotState::Cancelled);
    }
    if (m_waiting && allFinished())
        m_waiting->quit();
}

void StockFetch::setState(Slot &slot, SlotState state)
{
    slot.progress.state = state;
    Q_EMIT slotChanged(slot.n);
    noteAsked();
    openSecondsOnceAllOpen();
}

void StockFetch::openSecondsOnceAllOpen()
{
    for (const std::unique_ptr<Slot> &slot : m_state) {
        if (slot->progress.state == SlotState::Connecting)
            return;
    }
    for (const std::unique_ptr<Slot> &slot : m_state) {
        if (slot->fetch)
            slot->fetch->openSecond();
    }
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
        if (slot->fetch && !slot->fetch->finished()) {
            m_cancelled = true;
            slot->fetch->cancel();
        }
    }
    if (m_waiting)
        m_waiting->quit();
}

std::optional<StockFailure> StockFetch::firstFailure() const
{
    for (const std::unique_ptr<Slot> &slot : m_state) {
        for (const StockQuery kind : {StockQuery::Own, StockQuery::Others}) {
            const std::optional<Error> &failure = slot->failures[indexOf(kind)];
            if (!failure)
                continue;
            return StockFailure{
                slot->n, kind,
                slot->writerFailed[indexOf(kind)]
                    ? *failure
                    : failureInSlot(*failure, slot->n, m_dataModule.MainTables[slot->n])};
        }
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
