/*
 * Checks how a stock summary is split by database, and how that split is written as CSV. A test
 * puts scratch rows into the fixture's database, reopens the summary over them and reads the
 * breakdown, whose lines are then compared with literal figures or with the summary's own rows.
 * The order of refresh and reopening carries meaning: a summary older than the scratch table must
 * be refused with an error. The CSV tests compare whole lines of text and whole files, so
 * separators, quoting and empty cells all count.
 */
#include "report/summary/DatabaseBreakdown.h"

#include "SummaryFixture.h"
#include "data/Error.h"
#include "report/output/BreakdownCsv.h"

#include <QFile>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vetrana {
namespace {

using Kind = BreakdownLine::Kind;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Three databases: the pallets are in the first and the third, the second holds nothing, the
// others' pallets come in two rows of the first. Values such as 0.1 and 0.2 add up with a
// remainder in binary, as real prices do.
const QList<BreakdownSlot> threeSlots{{1, s("DataBase1 (10.0.0.1 / ceg1)")},
                                      {2, s("DataBase2 (ures)")},
                                      {3, s("DataBase3 (10.0.0.3 / ceg3)")}};

// The first field picks the group, 1 for own stock and -1 for others'; the last is the slot number
// of the database. Rows alike in their item fields fold into one line: the two "EUR raklap fa"
// rows become 10 in slot 1, 5 in slot 3 and 15 in total, while "EUR raklap" of group -1 stays a
// line of its own.
std::vector<ScratchRow> threeDatabases()
{
    return {
        {1, s("EUR raklap"), s("fa"), {}, {}, s("db"), 10, 12500.1, 1},
        {1, s("Sörösrekesz"), {}, {}, {}, s("db"), 4, 400.2, 3},
        {1, s("EUR raklap"), s("fa"), {}, {}, s("db"), 5, 6000.2, 3},
        {-1, s("EUR raklap"), {}, {}, {}, s("db"), 2, 0.1, 1},
        {-1, s("EUR raklap"), {}, {}, {}, s("db"), 1, 0.2, 1},
        {-1, s("Őszibarack láda"), {}, {}, {}, s("db"), 3, 0.3, 3},
    };
}

class DatabaseBreakdownTest : public ::testing::Test
{
protected:
    // The refresh has to come before the reopening, as a summary built from earlier rows would be
    // refused by readDatabaseBreakdown.
    DatabaseBreakdown read(const std::vector<ScratchRow> &rows,
                           const QList<BreakdownSlot> &slots = threeSlots)
    {
        fixture.refresh(rows);
        return readDatabaseBreakdown(fixture.reopenSummary(), fixture.database, slots);
    }

    test::SummaryFixture fixture;
};

// One expected line. An amount is a quantity and a value, either of which may be absent, so {{},
// 0} means no quantity and a value of zero. For a group caption the amounts stay empty and are not
// compared.
struct LineCase
{
    Kind kind;
    const char *name;
    std::vector<BreakdownAmount> slots;
    BreakdownAmount total;
};

// Compares kind, name and amounts line by line. The sizes are asserted before anything is indexed;
// a failed ASSERT returns from this helper, which is why it must return void.
void expectLines(const DatabaseBreakdown &breakdown, const std::vector<LineCase> &expected)
{
    ASSERT_EQ(breakdown.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const BreakdownLine &line = breakdown.lines[i];
        EXPECT_EQ(line.kind, expected[i].kind);
        EXPECT_EQ(line.name, s(expected[i].name));
        if (line.kind == Kind::GroupCaption)
            continue;
        ASSERT_EQ(line.slots.size(), expected[i].slots.size());
        for (std::size_t k = 0; k < line.slots.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(line.slots[k].quantity, expected[i].slots[k].quantity);
            // An absent value and a zero are different results, so presence is compared first; the
            // assertion also guards the two dereferences below.
            ASSERT_EQ(line.slots[k].value.has_value(), expected[i].slots[k].value.has_value());
            if (line.slots[k].value) {
                EXPECT_DOUBLE_EQ(*line.slots[k].value, *expected[i].slots[k].value);
            }
        }
        EXPECT_EQ(line.total.quantity, expected[i].total.quantity);
        // The stand-by -1 makes two absent totals equal and an absent one differ from 0.
        // EXPECT_DOUBLE_EQ leaves room for the last bits, since a sum such as 12500.1 + 6000.2 +
        // 400.2 need not be the very double written as 18900.5.
        EXPECT_DOUBLE_EQ(line.total.value.value_or(-1), expected[i].total.value.value_or(-1));
    }
}

// A database without an item shows neither number on that item's line, yet has a zero value in
// subtotals and in the grand total. Slot 3 shows the sums: 6000.2 + 400.2 gives the subtotal
// 6400.4, and the other group's 0.3 brings its grand total to 6400.7. Quantities are not summed
// over different items, so they are absent from the sum lines.
TEST_F(DatabaseBreakdownTest, SplitsEachSummaryRowByDatabaseInTheReportsOrderAndGroups)
{
    const DatabaseBreakdown breakdown = read(threeDatabases());
    const BreakdownAmount none;
    expectLines(
        breakdown,
        {
            {Kind::GroupCaption, "Saját göngyöleg készlet", {}, {}},
            {Kind::Item,
             "EUR raklap fa",
             {{10, 12500.1}, none, {5, 6000.2}},
             {15, 12500.1 + 6000.2}},
            {Kind::Item, "Sörösrekesz", {none, none, {4, 400.2}}, {4, 400.2}},
            {Kind::Subtotal,
             "Saját göngyöleg készlet összesen",
             {{{}, 12500.1}, {{}, 0}, {{}, 6400.4}},
             {{}, 18900.5}},
            {Kind::GroupCaption, "Itt lévő, más tulajdonában levő göngyöleg készlet", {}, {}},
            {Kind::Item, "EUR raklap", {{3, 0.1 + 0.2}, none, none}, {3, 0.1 + 0.2}},
            {Kind::Item, "Őszibarack láda", {none, none, {3, 0.3}}, {3, 0.3}},
            {Kind::Subtotal,
             "Itt lévő, más tulajdonában levő göngyöleg készlet összesen",
             {{{}, 0.3}, {{}, 0}, {{}, 0.3}},
             {{}, 0.6}},
            {Kind::GrandTotal,
             "Végösszesen:",
             {{{}, 12500.4}, {{}, 0}, {{}, 6400.7}},
             {{}, 18901.1}},
        });
    EXPECT_EQ(breakdown.lines[1].mee, QStringLiteral("db"));
    // Name and unit, two columns for each of the three databases and two for the total make ten.
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(breakdownHeader(breakdown),
              (QStringList{s("Név"), s("Mee"), s("DataBase1 (10.0.0.1 / ceg1): Készlet"),
                           s("DataBase1 (10.0.0.1 / ceg1): Készlet érték"),
                           s("DataBase2 (ures): Készlet"), s("DataBase2 (ures): Készlet érték"),
                           s("DataBase3 (10.0.0.3 / ceg3): Készlet"),
                           s("DataBase3 (10.0.0.3 / ceg3): Készlet érték"), s("Készlet"),
                           s("Készlet érték")}));
}

// The lines' totals are the report's own: the summary's rows and its running sums, added in its
// order; the databases' values add up to them to far less than a forint.
TEST_F(DatabaseBreakdownTest, TotalsAreTheReportsAndTheDatabasesAddUpToThem)
{
    // Walks the breakdown and the summary side by side: an item line uses up one summary row, and
    // the running sums are checked at the subtotal and grand total lines.
    const DatabaseBreakdown breakdown = read(threeDatabases());
    const std::vector<test::SummaryRow> summary = fixture.summaryRows();
    std::size_t row = 0;
    double subtotal = 0;
    double grandTotal = 0;
    for (const BreakdownLine &line : breakdown.lines) {
        double ofDatabases = 0;
        for (const BreakdownAmount &amount : line.slots)
            ofDatabases += amount.value.value_or(0);
        // For a caption, continue goes on with the next line and so skips the sum check below,
        // which dereferences a total that a caption need not have. The other cases break out of
        // the switch and reach that check.
        switch (line.kind) {
        case Kind::GroupCaption:
            continue;
        case Kind::Item:
            // Guards the indexing should the breakdown hold more items than the summary has rows.
            ASSERT_LT(row, summary.size());
            EXPECT_EQ(line.total.value, summary[row].keszletErtek);
            EXPECT_EQ(line.total.quantity, summary[row].keszlet);
            subtotal += summary[row].keszletErtek;
            grandTotal += summary[row].keszletErtek;
            ++row;
            break;
        case Kind::Subtotal:
            // Exact equality is meant: the same doubles added in the same order give the same
            // bits. The sum then starts again from zero for the next group.
            EXPECT_EQ(line.total.value, subtotal);
            subtotal = 0;
            break;
        case Kind::GrandTotal:
            EXPECT_EQ(line.total.value, grandTotal);
            break;
        }
        // Here the additions run in another order, by database and then across, so rounding may
        // differ and a tolerance is needed.
        EXPECT_NEAR(ofDatabases, *line.total.value, 1e-6) << line.name.toStdString();
    }
    // No summary row may be left without its item line.
    EXPECT_EQ(row, summary.size());
}

// Without rows there are no captions and no subtotals, but the grand total line remains, with
// zeros and not with absent values.
TEST_F(DatabaseBreakdownTest, AnEmptySummaryGivesAZeroGrandTotalPerDatabase)
{
    const DatabaseBreakdown breakdown = read({});
    expectLines(breakdown,
                {{Kind::GrandTotal, "Végösszesen:", {{{}, 0}, {{}, 0}, {{}, 0}}, {{}, 0}}});
}

// A value that is no finite number (an infinite "numeric" of a server) is no change of the table.
TEST_F(DatabaseBreakdownTest, AnInfiniteValueIsSplitLikeAnyOther)
{
    // Infinity minus infinity is not a number, so a comparison by difference would take this
    // unchanged table for a changed one. Infinity + 20 stays infinite, in the item's total as well
    // as in the grand total, while slot 3 keeps its own 20.
    const double infinite = std::numeric_limits<double>::infinity();
    const DatabaseBreakdown breakdown = read({
        {1, s("Láda"), {}, {}, {}, s("db"), 1, infinite, 1},
        {1, s("Láda"), {}, {}, {}, s("db"), 2, 20, 3},
    });
    ASSERT_EQ(breakdown.lines.size(), 4u);
    EXPECT_EQ(breakdown.lines[1].slots[0].value, infinite);
    EXPECT_EQ(breakdown.lines[1].slots[2].value, 20);
    EXPECT_EQ(breakdown.lines[1].total.value, infinite);
    EXPECT_EQ(breakdown.lines[3].total.value, infinite);
}

// Each case starts from a single row of value 10 and then adds a row, changes the value to 11, or
// turns the ownership from 1 to -1 with name and amounts unchanged. The last one shows that
// comparing plain sums would not be enough.
TEST_F(DatabaseBreakdownTest, AScratchTableRefreshedSinceTheSummaryIsRefused)
{
    struct Case
    {
        const char *name;
        std::vector<ScratchRow> since;
    };
    const Case cases[] = {
        {"ARowMore",
         {{1, s("Láda"), {}, {}, {}, s("db"), 1, 10, 1},
          {1, s("Rekesz"), {}, {}, {}, s("db"), 1, 1, 1}}},
        {"AnotherValue", {{1, s("Láda"), {}, {}, {}, s("db"), 1, 11, 1}}},
        {"AnotherOwnership", {{-1, s("Láda"), {}, {}, {}, s("db"), 1, 10, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture.refresh({{1, s("Láda"), {}, {}, {}, s("db"), 1, 10, 1}});
        // The summary is taken between the two refreshes and not reopened, so it still stands for
        // the first row when the breakdown is read.
        SummaryQuery &summary = fixture.reopenSummary();
        fixture.refresh(c.since);
        try {
            readDatabaseBreakdown(summary, fixture.database, threeSlots);
            // Unlike FAIL, this does not return, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().contains(s("megváltozott")))
                << error.message().toStdString();
        }
    }
}

// Texts beginning with = or - get an apostrophe, so a spreadsheet takes them as text, while the
// number -1234,5625 gets none. A field with a semicolon or quotation mark is quoted and its inner
// marks doubled. 1e7 is written out as 10000000, and an absent amount is an empty cell where a
// zero is 0. The subtotal is -1234.5625 + 0.1 = -1234.4625.
TEST_F(DatabaseBreakdownTest, CsvIsUtf8WithAByteOrderMarkSemicolonsDecimalCommasAndNoFormulas)
{
    const DatabaseBreakdown breakdown = read(
        {
            {1, s("Rekesz; \"sörös\""), {}, {}, {}, s("db"), 2.5, -1234.5625, 1},
            {1, s("Láda"), {}, {}, {}, s("db"), 1e7, 0.1, 3},
            {-1, s("=HYPERLINK(\"x\")"), {}, {}, {}, s("-db"), 1, 0, 1},
        },
        {{1, s("DataBase1 (a)")}, {3, s("DataBase3 (c)")}});
    const QByteArray csv = breakdownCsv(breakdown);
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // The byte order mark takes three bytes and is cut off before decoding. The last line also
    // ends in a line break, hence the empty string at the end of the expected list.
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines,
              (QStringList{
                  s("Név;Mee;DataBase1 (a): Készlet;DataBase1 (a): Készlet érték;"
                    "DataBase3 (c): Készlet;DataBase3 (c): Készlet érték;Készlet;Készlet érték"),
                  s("Saját göngyöleg készlet;;;;;;;"),
                  s("Láda;db;;;10000000;0,1;10000000;0,1"),
                  s("\"Rekesz; \"\"sörös\"\"\";db;2,5;-1234,5625;;;2,5;-1234,5625"),
                  s("Saját göngyöleg készlet összesen;;;-1234,5625;;0,1;;-1234,4625"),
                  s("Itt lévő, más tulajdonában levő göngyöleg készlet;;;;;;;"),
                  s("\"'=HYPERLINK(\"\"x\"\")\";'-db;1;0;;;1;0"),
                  s("Itt lévő, más tulajdonában levő göngyöleg készlet összesen;;;0;;0;;0"),
                  s("Végösszesen:;;;-1234,5625;;0,1;;-1234,4625"),
                  QString(),
              }));
}

// Comparing the whole file shows that nothing of the older text is left in it.
TEST_F(DatabaseBreakdownTest, TheCsvFileReplacesAnOlderOneOrLeavesItAsItWas)
{
    const DatabaseBreakdown breakdown = read(threeDatabases());
    const QString path = fixture.folder.write(QStringLiteral("bontás.csv"), "régi");
    writeBreakdownCsv(breakdown, path);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), breakdownCsv(breakdown));

    // The folder "nincs" does not exist and must not be created, so the write has to end in an
    // error and leave no file behind.
    const QString unwritable = fixture.folder.file(QStringLiteral("nincs/bontás.csv"));
    try {
        writeBreakdownCsv(breakdown, unwritable);
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().startsWith(s("A bontás nem menthető ide: ")))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace
} // namespace vetrana
