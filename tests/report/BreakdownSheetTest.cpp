#include "SummaryFixture.h"
#include "report/output/XlsxExport.h"
#include "report/summary/DatabaseBreakdown.h"
#include "tests/support/SpreadsheetReader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <clocale>
#include <gtest/gtest.h>

namespace vetrana {
namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QString breakdownSheet = s("Adatbázisonként");

// The pallets are in the first and the third database, the second holds nothing.
class BreakdownSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture.refresh({
            {1, s("EUR raklap"), s("fa"), {}, {}, s("db"), 10, 1234567.4, 1},
            {1, s("Sörösrekesz"), {}, {}, {}, s("db"), 4, 400.2, 3},
            {1, s("EUR raklap"), s("fa"), {}, {}, s("db"), 5, 6000.2, 3},
            {-1, s("EUR raklap"), {}, {}, {}, s("db"), 2, 0.1, 1},
            {-1, s("EUR raklap"), {}, {}, {}, s("db"), 1, 0.2, 1},
            {-1, s("Őszibarack láda"), {}, {}, {}, s("db"), 3, 0.3, 3},
        });
        SummaryQuery &summary = fixture.reopenSummary();
        breakdown = readDatabaseBreakdown(summary, fixture.database,
                                          {{1, s("DataBase1 (10.0.0.1 / ceg1)")},
                                           {2, s("DataBase2 (ures)")},
                                           {3, s("DataBase3 (10.0.0.3 / ceg3)")}});
        path = fixture.folder.file(s("zárás.xlsx"));
        writeXlsx(summary, QDate(2026, 11, 30), path, fixture.folder.path(), &breakdown);
    }

    test::SummaryFixture fixture;
    DatabaseBreakdown breakdown;
    QString path;
};

struct CellCase
{
    const char *reference;
    const char *text = nullptr;
    std::optional<double> number = std::nullopt;
};

TEST_F(BreakdownSheetTest, OpenpyxlReadsAFrozenHeaderAndNumbersInTheFirstSheetsFormat)
{
    const QJsonObject sheet = test::readWithSpreadsheetReader(path, breakdownSheet);
    EXPECT_EQ(sheet["sheets"].toArray(), (QJsonArray{s("Vetrana"), breakdownSheet}));
    EXPECT_EQ(sheet["freeze"].toString(), QStringLiteral("B2"));
    const QJsonObject cells = sheet["cells"].toObject();
    const CellCase cases[] = {
        {"A1", "Név"},
        {"B1", "Mee"},
        {"C1", "DataBase1 (10.0.0.1 / ceg1): Készlet"},
        {"D1", "DataBase1 (10.0.0.1 / ceg1): Készlet érték"},
        {"E1", "DataBase2 (ures): Készlet"},
        {"H1", "DataBase3 (10.0.0.3 / ceg3): Készlet érték"},
        {"I1", "Készlet"},
        {"J1", "Készlet érték"},
        {"A2", "Saját göngyöleg készlet"},
        {"A3", "EUR raklap fa"},
        {"B3", "db"},
        {"C3", nullptr, 10},
        {"D3", nullptr, 1234567.4},
        {"G3", nullptr, 5},
        {"H3", nullptr, 6000.2},
        {"I3", nullptr, 15},
        {"J3", nullptr, 1234567.4 + 6000.2},
        {"A5", "Saját göngyöleg készlet összesen"},
        {"D5", nullptr, 1234567.4},
        {"F5", nullptr, 0},
        {"H5", nullptr, 6400.4},
        {"J5", nullptr, 1240967.8},
        {"A6", "Itt lévő, más tulajdonában levő göngyöleg készlet"},
        {"C7", nullptr, 3},
        {"A9", "Itt lévő, más tulajdonában levő göngyöleg készlet összesen"},
        {"A10", "Végösszesen:"},
        {"J10", nullptr, 1240968.4},
    };
    for (const CellCase &c : cases) {
        SCOPED_TRACE(c.reference);
        const QJsonObject cell = cells[QLatin1String(c.reference)].toObject();
        ASSERT_FALSE(cell.isEmpty());
        EXPECT_EQ(cell["number"].toBool(), c.number.has_value());
        if (c.number) {
            EXPECT_NEAR(cell["value"].toDouble(), *c.number, 1e-6);
            EXPECT_EQ(cell["format"].toString(), QStringLiteral("#,##0"));
        } else {
            EXPECT_EQ(cell["value"].toString(), s(c.text));
        }
    }
    // What a database does not hold of an item stays blank; its quantity in a total too.
    for (const char *blank : {"E3", "F3", "C4", "D4", "C5", "I5", "E7"})
        EXPECT_FALSE(cells.contains(QLatin1String(blank))) << blank;
    EXPECT_FALSE(cells.contains(QStringLiteral("A11")));
}

TEST_F(BreakdownSheetTest, TheFirstSheetIsTheSummaryAsBefore)
{
    const QJsonObject cells = test::readWithSpreadsheetReader(path)["cells"].toObject();
    EXPECT_EQ(cells["A4"].toObject()["value"].toString(), s("Név"));
    EXPECT_EQ(cells["A6"].toObject()["value"].toString(), s("EUR raklap fa"));
    EXPECT_NEAR(cells["D13"].toObject()["value"].toDouble(), 1240968.4, 1e-6);
    EXPECT_EQ(cells["C13"].toObject()["value"].toString(), s("Végösszesen:"));
}

// Calc, under the users' locale, adds each value column up over a group's rows: the sum is
// what the group's total row shows, to the forint and beyond.
TEST_F(BreakdownSheetTest, LibreOfficeSumsOfEachValueColumnEqualItsTotalRows)
{
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the tests run under hu_HU.UTF-8";
    const QJsonObject result = test::sumWithCalc(path, breakdownSheet);

    const QJsonArray checks = result["checks"].toArray();
    // Four value columns, two subtotals and the grand total.
    ASSERT_EQ(checks.size(), 4 * 3);
    for (const QJsonValue &value : checks) {
        const QJsonObject check = value.toObject();
        SCOPED_TRACE(QStringLiteral("%1%2")
                         .arg(check["column"].toString())
                         .arg(check["row"].toInt())
                         .toStdString());
        EXPECT_FALSE(check["sum"].toString().isEmpty());
        EXPECT_EQ(check["sum"].toString(), check["total"].toString());
        EXPECT_EQ(check["sumExact"].toString(), check["totalExact"].toString());
    }
    // Calc reads the cells as numbers and shows them with the Hungarian group separator.
    const QJsonArray shown = result["shown"].toArray();
    ASSERT_GE(shown.size(), 10);
    EXPECT_EQ(shown[2].toArray()[3].toString(), s("1\u00A0234\u00A0567"));
    EXPECT_EQ(shown[9].toArray()[9].toString(), s("1\u00A0240\u00A0968"));
}

} // namespace
} // namespace vetrana
