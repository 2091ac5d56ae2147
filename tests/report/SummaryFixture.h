#pragma once

#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"
#include "data/scratch/ScratchTable.h"
#include "report/summary/SummaryQuery.h"
#include "tests/support/TempDir.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace vetrana::test {

// One row of the summary query as the report reads it.
struct SummaryRow
{
    int sajat = 0;
    QString nev;
    QString sor2;
    QString mee;
    double keszlet = 0;
    double keszletErtek = 0;
    QString nevTeljes;
    QString sajatText;
};

// The scratch database "Temp_data" in a private folder, under the given locale, with the
// summary query on it.
class SummaryFixture
{
public:
    explicit SummaryFixture(const QLocale &locale = QLocale(QLocale::Hungarian, QLocale::Hungary));
    ~SummaryFixture();

    // Empties the scratch table and writes these rows, as a refresh does.
    void refresh(const std::vector<ScratchRow> &rows);
    // Closes and reopens the summary query, as the print command does.
    SummaryQuery &reopenSummary();
    // Every row of the open summary query, from the first.
    std::vector<SummaryRow> summaryRows();

    TempDir folder;
    LocalDatabase database;
    LocalTable table;
    SummaryQuery query;
};

} // namespace vetrana::test
