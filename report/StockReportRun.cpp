#include "report/StockReportRun.h"

#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"
#include "data/pg/PgQuery.h"
#include "data/scratch/ScratchFiles.h"
#include "data/scratch/ScratchTable.h"
#include "data/settings/SlotLabel.h"
#include "data/stock/Refresh.h"
#include "data/stock/StockFetch.h"
#include "data/stock/StockQueries.h"
#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportTemplate.h"
#include "report/layout/ReportTexts.h"
#include "report/summary/SummaryField.h"
#include "report/summary/SummaryQuery.h"

namespace vetrana {

namespace {

PgQuery *newStockQuery(QObject &owner, StockQuery kind)
{
    auto *query = new PgQuery(&owner);
    configureStockQuery(*query, kind);
    return query;
}

LocalDatabase *newScratchDatabase(QObject &owner)
{
    auto *database = new LocalDatabase(&owner);
    configureScratchDatabase(*database);
    return database;
}

LocalTable *newScratchTable(QObject &owner, LocalDatabase &database)
{
    auto *table = new LocalTable(&owner);
    configureScratchTable(*table, database);
    return table;
}

QList<BreakdownSlot> breakdownSlotsOf(const StockFetch &fetch)
{
    QList<BreakdownSlot> slots;
    for (const int n : fetch.configuredSlots())
        slots.append({n, slotLabel(n, fetch.dataModule().MainTables[n])});
    return slots;
}

SummaryQuery *newSummaryQuery(QObject &owner, LocalDatabase &database)
{
    auto *query = new SummaryQuery(&owner);
    query->setDatabase(&database);
    return query;
}

} // namespace

StockReportRun::StockReportRun(QObject &owner)
    : ZQuery1(newStockQuery(owner, StockQuery::Own))
    , ZQuery2(newStockQuery(owner, StockQuery::Others))
    , Database_temp(newScratchDatabase(owner))
    , Table_temp(newScratchTable(owner, *Database_temp))
    , Query_ossz(newSummaryQuery(owner, *Database_temp))
{
    for (PgQuery *query : {ZQuery1, ZQuery2})
        query->setBeforeOpen([this](PgQuery &opened) { bindSettlementDate(opened); });
}

void StockReportRun::prepareScratchFolder(const QString &folder)
{
    prepareScratchFiles(folder, *Database_temp, *Table_temp);
}

bool StockReportRun::refresh(const TDM &dataModule, QDate date)
{
    StockFetch fetch(dataModule, *ZQuery1, *ZQuery2);
    return refresh(fetch, date);
}

bool StockReportRun::refresh(StockFetch &fetch, QDate date)
{
    m_refreshDate = date;
    m_refreshSlots = breakdownSlotsOf(fetch);
    // Loaded while the databases work, so that the production after the refresh finds them.
    QObject loading;
    QObject::connect(&fetch, &StockFetch::allAsked, &loading,
                     [] { loadReportFonts(layoutMeasurer()); });
    return refreshScratchTable(*Table_temp, fetch);
}

void StockReportRun::openSummary()
{
    Query_ossz->close();
    Query_ossz->open();
    m_summaryDate = m_refreshDate;
    m_summarySlots = m_refreshSlots;
}

DatabaseBreakdown StockReportRun::databaseBreakdown() const
{
    return readDatabaseBreakdown(*Query_ossz, *Database_temp, m_summarySlots);
}

void loadReportFonts(const FontMetricsMeasurer &measurer)
{
    for (const Orientation orientation : {Orientation::Portrait, Orientation::Landscape}) {
        const ReportTemplate report(orientation);
        for (const ItemSpec &item : report.items())
            measurer.measured(item.font);
    }
}

void StockReportRun::bindSettlementDate(PgQuery &query) const
{
    query.setParamDate(QStringLiteral("datum"), m_refreshDate);
}

void StockReportRun::setSubtitle(ReportTemplate &report, QDate settlementDate)
{
    report.setItemText(QStringLiteral("QRLabel_szuro"), settlementSubtitle(settlementDate));
}

StockReportRun::KeptSummary StockReportRun::keepSummary() const
{
    QStringList fields;
    for (const SummaryField *field : Query_ossz->fields())
        fields << field->fieldName();
    RowSnapshot rows(*Query_ossz, fields);
    return {std::move(rows), m_summaryDate, databaseBreakdown()};
}

} // namespace vetrana
