#include "SummaryFixture.h"

#include "data/scratch/ScratchFiles.h"
#include "data/scratch/ScratchTable.h"

namespace vetrana::test {

SummaryFixture::SummaryFixture(const QLocale &locale)
{
    QLocale::setDefault(locale);
    configureScratchDatabase(database);
    configureScratchTable(table, database);
    prepareScratchFiles(folder.path() + QLatin1Char('/'), database, table);
    query.setDatabase(&database);
}

SummaryFixture::~SummaryFixture()
{
    QLocale::setDefault(QLocale::c());
}

void SummaryFixture::refresh(const std::vector<ScratchRow> &rows)
{
    table.close();
    table.emptyTable();
    table.open();
    for (const ScratchRow &row : rows)
        appendScratchRow(table, row);
    table.close();
}

SummaryQuery &SummaryFixture::reopenSummary()
{
    query.close();
    query.open();
    return query;
}

std::vector<SummaryRow> SummaryFixture::summaryRows()
{
    std::vector<SummaryRow> rows;
    for (query.first(); !query.eof(); query.next()) {
        rows.push_back(
            {query.intValue(QStringLiteral("sajat")), query.displayText(QStringLiteral("nev")),
             query.displayText(QStringLiteral("sor2")), query.displayText(QStringLiteral("mee")),
             query.floatValue(QStringLiteral("keszlet")).value_or(-1e300),
             query.floatValue(QStringLiteral("keszlet_ertek")).value_or(-1e300),
             query.displayText(QStringLiteral("nev_teljes")),
             query.displayText(QStringLiteral("sajat_text"))});
    }
    return rows;
}

} // namespace vetrana::test
