#include "data/Refresh.h"

#include "data/Error.h"
#include "data/data.h"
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

void copyRow(const PgQuery &stock, LocalTable &table, int sajat)
{
    table.append();
    table.setField(QStringLiteral("sajat"), sajat);
    for (const QString &text :
         {QStringLiteral("nev"), QStringLiteral("sor2"), QStringLiteral("sor3"),
          QStringLiteral("sor4"), QStringLiteral("mee")})
        table.setField(text, stock.fieldByName(text)->asString());
    table.setField(QStringLiteral("keszlet"),
                   stock.fieldByName(QStringLiteral("keszlet"))->asFloat());
    table.setField(QStringLiteral("keszlet_ertek"),
                   stock.fieldByName(QStringLiteral("atlagar_osszeg"))->asFloat());
    table.post();
}

void copyStock(PgQuery &stock, PgConnection *connection, LocalTable &table, int sajat)
{
    stock.close();
    stock.setConnection(connection);
    stock.open();
    for (stock.first(); !stock.eof(); stock.next())
        copyRow(stock, table, sajat);
}

LocalDatabase &databaseOf(const LocalTable &table)
{
    if (!table.database())
        throw localerrors::noDatabase(table.objectName());
    return *table.database();
}

} // namespace

void refreshScratchTable(LocalTable &table, PgQuery &ownStock, PgQuery &othersStock,
                         const TDM &dataModule)
{
    table.close();
    table.emptyTable();
    table.open();
    // Keep: what was written before an error stays in the table, as the refresh promises.
    LocalTransaction rows(databaseOf(table), LocalTransaction::Unfinished::Keep);
    for (int n = MainTableSlots::First; n <= MainTableSlots::Last; ++n) {
        if (!dataModule.MainTables[n].configured())
            continue;
        PgConnection *connection = dataModule.connection(n);
        copyStock(ownStock, connection, table, ownPackaging);
        copyStock(othersStock, connection, table, packagingOfOthers);
    }
    rows.commit();
    table.close();
}

} // namespace vetrana
