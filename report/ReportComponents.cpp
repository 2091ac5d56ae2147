#include "report/ReportComponents.h"

#include "data/ScratchTable.h"
#include "data/StockQueries.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"
#include "data/pg/PgQuery.h"
#include "report/SummaryQuery.h"

namespace vetrana {

namespace {

PgQuery *newStockQuery(QObject &owner, StockQuery kind)
{
    auto *query = new PgQuery(&owner);
    configureStockQuery(*query, kind);
    return query;
}

} // namespace

ReportComponents createReportComponents(QObject &owner)
{
    ReportComponents components{};
    components.ZQuery1 = newStockQuery(owner, StockQuery::Own);
    components.ZQuery2 = newStockQuery(owner, StockQuery::Others);
    components.Database_temp = new LocalDatabase(&owner);
    configureScratchDatabase(*components.Database_temp);
    components.Table_temp = new LocalTable(&owner);
    configureScratchTable(*components.Table_temp, *components.Database_temp);
    components.Query_ossz = new SummaryQuery(&owner);
    components.Query_ossz->setDatabase(components.Database_temp);
    return components;
}

} // namespace vetrana
