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

ScratchRow scratchRowOf(const PgQuery &stock, int sajat)
{
    const auto text = [&stock](const char *name) {
        return stock.fieldByName(QLatin1String(name))->asString();
    };
    const auto number = [&stock](const char *name) {
        return stock.fieldByName(QLatin1String(name))->asFloat();
    };
    return {sajat,        text("nev"), text("sor2"),      text("sor3"),
            text("sor4"), text("mee"), number("keszlet"), number("atlagar_osszeg")};
}

void copyStock(StockFetch &fetch, int n, StockQuery kind, LocalTable &table, int sajat)
{
    fetch.openStock(n, kind);
    PgQuery &stock = fetch.query(kind);
    for (stock.first(); !stock.eof(); stock.next())
        appendScratchRow(table, scratchRowOf(stock, sajat));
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
    LocalTransaction rows(databaseOf(table), LocalTransaction::Unfinished::Keep);
    for (const int n : fetch.configuredSlots()) {
        copyStock(fetch, n, StockQuery::Own, table, ownPackaging);
        copyStock(fetch, n, StockQuery::Others, table, packagingOfOthers);
    }
    rows.commit();
    table.close();
    return true;
}

} // namespace vetrana
