#pragma once

class QObject;

namespace vetrana {

class LocalDatabase;
class LocalTable;
class PgQuery;
class SummaryQuery;

// The non-visual components of the print command, children of their owner and found by their
// names too: the stock queries ZQuery1 (own packaging) and ZQuery2 (packaging of others), the
// local database Database_temp with the scratch table Table_temp, and the summary query
// Query_ossz over it. The owner gives the stock queries their before-open handler (the
// settlement date) and prepares the scratch files.
struct ReportComponents
{
    PgQuery *ZQuery1;
    PgQuery *ZQuery2;
    LocalDatabase *Database_temp;
    LocalTable *Table_temp;
    SummaryQuery *Query_ossz;
};

ReportComponents createReportComponents(QObject &owner);

} // namespace vetrana
