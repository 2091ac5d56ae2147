#pragma once

#include "report/summary/DatabaseBreakdown.h"
#include "report/summary/RowSnapshot.h"

#include <QDate>
#include <QList>

class QObject;
class QString;

namespace vetrana {

class FontMetricsMeasurer;
class LocalDatabase;
class LocalTable;
class PgQuery;
class ReportTemplate;
class StockFetch;
class SummaryQuery;
class TDM;

// Measures every font of the report, in both orientations, so that a production finds them
// loaded (the first use of a font loads the font database and the face). A refresh does it
// for the layout measurer while the databases work.
void loadReportFonts(const FontMetricsMeasurer &measurer);

// One print run, for the main window and vetrana-report alike: its components and the steps a
// print is made of. Prepare the scratch folder once; then refresh for a settlement date, open
// the summary and produce the report from Query_ossz with setSubtitle() as the production's
// first step, as often as wanted.
//
// The components are children of the owner, found by their names too: the stock queries
// ZQuery1 (own packaging) and ZQuery2 (packaging of others), the local database Database_temp
// with the scratch table Table_temp, and the summary query Query_ossz over it. The stock
// queries bind the refresh's date when they open (bindSettlementDate(), until the owner sets a
// handler of its own).
class StockReportRun
{
public:
    explicit StockReportRun(QObject &owner);

    PgQuery *const ZQuery1;
    PgQuery *const ZQuery2;
    LocalDatabase *const Database_temp;
    LocalTable *const Table_temp;
    SummaryQuery *const Query_ossz;

    // (Re)opens the local database on the folder, ending in "/", and creates the empty
    // scratch table there (see prepareScratchFiles()).
    void prepareScratchFolder(const QString &folder);
    // Fills the scratch table anew with the stock on date of every configured database (see
    // refreshScratchTable(): it catches nothing, and the caller shows the busy cursor). False
    // when the fetch was cancelled: nothing was written. The report's fonts are loaded while
    // the databases work.
    bool refresh(const TDM &dataModule, QDate date);
    // The same through a fetch of ZQuery1 and ZQuery2 that the caller watches and may cancel.
    bool refresh(StockFetch &fetch, QDate date);
    // Closes and reopens the summary on the refreshed rows.
    void openSummary();

    // The stock queries' before-open handler: the date of the refresh that opens them.
    void bindSettlementDate(PgQuery &query) const;
    // The before-production hook: the subtitle names the date of the rows the summary holds,
    // whatever the date field says by the time a print produces the pages again.
    void setSubtitle(ReportTemplate &report) const { setSubtitle(report, m_summaryDate); }
    static void setSubtitle(ReportTemplate &report, QDate settlementDate);
    // The date the summary's rows were read for; invalid until a summary is open.
    QDate settlementDate() const { return m_summaryDate; }
    // The open summary's rows split by the database they came from, one column pair per slot
    // that the refresh read (see readDatabaseBreakdown()).
    DatabaseBreakdown databaseBreakdown() const;

    // The open summary's rows, their date and their breakdown by database as they read now,
    // for a preview that shows, prints and exports them however often the summary is
    // refreshed and reopened meanwhile.
    struct KeptSummary
    {
        RowSnapshot rows;
        QDate settlementDate;
        DatabaseBreakdown breakdown;
    };
    KeptSummary keepSummary() const;

private:
    QDate m_refreshDate;
    QDate m_summaryDate;
    QList<BreakdownSlot> m_refreshSlots;
    QList<BreakdownSlot> m_summarySlots;
};

} // namespace vetrana
