#include "data/Refresh.h"

#include "data/Error.h"
#include "data/ScratchTable.h"
#include "data/StockFetch.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalErrors.h"
#include "data/local/LocalTable.h"
#include "data/local/LocalTransaction.h"
#include "data/pg/PgField.h"
#include "data/pg/PgQuery.h"

#include <QStringList>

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

    // The current row of the stock query.
    ScratchRow scratchRow(int sajat) const
    {
        return {sajat,
                m_nev->asString(),
                m_sor2->asString(),
                m_sor3->asString(),
                m_sor4->asString(),
                m_mee->asString(),
                m_keszlet->asFloat(),
                m_atlagarOsszeg->asFloat()};
    }

private:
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
        rows.append(fields.scratchRow(sajat));
}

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
    if (!fetch.run())
        return false;
    table.close();
    table.emptyTable();
    table.open();
    // Keep: what was written before an error stays in the table, as the refresh promises.
    LocalTransaction transaction(databaseOf(table), LocalTransaction::Unfinished::Keep);
    ScratchRowWriter rows(table);
    for (const int n : fetch.configuredSlots()) {
        copyStock(fetch, n, StockQuery::Own, rows, ownPackaging);
        copyStock(fetch, n, StockQuery::Others, rows, packagingOfOthers);
    }
    transaction.commit();
    table.close();
    return true;
}

} // namespace vetrana
