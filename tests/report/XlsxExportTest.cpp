#include "report/output/XlsxExport.h"

#include "SummaryFixture.h"
#include "XlsxReader.h"
#include "data/Error.h"
#include "tests/support/SpreadsheetReader.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <clocale>
#include <gtest/gtest.h>
#include <limits>

namespace {

using vetrana::test::readXlsxSheet;
using vetrana::test::SummaryFixture;
using vetrana::test::XlsxSheet;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A cell as expected: a string, or a number in the whole-number format.
struct CellCase
{
    const char *reference;
    const char *text;
    std::optional<double> number = std::nullopt;
    bool bold = false;
};

void expectCells(const XlsxSheet &sheet, const std::vector<CellCase> &cases)
{
    for (const CellCase &c : cases) {
        SCOPED_TRACE(c.reference);
        const auto cell = sheet.cell(QLatin1String(c.reference));
        EXPECT_EQ(cell.isNumber, c.number.has_value());
        if (c.number) {
            EXPECT_DOUBLE_EQ(cell.value.toDouble(), *c.number);
            EXPECT_EQ(cell.numberFormat, QStringLiteral("#,##0"));
        } else {
            EXPECT_EQ(cell.value, s(c.text));
        }
        EXPECT_EQ(cell.bold, c.bold);
    }
}

TEST(XlsxExport, WritesEachGroupWithItsRowsSubtotalAndTheGrandTotal)
{
    SummaryFixture fixture(QLocale(QLocale::Hungarian, QLocale::Hungary));
    fixture.refresh({
        {1, s("Sörösrekesz"), s("műanyag"), s("zöld"), s("20 üveg"), s("db"), 12.5, 1234.6},
        {-1, s("EUR raklap"), {}, {}, {}, s("db"), -3, -0.4},
        {1, s("EUR raklap"), s("fa"), {}, {}, s("db"), 40, 100.25},
        {-1, s("Őszibarack láda"), {}, {}, {}, s("db"), 7, 70},
    });
    const QString path = fixture.folder.file(QStringLiteral("összesítő.xlsx"));
    vetrana::writeXlsx(fixture.reopenSummary(), QDate(2026, 11, 30), path, fixture.folder.path());

    const XlsxSheet sheet = readXlsxSheet(path);
    expectCells(sheet,
                {
                    {"A1", "Vetrana", {}, true},
                    {"A2", "Elszámolás dátum: 2026. 11. 30.", {}, true},
                    {"A4", "Név"},
                    {"B4", "Mee"},
                    {"C4", "Készlet"},
                    {"D4", "Készlet érték"},
                    {"A5", "Saját göngyöleg készlet", {}, true},
                    {"A6", "EUR raklap fa"},
                    {"B6", "db"},
                    {"C6", "", 40},
                    {"D6", "", 100.25},
                    {"A7", "Sörösrekesz műanyag zöld 20 üveg"},
                    {"C7", "", 12.5},
                    {"D7", "", 1234.6},
                    {"D8", "", 1334.85},
                    {"A9", "Itt lévő, más tulajdonában levő göngyöleg készlet", {}, true},
                    {"A10", "EUR raklap"},
                    {"C10", "", -3},
                    {"D10", "", -0.4},
                    {"A11", "Őszibarack láda"},
                    {"D11", "", 70},
                    {"D12", "", 69.6},
                    {"C13", "Végösszesen:", {}, true},
                    {"D13", "", 1404.45},
                });
    EXPECT_EQ(sheet.lastRow, 13);
    EXPECT_EQ(sheet.mergedRanges, (QStringList{QStringLiteral("A1:D1"), QStringLiteral("A2:D2")}));
}

TEST(XlsxExport, EmptySummaryGivesTheHeaderAndAZeroTotal)
{
    SummaryFixture fixture;
    fixture.refresh({});
    const QString path = fixture.folder.file(QStringLiteral("ures.xlsx"));
    vetrana::writeXlsx(fixture.reopenSummary(), QDate(1899, 12, 30), path, fixture.folder.path());

    const XlsxSheet sheet = readXlsxSheet(path);
    expectCells(sheet,
                {
                    {"A2", "Elszámolás dátum: 1899. 12. 30.", {}, true},
                    {"A4", "Név"},
                    {"C5", "Végösszesen:", {}, true},
                    {"D5", "", 0.0},
                });
    EXPECT_EQ(sheet.lastRow, 5);
}

TEST(XlsxExport, ReplacesAnEarlierFileAndLeavesNothingElseBehind)
{
    SummaryFixture fixture;
    fixture.refresh({{1, s("Láda"), {}, {}, {}, s("db"), 1, 10}});
    const QString path = fixture.folder.write(QStringLiteral("havi.xlsx"), "earlier contents");
    const QStringList before = QDir(fixture.folder.path()).entryList(QDir::Files | QDir::Hidden);

    vetrana::writeXlsx(fixture.reopenSummary(), QDate(2026, 11, 30), path, fixture.folder.path());

    EXPECT_EQ(readXlsxSheet(path).cell(QStringLiteral("A6")).value, s("Láda"));
    EXPECT_EQ(QDir(fixture.folder.path()).entryList(QDir::Files | QDir::Hidden), before);
}

TEST(XlsxExport, UnwritablePlaceFailsWithAMessageAndWritesNothing)
{
    SummaryFixture fixture;
    fixture.refresh({{1, s("Láda"), {}, {}, {}, s("db"), 1, 10}});
    QDir(fixture.folder.path()).mkdir(QStringLiteral("mappa.xlsx"));
    const QString places[] = {
        fixture.folder.file(QStringLiteral("nincs/ilyen/mappa/havi.xlsx")),
        fixture.folder.file(QStringLiteral("mappa.xlsx")),
    };
    const QStringList before
        = QDir(fixture.folder.path()).entryList(QDir::AllEntries | QDir::Hidden);
    for (const QString &path : places) {
        SCOPED_TRACE(path.toStdString());
        try {
            vetrana::writeXlsx(fixture.reopenSummary(), QDate(2026, 11, 30), path,
                               fixture.folder.path());
            ADD_FAILURE() << "no error";
        } catch (const vetrana::Error &error) {
            EXPECT_TRUE(error.message().startsWith(s("A munkafüzet nem menthető ide: ") + path))
                << error.message().toStdString();
        }
        EXPECT_EQ(QDir(fixture.folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    }
    EXPECT_TRUE(QFileInfo(places[1]).isDir());
}

// The C library formats numbers with the user's decimal comma here; the workbook's XML must
// still say 1331833.52, 70.7109375 and 0.7, or spreadsheet programs reject or misread it.
TEST(XlsxExport, AnotherReaderReadsNumbersWidthsAndMarginsUnderTheUsersLocale)
{
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the tests run under hu_HU.UTF-8";
    SummaryFixture fixture(QLocale(QLocale::Hungarian, QLocale::Hungary));
    fixture.refresh({
        {1, s("EUR raklap"), {}, {}, {}, s("db"), 12.5, 1331833.52},
        {-1, s("Sörösrekesz"), {}, {}, {}, s("db"), -3.25, -0.4},
    });
    const QString path = fixture.folder.file(QStringLiteral("zaras.xlsx"));
    vetrana::writeXlsx(fixture.reopenSummary(), QDate(2026, 11, 30), path, fixture.folder.path());

    const QJsonObject sheet = vetrana::test::readWithSpreadsheetReader(path);
    const QJsonObject cells = sheet["cells"].toObject();
    const struct
    {
        const char *reference;
        double value;
    } numbers[] = {{"C6", 12.5},  {"D6", 1331833.52}, {"D7", 1331833.52},
                   {"C9", -3.25}, {"D9", -0.4},       {"D11", 1331833.12}};
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.reference);
        const QJsonObject cell = cells[QLatin1String(n.reference)].toObject();
        EXPECT_TRUE(cell["number"].toBool());
        EXPECT_DOUBLE_EQ(cell["value"].toDouble(), n.value);
        EXPECT_EQ(cell["format"].toString(), QStringLiteral("#,##0"));
    }
    const QJsonObject widths = sheet["widths"].toObject();
    EXPECT_NEAR(widths["A"].toDouble(), 70.71, 0.01);
    EXPECT_NEAR(widths["D"].toDouble(), 18.71, 0.01);
    const QJsonObject margins = sheet["margins"].toObject();
    EXPECT_DOUBLE_EQ(margins["left"].toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(margins["top"].toDouble(), 0.75);
    EXPECT_EQ(sheet["paper"].toInt(), 9);
    EXPECT_EQ(sheet["orientation"].toString(), QStringLiteral("portrait"));
}

} // namespace

namespace {

// Texts XML 1.0 forbids, and a text that reads like an escape, give a workbook another reader
// opens: a noncharacter stands as U+FFFD, a control character as the escape Excel reads back
// (which openpyxl shows as written).
TEST(XlsxExport, EveryTextGivesAWorkbookAnotherReaderOpens)
{
    SummaryFixture fixture;
    const struct
    {
        QString name;
        QString cell;
    } texts[] = {
        {s("Láda \uFFFE vége"), s("Láda \uFFFD vége")},
        {s("Láda \uFFFF"), s("Láda \uFFFD")},
        {s("Láda _x0041_ szó szerint"), s("Láda _x0041_ szó szerint")},
        {s("Láda 🙂 ok"), s("Láda 🙂 ok")},
        {s("Láda \x01\x1f vezérlő"), s("Láda _x0001__x001F_ vezérlő")},
    };
    std::vector<vetrana::ScratchRow> rows;
    for (const auto &t : texts)
        rows.push_back({1, t.name, {}, {}, {}, s("db"), 1, 1});
    fixture.refresh(rows);
    const QString path = fixture.folder.file(QStringLiteral("furcsa.xlsx"));
    vetrana::writeXlsx(fixture.reopenSummary(), QDate(2026, 11, 30), path, fixture.folder.path());

    const QJsonObject cells = vetrana::test::readWithSpreadsheetReader(path)["cells"].toObject();
    QStringList names;
    for (int row = 6; row < 6 + int(std::size(texts)); ++row)
        names << cells[QStringLiteral("A%1").arg(row)].toObject()["value"].toString();
    for (const auto &t : texts)
        EXPECT_TRUE(names.contains(t.cell))
            << t.cell.toStdString() << " not among " << names.join(u'|').toStdString();
}

// The report prints an infinite value blank, and the totals it enters too: the workbook shows
// the same, with the other group's subtotal as it is.
TEST(XlsxExport, ANonFiniteValueLeavesItsCellAndItsTotalsEmpty)
{
    const double inf = std::numeric_limits<double>::infinity();
    SummaryFixture fixture;
    fixture.refresh({
        {1, s("Láda"), {}, {}, {}, s("db"), 2, 20},
        {1, s("Rekesz"), {}, {}, {}, s("db"), inf, -inf},
        {1, s("Raklap"), {}, {}, {}, s("db"), 1, inf},
        {-1, s("Vödör"), {}, {}, {}, s("db"), 4, std::numeric_limits<double>::quiet_NaN()},
        {-1, s("Zsák"), {}, {}, {}, s("db"), 3, 30},
    });
    const QString path = fixture.folder.file(QStringLiteral("vegtelen.xlsx"));
    vetrana::writeXlsx(fixture.reopenSummary(), QDate(2026, 11, 30), path, fixture.folder.path());

    const QJsonObject cells = vetrana::test::readWithSpreadsheetReader(path)["cells"].toObject();
    // A value, not a reference into the cell's object, which is gone when the lambda returns.
    const auto value = [&](const char *reference) -> QJsonValue {
        return cells[QLatin1String(reference)].toObject()["value"];
    };
    EXPECT_EQ(value("A6").toString(), s("Láda"));
    EXPECT_EQ(value("D6").toDouble(), 20);
    EXPECT_EQ(value("A7").toString(), s("Raklap"));
    EXPECT_TRUE(value("D7").isNull());
    EXPECT_EQ(value("C7").toDouble(), 1);
    EXPECT_EQ(value("A8").toString(), s("Rekesz"));
    EXPECT_TRUE(value("C8").isNull());
    EXPECT_TRUE(value("D8").isNull());
    EXPECT_TRUE(value("D9").isNull()) << "the subtotal of infinity and minus infinity";
    // SQLite keeps no NaN: it comes back as no value, which adds nothing.
    EXPECT_EQ(value("A11").toString(), s("Vödör"));
    EXPECT_TRUE(value("D11").isNull());
    EXPECT_EQ(value("D13").toDouble(), 30);
    EXPECT_TRUE(value("D14").isNull()) << "the grand total";
}

} // namespace
