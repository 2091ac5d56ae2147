#include "data/stock/Refresh.h"

#include "data/Error.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalErrors.h"
#include "data/local/LocalTable.h"
#include "data/local/LocalTransaction.h"
#include "data/pg/PgField.h"
#include "data/pg/PgQuery.h"
#include "data/scratch/ScratchTable.h"
#include "data/stock/StockFetch.h"

#include <QObject>
#include <QStringList>

#include <exception>

namespace vetrana {

namespace {

constexpr int ownPackaging = 1;
constexpr int packagingOfOthers = -1;

// The fields of a stock query that the refresh reads, found by their names once for all rows.
class StockFields
{
public:
    explicit StockFields(const PgQuery &stock)
        : m_nev(stock.fieldByName(QStringLiteral("nev")))
        , m_sor2(stock.fieldByName(QStringLiteral("sor2")))
        , m_sor3(stock.fieldByName(QStringLiteral("sor3")))
        , m_sor4(stock.fieldByName(QStringLiteral("sor4")))
        , m_mee(stock.fieldByName(QStringLiteral("mee")))
        , m_keszlet(stock.fieldByName(QStringLiteral("keszlet")))
        , m_atlagarOsszeg(stock.fieldByName(QStringLiteral("atlagar_osszeg")))
    {
    }

    // Writes the current row of the stock query, read on slot n; texts that need no decoding
    // go as they came.
    void append(ScratchRowWriter &rows, int sajat, int n) const
    {
        rows.append(sajat,
                    {text(*m_nev), text(*m_sor2), text(*m_sor3), text(*m_sor4), text(*m_mee)},
                    m_keszlet->asFloat(), m_atlagarOsszeg->asFloat(), n);
    }

private:
    static ScratchText text(const PgField &field)
    {
        if (const std::optional<QByteArrayView> utf8 = field.asUtf8())
            return *utf8;
        return field.asString();
    }

    const PgField *m_nev;
    const PgField *m_sor2;
    const PgField *m_sor3;
    const PgField *m_sor4;
    const PgField *m_mee;
    const PgField *m_keszlet;
    const PgField *m_atlagarOsszeg;
};

void copyStock(StockFetch &fetch, int n, StockQuery kind, ScratchRowWriter &rows, int sajat)
{
    fetch.openStock(n, kind);
    PgQuery &stock = fetch.query(kind);
    stock.first();
    if (stock.eof())
        return;
    const StockFields fields(stock);
    for (; !stock.eof(); stock.next())
        fields.append(rows, sajat, n);
}

// Copies the slots' rows into the scratch table in slot order, each slot as soon as it and
// every slot before it have answered, so that the rows of the databases that answered first
// are written while the fetch still waits for the others.
class SlotCopier
{
public:
    SlotCopier(StockFetch &fetch, ScratchRowWriter &rows)
        : m_fetch(fetch)
        , m_rows(rows)
    {
    }

    // From the fetch's signal, inside its event loop, where nothing may be thrown: the first
    // failure is kept for copyTheRest(), and nothing more is copied.
    void copyAnsweredQuietly() noexcept
    {
        if (m_failure)
            return;
        try {
            const QList<int> &slots = m_fetch.configuredSlots();
            while (m_next < slots.size() && answered(m_fetch.progress(slots[m_next]).state))
                copySlot(slots[m_next++]);
        } catch (...) {
            m_failure = std::current_exception();
        }
    }

    // Once the fetch is done: the kept failure, else the slots not copied yet.
    void copyTheRest()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        const QList<int> &slots = m_fetch.configuredSlots();
        while (m_next < slots.size())
            copySlot(slots[m_next++]);
    }

private:
    // A failed slot is copied too: opening its stock query throws its failure.
    static bool answered(SlotState state)
    {
        return state == SlotState::Done || state == SlotState::Failed;
    }

    void copySlot(int n)
    {
        copyStock(m_fetch, n, StockQuery::Own, m_rows, ownPackaging);
        copyStock(m_fetch, n, StockQuery::Others, m_rows, packagingOfOthers);
    }

    StockFetch &m_fetch;
    ScratchRowWriter &m_rows;
    qsizetype m_next = 0;
    std::exception_ptr m_failure;
};

LocalDatabase &databaseOf(const LocalTable &table)
{
    if (!table.database())
        throw localerrors::noDatabase(table.objectName());
    return *table.database();
}

} // namespace

bool refreshScratchTable(LocalTable &table, PgQuery &ownStock, PgQuery &othersStock,
                         const TDM &dataModule)
{
    StockFetch fetch(dataModule, ownStock, othersStock);
    return refreshScratchTable(table, fetch);
}

bool refreshScratchTable(LocalTable &table, StockFetch &fetch)
{
    table.close();
    // Keep: what was written before an error stays in the table, as the refresh promises. A
    // cancelled fetch rolls back, the emptying included.
    LocalTransaction transaction(databaseOf(table), LocalTransaction::Unfinished::Keep);
    table.emptyTable();
    table.open();
    ScratchRowWriter rows(table);
    SlotCopier copier(fetch, rows);
    bool answered = false;
    {
        QObject watching;
        QObject::connect(&fetch, &StockFetch::slotChanged, &watching,
                         [&copier] { copier.copyAnsweredQuietly(); });
        answered = fetch.run();
    }
    if (!answered) {
        transaction.rollBack();
        table.close();
        return false;
    }
    copier.copyTheRest();
    transaction.commit();
    table.close();
    return true;
}

} // namespace vetrana
