#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"
#include "data/local/LocalTransaction.h"
#include "data/scratch/ScratchFiles.h"
#include "data/scratch/ScratchTable.h"
#include "report/summary/DatabaseBreakdown.h"
#include "report/summary/SummaryQuery.h"

#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace vetrana {
namespace {

constexpr int scratchRows = 100000;
// Six databases of about 1,500 packaging items each, most held in both kinds of warehouse:
// many scratch rows share their texts, as they do after a real refresh.
constexpr int distinctItems = 9000;

ScratchRow scratchRow(int i)
{
    const int item = i % distinctItems;
    return {i % 4 == 3 ? -1 : 1,
            QStringLiteral("Műanyag rekesz %1 kék fedeles").arg(item),
            QStringLiteral("%1x400x150 mm").arg(300 + item % 500),
            item % 3 == 0 ? QString() : QStringLiteral("élelmiszeripari"),
            QStringLiteral("ÁRU-%1").arg(item, 6, 10, QLatin1Char('0')),
            item % 2 == 0 ? QStringLiteral("db") : QStringLiteral("rekesz"),
            double(i % 977) + 0.25,
            (i % 977) * 1234.567,
            1 + i % 6};
}

// A scratch table in a folder of its own, Database_temp and Table_temp as the window has them.
class Scratch
{
public:
    Scratch()
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        configureScratchDatabase(m_database);
        configureScratchTable(m_table, m_database);
        prepareScratchFiles(m_dir.path() + u'/', m_database, m_table);
    }

    // Empties the table and writes the rows in one transaction, as a refresh does.
    void write(const std::vector<ScratchRow> &rows)
    {
        m_table.close();
        m_table.emptyTable();
        m_table.open();
        LocalTransaction transaction(m_database, LocalTransaction::Unfinished::Keep);
        for (const ScratchRow &row : rows)
            appendScratchRow(m_table, row);
        transaction.commit();
        m_table.close();
    }

    LocalDatabase &database() { return m_database; }

private:
    QTemporaryDir m_dir;
    LocalDatabase m_database;
    LocalTable m_table;
};

std::vector<ScratchRow> scratchRowsOf(int count)
{
    std::vector<ScratchRow> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(scratchRow(i));
    return rows;
}

void BM_WriteScratchRows(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const auto rows = scratchRowsOf(int(state.range(0)));
    Scratch scratch;
    for (auto _ : state)
        scratch.write(rows);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteScratchRows)->Arg(scratchRows)->Unit(benchmark::kMillisecond);

// Opens Query_ossz over the scratch rows and reads every row as the report does: the
// calculated full name and caption, and the two numbers with their mask.
void BM_SummaryQuery(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    Scratch scratch;
    scratch.write(scratchRowsOf(int(state.range(0))));
    SummaryQuery summary;
    summary.setDatabase(&scratch.database());
    int summaryRows = 0;
    for (auto _ : state) {
        summary.close();
        summary.open();
        summaryRows = 0;
        for (summary.first(); !summary.eof(); summary.next()) {
            benchmark::DoNotOptimize(summary.displayText(QStringLiteral("nev_teljes")));
            benchmark::DoNotOptimize(summary.displayText(QStringLiteral("sajat_text")));
            benchmark::DoNotOptimize(summary.displayText(QStringLiteral("keszlet")));
            benchmark::DoNotOptimize(summary.displayText(QStringLiteral("keszlet_ertek")));
            ++summaryRows;
        }
    }
    state.counters["summary_rows"] = summaryRows;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SummaryQuery)->Arg(scratchRows)->Unit(benchmark::kMillisecond);

// The workbook's breakdown by database over the open summary: the scratch rows summed per item
// and slot once more, beside the summary's rows.
void BM_DatabaseBreakdown(benchmark::State &state)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    Scratch scratch;
    scratch.write(scratchRowsOf(int(state.range(0))));
    SummaryQuery summary;
    summary.setDatabase(&scratch.database());
    summary.open();
    QList<BreakdownSlot> slots;
    for (int n = 1; n <= 6; ++n)
        slots.append({n, QStringLiteral("DataBase%1 (10.0.0.%1 / ceg%1)").arg(n)});
    std::size_t lines = 0;
    for (auto _ : state)
        lines = readDatabaseBreakdown(summary, scratch.database(), slots).lines.size();
    state.counters["lines"] = double(lines);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DatabaseBreakdown)->Arg(scratchRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vetrana
