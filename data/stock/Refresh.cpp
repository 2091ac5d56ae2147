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

#include <optional>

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
    void append(ScratchRowWriter &rows, int sajat, int n, qint64 position) const
    {
        rows.append(sajat,
                    {text(*m_nev), text(*m_sor2), text(*m_sor3), text(*m_sor4), text(*m_mee)},
                    m_keszlet->asFloat(), m_atlagarOsszeg->asFloat(), n, position);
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

// Where a row of slot n's stock query stands in the table: the order asking the slots in
// turn writes them in, slot by slot, ZQuery1's rows before ZQuery2's, each in the server's
// order. A statement's rows get positions of their own, whichever slot answers first.
constexpr int positionBitsOfARow = 40;
static_assert(StockFetch::defaultRowLimit < (qint64(1) << positionBitsOfARow));

qint64 rowPosition(int n, StockQuery kind, qint64 index)
{
    const qint64 statement = qint64(n) * 2 + (kind == StockQuery::Own ? 0 : 1);
    return (statement << positionBitsOfARow) + index;
}

// Writes each row of the fetch as it arrives, at its position.
class StockRowWriter
{
public:
    explicit StockRowWriter(LocalTable &table)
        : m_rows(table)
    {
    }

    void write(int n, StockQuery kind, qint64 index, const PgQuery &stock)
    {
        std::optional<StockFields> &fields = kind == StockQuery::Own ? m_own : m_others;
        // Found by name at the first row, where reading in turn would have found them.
        if (!fields)
            fields.emplace(stock);
        fields->append(m_rows, kind == StockQuery::Own ? ownPackaging : packagingOfOthers, n,
                       rowPosition(n, kind, index));
    }

private:
    ScratchRowWriter m_rows;
    std::optional<StockFields> m_own;
    std::optional<StockFields> m_others;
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
    StockRowWriter writer(table);
    fetch.setRowWriter([&writer](int n, StockQuery kind, qint64 index, PgQuery &stock) {
        writer.write(n, kind, index, stock);
    });
    const bool answered = fetch.run();
    fetch.setRowWriter({});
    if (!answered) {
        transaction.rollBack();
        table.close();
        return false;
    }
    if (const std::optional<StockFailure> failure = fetch.firstFailure()) {
        // Asking in turn would not have come to what stands from there on.
        table.removeRowsFrom(rowPosition(failure->n, failure->kind, 0));
        throw failure->error;
    }
    fetch.leaveQueriesOnLastSlot();
    transaction.commit();
    table.close();
    return true;
}

} // namespace vetrana
