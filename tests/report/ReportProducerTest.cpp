/*
 * Runs ReportProducer over made-up stock rows and compares the finished pages with positions in
 * millimetres worked out by hand. Most tests go through produce(), while those that need the
 * template, the row source or single steps build a producer themselves. Rows go in, bands are
 * placed down the page, and a sink receives each page as a list of text, fill and frame operations
 * that the tests search by text or by band size. Number and date texts depend on two pieces of
 * shared state, the default locale and the fixture's clock. The expected positions all follow from
 * the band heights, so a height changed in the template moves many of them together.
 */
#include "report/layout/ReportProducer.h"

#include "report/StockReportRun.h"
#include "report/layout/ReportTexts.h"
#include "report/pages/PageStore.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TestClock.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>

namespace vetrana::test {
namespace {

constexpr double portraitBandWidth = 189.97;
constexpr double headerHeight = 5.03;
constexpr double spacerHeight = 2.65;
constexpr double footerHeight = 4.50;

// Fixes the locale and the time, the two outside inputs that would otherwise make the printed
// texts differ between machines and runs.
class ReportProducerTest : public ::testing::Test
{
protected:
    // The expected texts use Hungarian forms, such as a no-break space between thousands and dates
    // like "2026. 01. 31.". The setting is global to the process, hence the reset to the C locale
    // after each test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Productions are not handed this clock, yet their page footers print its time, so it must be
    // a member that lives for the whole test.
    TestClock clock{QDateTime(QDate(2026, 1, 31), QTime(14, 5, 9))};
};

// Every detail row's name text on a page, in order.
std::vector<TextOp> rowNames(const Page &page, const QString &prefix)
{
    std::vector<TextOp> rows;
    for (const PageOp &op : page.ops) {
        const auto *text = std::get_if<TextOp>(&op);
        if (text && text->text.startsWith(prefix))
            rows.push_back(*text);
    }
    return rows;
}

// Adds up over all pages, which lets a test prove that a caption is not repeated after a page
// break.
int countText(const std::vector<Page> &pages, const QString &text)
{
    int count = 0;
    for (const Page &page : pages)
        count += static_cast<int>(textsOf(page, text).size());
    return count;
}

TEST_F(ReportProducerTest, PageOnePlacesEveryBandWhereTheLayoutSays)
{
    // Three rows of the first group and two of the second, so that one page holds every kind of
    // band, including a change of group.
    auto rows = stockRows(1, 3, "Rekesz", 2);
    const auto others = stockRows(-1, 2, "Raklap", 2);
    rows.insert(rows.end(), others.begin(), others.end());
    const auto pages = produce(rows);
    ASSERT_EQ(pages.size(), 1u);
    const Page &page = pages[0];
    EXPECT_EQ(page.sheetMm, QSizeF(210, 297));

    // topMm is the top of the text, not of its band: where an item sits lower inside its band, the
    // case adds that offset, as in 10.0 + 1.59 for the title.
    struct Case
    {
        const char *what;
        QString text;
        double topMm;
    };
    // Tops follow from adding the advances: title 10.0 + 15.6 = 25.6, column header + 5.0 = 30.6,
    // spacer + 2.6 = 33.2, group header + 5.0 = 38.2 for the first row. The third row is at 48.2,
    // the group footer at 53.2, its spacer at 58.2, and the next group starts at 60.8.
    const Case cases[] = {
        {"title", "Vetrana", 10.0 + 1.59},
        {"column header", "Név", 25.6},
        {"column header, right", "Készlet érték", 25.6},
        {"first group header", ownCaption, 33.2},
        {"first detail row", "Rekesz 1", 38.2},
        {"first row's quantity", "db", 38.2 + 0.26},
        {"third row", "Rekesz 3", 48.2},
        {"first group's total", "6", 53.2},
        {"second group header", othersCaption, 60.8},
        {"second group's first row", "Raklap 1", 65.8},
        {"summary", "Végösszesen:", 83.4},
        {"page number", "1", 282.5 + 0.53},
    };
    for (const Case &c : cases) {
        const auto top = textTop(page, c.text);
        ASSERT_TRUE(top) << c.what;
        EXPECT_NEAR(*top, c.topMm, 1e-9) << c.what;
    }
    EXPECT_EQ(bandTops(page, portraitBandWidth, 15.61), (std::vector<double>{10.0}));
    // One spacer follows the column header and one follows each group footer, hence three for two
    // groups.
    EXPECT_EQ(bandTops(page, portraitBandWidth, spacerHeight),
              (std::vector<double>{30.6, 58.2, 80.8}));
    EXPECT_EQ(bandTops(page, portraitBandWidth, footerHeight), (std::vector<double>{282.5}));
}

TEST_F(ReportProducerTest, OneGroupFillsFortyEightRowsOnPageOneAndFiftyTwoAfter)
{
    const auto pages = produce(stockRows(1, 200, "Tétel"));
    ASSERT_EQ(pages.size(), 4u);
    // On page 1 rows start at 38.2, so row 48 is at 38.2 + 47 * 5 = 273.2 and the next would be at
    // 278.2, beyond the last allowed top of 277.5. Later pages start rows at 17.6, so row 52 is at
    // 272.6 and a 53rd would be at 277.6. The 200 rows split into 48 + 52 + 52 + 48.
    const std::size_t expectedRows[] = {48, 52, 52, 48};
    int number = 1;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto names = rowNames(pages[i], "Tétel ");
        ASSERT_EQ(names.size(), expectedRows[i]) << "page " << i + 1;
        // Checks the first name against a running number, so a row lost or printed twice at a page
        // break shows up.
        EXPECT_EQ(names.front().text, "Tétel " + QString::number(number));
        number += static_cast<int>(names.size());
        EXPECT_EQ(bandTops(pages[i], portraitBandWidth, footerHeight),
                  (std::vector<double>{282.5}));
        if (i == 0)
            continue;
        // Pages after the first have no title, so the column header moves up to the top margin:
        // 10.0 + 5.0 + 2.6 = 17.6 for the first row.
        EXPECT_NEAR(*textTop(pages[i], "Név"), 10.0, 1e-9);
        EXPECT_EQ(bandTops(pages[i], portraitBandWidth, spacerHeight).front(), 15.0);
        EXPECT_NEAR(names.front().anchorMm.y(), 17.6, 1e-9);
        // The last page is left out because it is not full: its 48 rows end at 252.6.
        if (i < 3) {
            EXPECT_NEAR(names.back().anchorMm.y(), 272.6, 1e-9);
        }
    }
    EXPECT_NEAR(rowNames(pages[0], "Tétel ").back().anchorMm.y(), 273.2, 1e-9);
    // The group continues without a repeated header.
    EXPECT_EQ(countText(pages, ownCaption), 1);
    EXPECT_TRUE(hasText(pages[3], "Végösszesen:"));
}

TEST_F(ReportProducerTest, GroupFooterCanStandAloneUnderTheNextPagesColumnHeader)
{
    // With 48 rows page 1 is full, and the group footer would have to start at 278.2. It therefore
    // moves to page 2 without any row to go with it.
    const auto pages = produce(stockRows(1, 48, "Tétel", 2.0));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(rowNames(pages[0], "Tétel ").size(), 48u);
    EXPECT_TRUE(rowNames(pages[1], "Tétel ").empty());
    // Page 2: column header, spacer, then the group footer with its subtotal.
    EXPECT_NEAR(*textTop(pages[1], "Név"), 10.0, 1e-9);
    const auto subtotal = textsOf(pages[1], "96");
    // The same text occurs twice because with a single group the subtotal and the grand total are
    // both 48 * 2 = 96. The first is the group footer at 17.6, the second the summary at 17.6 +
    // 5.0 + 2.6 = 25.2.
    ASSERT_EQ(subtotal.size(), 2u);
    EXPECT_NEAR(subtotal[0].anchorMm.y(), 17.6, 1e-9);
    EXPECT_EQ(bandTops(pages[1], portraitBandWidth, spacerHeight),
              (std::vector<double>{15.0, 22.6}));
    EXPECT_NEAR(*textTop(pages[1], "Végösszesen:"), 25.2, 1e-9);
    EXPECT_NEAR(subtotal[1].anchorMm.y(), 25.2, 1e-9);
    EXPECT_FALSE(hasText(pages[1], ownCaption));
}

TEST_F(ReportProducerTest, GroupHeaderCanBeTheLastBandOnAPage)
{
    // 46 rows end with a group footer at 268.2 and a spacer at 273.2, which puts the second
    // group's header at 275.8, still within 277.5. Its first row would need 280.8 and goes to page
    // 2, where the group caption is not printed again.
    auto rows = stockRows(1, 46, "Rekesz");
    rows.push_back(stockRow(-1, "Raklap", 5));
    const auto pages = produce(rows);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NEAR(*textTop(pages[0], othersCaption), 275.8, 1e-9);
    EXPECT_FALSE(hasText(pages[0], "Raklap"));
    EXPECT_NEAR(*textTop(pages[1], "Raklap"), 17.6, 1e-9);
    EXPECT_FALSE(hasText(pages[1], othersCaption));
}

TEST_F(ReportProducerTest, BandFitsWhileItsRoomIsLeftAndTheSummaryNeedsFivePointOne)
{
    // Each pair of cases holds the last position at which a band fits and the first at which it
    // does not. Positions are whole tenths of a millimetre, so the limit is exact and no rounding
    // can blur it.
    struct Case
    {
        Orientation orientation;
        BandId band;
        int positionTenths;
        bool fits;
    };
    // The limit is the top of the page footer, 2825 in portrait and 1955 in landscape, and a band
    // may end exactly on it. QRBand2 needs 50 (2775 + 50 = 2825), ChildBand3 needs 26 (2799 + 26)
    // and QRBand3 needs 51 (2774 + 51).
    const Case cases[] = {
        {Orientation::Portrait, BandId::QRBand2, 2775, true},
        {Orientation::Portrait, BandId::QRBand2, 2776, false},
        {Orientation::Portrait, BandId::ChildBand3, 2799, true},
        {Orientation::Portrait, BandId::ChildBand3, 2800, false},
        {Orientation::Portrait, BandId::QRBand3, 2774, true},
        {Orientation::Portrait, BandId::QRBand3, 2775, false},
        {Orientation::Landscape, BandId::QRBand2, 1905, true},
        {Orientation::Landscape, BandId::QRBand2, 1906, false},
        {Orientation::Landscape, BandId::QRBand3, 1904, true},
        {Orientation::Landscape, BandId::QRBand3, 1905, false},
    };
    for (const Case &c : cases) {
        const ReportTemplate report(c.orientation);
        EXPECT_EQ(report.fitsAt(c.band, c.positionTenths), c.fits)
            << "band " << static_cast<int>(c.band) << " at " << c.positionTenths;
    }
}

TEST_F(ReportProducerTest, SummaryWithoutRoomStartsTheNextPage)
{
    // 52 more rows fill page 2; its footer and spacer end at 27.96 cm, too low for the summary.
    const auto pages = produce(stockRows(1, 48 + 51, "Tétel"));
    ASSERT_EQ(pages.size(), 3u);
    // Page 2 takes 51 rows from 17.6 to 267.6, then the group footer at 272.6 and its spacer at
    // 277.6. The summary would start at 280.2, so it opens page 3 below a new column header.
    EXPECT_NEAR(rowNames(pages[1], "Tétel ").back().anchorMm.y(), 267.6, 1e-9);
    EXPECT_EQ(bandTops(pages[1], portraitBandWidth, spacerHeight).back(), 277.6);
    EXPECT_FALSE(hasText(pages[1], "Végösszesen:"));
    EXPECT_NEAR(*textTop(pages[2], "Végösszesen:"), 17.6, 1e-9);
}

TEST_F(ReportProducerTest, OneGroupOnlyHasSubtotalEqualToTheTotal)
{
    // Runs once for each group, as the caption and the subtotal must come out right when the other
    // group has no rows at all.
    for (const int sajat : {1, -1}) {
        const auto pages = produce({stockRow(sajat, "A", 1000.25), stockRow(sajat, "B", 2500.5)});
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(countText(pages, sajat == 1 ? ownCaption : othersCaption), 1);
        EXPECT_EQ(countText(pages, sajat == 1 ? othersCaption : ownCaption), 0);
        // 1000.25 + 2500.5 = 3500.75, printed without decimals as 3501 with a no-break space after
        // the 3. An ordinary space here would not match.
        const QString total = QStringLiteral("3\u00a0501");
        const auto sums = textsOf(pages[0], total);
        ASSERT_EQ(sums.size(), 2u) << sajat;
        EXPECT_NEAR(sums[0].anchorMm.y(), 48.2, 1e-9);
        EXPECT_NEAR(sums[1].anchorMm.y(), 55.8, 1e-9);
    }
}

TEST_F(ReportProducerTest, SumsAddUnroundedValuesAndTheSubtotalStartsAfreshPerGroup)
{
    // The values are chosen so that adding rounded numbers gives a different result. The first
    // group sums to 1.5 and prints 2, where three printed 1s would give 3. The total is 1234568.5
    // and prints as 1 234 569.
    const auto pages = produce({stockRow(1, "A", 0.5), stockRow(1, "B", 0.5), stockRow(1, "C", 0.5),
                                stockRow(-1, "D", 1234567.6), stockRow(-1, "E", -0.6)});
    ASSERT_EQ(pages.size(), 1u);
    const Page &page = pages[0];
    // Each row shows 1; their group's footer the rounded 1.5.
    EXPECT_EQ(textsOf(page, "1").size(), 3u + 1u); // three rows and the page number
    EXPECT_NEAR(*textTop(page, "2"), 53.2, 1e-9);
    EXPECT_NEAR(*textTop(page, "-1"), 70.8, 1e-9);
    EXPECT_NEAR(*textTop(page, QStringLiteral("1\u00a0234\u00a0568")), 65.8, 1e-9);
    // 1234567.6 - 0.6 = 1234567. Had the first group's 1.5 been carried over, this subtotal would
    // end in 569.
    EXPECT_NEAR(*textTop(page, QStringLiteral("1\u00a0234\u00a0567")), 75.8, 1e-9);
    EXPECT_NEAR(*textTop(page, QStringLiteral("1\u00a0234\u00a0569")), 83.4, 1e-9);
}

TEST_F(ReportProducerTest, MissingValueAddsNothingAndPrintsEmpty)
{
    auto row = stockRow(1, "A", 0);
    // Removes the key itself, so the row has no value at all, which is different from a value of
    // 0.
    row.remove("keszlet_ertek");
    const auto pages = produce({row, stockRow(1, "B", 7)});
    ASSERT_EQ(pages.size(), 1u);
    // The 7 appears in its own row, in the subtotal and in the total, so the row without a value
    // has not changed either sum.
    EXPECT_EQ(textsOf(pages[0], "7").size(), 3u);
}

TEST_F(ReportProducerTest, NameWiderThanItsBoxIsCutAfterTheLastWholeWord)
{
    const FontMetricsMeasurer measurer(1200);
    // Font and box width must be those of the name item in the detail band, because the test
    // measures the cut text again with them.
    const FontSpec font{"Arial", 10, false};
    const double box = 114.83;
    const QString longName
        = QStringLiteral("Műanyag rekesz fedéllel és két oldalsó fogantyúval, élelmiszeripari "
                         "felhasználásra engedélyezett kivitel");
    // A single word wider than the box has no space to be cut at, so it is cut between characters
    // instead.
    const QString wideWord = QString(200, QLatin1Char('W'));
    const auto pages = produce({stockRow(1, longName, 1), stockRow(1, wideWord + " x", 1)});
    const auto names = rowNames(pages[0], "");

    const auto shown = std::find_if(names.begin(), names.end(),
                                    [](const TextOp &t) { return t.text.startsWith("Műanyag"); });
    ASSERT_NE(shown, names.end());
    EXPECT_TRUE(longName.startsWith(shown->text));
    // The space after the last whole word stays in the text and counts towards its width.
    EXPECT_TRUE(shown->text.endsWith(QLatin1Char(' ')));
    EXPECT_LE(measurer.widthMm(shown->text, font), box);
    // The first word that was left out. Adding it must exceed the box, which proves that the cut
    // did not come too early.
    const QString nextWord = longName.mid(shown->text.size()).section(QLatin1Char(' '), 0, 0);
    EXPECT_GT(measurer.widthMm(shown->text + nextWord, font), box);

    const auto cut = std::find_if(names.begin(), names.end(),
                                  [](const TextOp &t) { return t.text.startsWith("WWW"); });
    ASSERT_NE(cut, names.end());
    EXPECT_EQ(cut->text, QString(cut->text.size(), QLatin1Char('W')));
    EXPECT_LE(measurer.widthMm(cut->text, font), box);
    // One more W would no longer fit, so the cut keeps as many characters as the box can hold.
    EXPECT_GT(measurer.widthMm(cut->text + QLatin1Char('W'), font), box);
}

TEST_F(ReportProducerTest, EmptyQueryGivesOnePageWithABlankRowAndAZeroTotal)
{
    CollectingSink sink;
    const auto pages = produce({}, Orientation::Portrait, &sink);
    ASSERT_EQ(pages.size(), 1u);
    const Page &page = pages[0];
    EXPECT_TRUE(hasText(page, "Vetrana"));
    EXPECT_FALSE(hasText(page, "Név"));
    EXPECT_FALSE(hasText(page, ownCaption));
    EXPECT_FALSE(hasText(page, othersCaption));
    // Title, blank detail row, summary, footer; nothing else.
    EXPECT_EQ(bandTops(page, portraitBandWidth, headerHeight), (std::vector<double>{25.6, 30.6}));
    EXPECT_NEAR(*textTop(page, "Végösszesen:"), 30.6, 1e-9);
    EXPECT_NEAR(*textTop(page, "0"), 30.6, 1e-9);
    EXPECT_NEAR(*textTop(page, "1"), 283.03, 1e-9);
    int texts = 0;
    for (const PageOp &op : page.ops)
        texts += std::holds_alternative<TextOp>(op);
    EXPECT_EQ(texts, 5); // the title (no subtitle was set), the summary's two, the footer's two
    EXPECT_TRUE(sink.progressValues.empty());
    // The blank row is not a row of the source, so it neither reports progress nor asks the sink
    // whether to go on.
    EXPECT_EQ(sink.rowsAsked, 0);
}

TEST_F(ReportProducerTest, BeforePrintHookSetsTheSubtitleAtEveryProduction)
{
    ReportTemplate report;
    MemoryRowSource rows(stockRows(1, 2, "A"));
    const FontMetricsMeasurer measurer(1200);
    CollectingSink sink;
    QDate date(1899, 12, 30);
    int runs = 0;
    // The hook captures date by reference, so the second run sees the new value although the
    // producer was built only once. The text it sets stays in the template after the run.
    ReportProducer producer(report, rows, measurer, sink, [&](ReportTemplate &r) {
        ++runs;
        r.setItemText("QRLabel_szuro", settlementSubtitle(date));
    });
    producer.run();
    date = QDate(2026, 11, 30);
    producer.run();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(sink.pages.size(), 2u);
    EXPECT_NEAR(*textTop(sink.pages[0], "Elszámolás dátum: 1899. 12. 30."), 10 + 7.94, 1e-9);
    EXPECT_TRUE(hasText(sink.pages[1], "Elszámolás dátum: 2026. 11. 30."));
    EXPECT_EQ(report.item("QRLabel_szuro")->source, "Elszámolás dátum: 2026. 11. 30.");
    // Nothing carries over: the second production numbers its pages from 1 again.
    EXPECT_NEAR(textsOf(sink.pages[1], "1").back().anchorMm.y(), 283.03, 1e-9);
}

// A refresh loads the report's fonts while the databases work: productions of either
// orientation, with rows and without, then need no other font.
TEST_F(ReportProducerTest, TheFontsLoadedBeforehandAreEveryFontAProductionUses)
{
    // One measurer is shared by all the productions, since fontCount() is a running count of the
    // fonts it has loaded. An item given a font that loadReportFonts does not know would raise the
    // count at the end.
    const FontMetricsMeasurer measurer(1200);
    loadReportFonts(measurer);
    const std::size_t loaded = measurer.fontCount();
    EXPECT_GT(loaded, 1u);
    for (const Orientation orientation : {Orientation::Portrait, Orientation::Landscape}) {
        for (const auto &rows : {stockRows(1, 60, "Tétel"), std::vector<MemoryRowSource::Row>{}}) {
            ReportTemplate report(orientation);
            MemoryRowSource source(rows);
            CollectingSink sink;
            ReportProducer(report, source, measurer, sink, [](ReportTemplate &) {}).run();
            EXPECT_FALSE(sink.pages.empty());
        }
    }
    EXPECT_EQ(measurer.fontCount(), loaded);
}

// A sink that moves the clock on by a minute with every page it receives.
class AdvancingClockSink : public CollectingSink
{
public:
    explicit AdvancingClockSink(TestClock &clock)
        : m_clock(clock)
    {
    }
    void addPage(Page page) override
    {
        // The page arrives with its footer already filled in, so moving the clock here can affect
        // only the pages that follow.
        CollectingSink::addPage(std::move(page));
        m_clock.set(m_clock.now().addSecs(60));
    }

private:
    TestClock &m_clock;
};

TEST_F(ReportProducerTest, FooterReadsTheClockForEveryPage)
{
    // The first page takes the clock from 23:59:00 to midnight of the next day. The second footer
    // thus shows the new date, and no time, because the time is left out at exact midnight.
    clock.set(QDateTime(QDate(2026, 1, 31), QTime(23, 59, 0)));
    AdvancingClockSink sink(clock);
    produce(stockRows(1, 60, "T"), Orientation::Portrait, &sink);
    ASSERT_EQ(sink.pages.size(), 2u);
    const auto first = textsOf(sink.pages[0], "2026. 01. 31. 23:59:00");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].anchorMm.y(), 283.03, 1e-9);
    EXPECT_NEAR(first[0].anchorMm.x(), 10.0, 1e-9);
    EXPECT_TRUE(hasText(sink.pages[1], "2026. 02. 01."));
    EXPECT_NEAR(*textTop(sink.pages[1], "2"), 283.03, 1e-9);
}

TEST_F(ReportProducerTest, LandscapeUsesTheWiderSheetAndTheShorterLength)
{
    const auto pages = produce(stockRows(1, 100, "Tétel"), Orientation::Landscape);
    ASSERT_GE(pages.size(), 3u);
    constexpr double landscapeBandWidth = 277;
    EXPECT_EQ(pages[0].sheetMm, QSizeF(297, 210));
    // The footer is at 195.5, so the last allowed top for a row is 190.5. Page 1 holds 31 rows,
    // from 38.2 to 188.2, and the next page 35, from 17.6 to 187.6.
    EXPECT_EQ(rowNames(pages[0], "Tétel ").size(), 31u);
    EXPECT_EQ(rowNames(pages[1], "Tétel ").size(), 35u);
    EXPECT_NEAR(rowNames(pages[1], "Tétel ").back().anchorMm.y(), 187.6, 1e-9);
    for (const Page &page : pages)
        EXPECT_EQ(bandTops(page, landscapeBandWidth, footerHeight), (std::vector<double>{195.5}));
    EXPECT_EQ(bandTops(pages[0], landscapeBandWidth, 15.61), (std::vector<double>{10.0}));
    // Items keep their offsets from the band's left edge.
    EXPECT_NEAR(textsOf(pages[0], "Készlet érték")[0].anchorMm.x(), 10 + 154.78 + 34.40, 1e-9);
}

TEST_F(ReportProducerTest, CancelStopsBeforeTheNextRowAndFinishesTheCurrentPage)
{
    struct Case
    {
        int cancelAfter;
        std::size_t pages;
        std::size_t rowsOnLastPage;
    };
    // Cancelling before the first row still gives a page with its opening bands and footer.
    // Cancelling after 60 rows leaves 60 - 48 = 12 on page 2.
    for (const Case c : {Case{0, 1, 0}, Case{10, 1, 10}, Case{60, 2, 12}}) {
        CollectingSink sink;
        sink.cancelAfterRows = c.cancelAfter;
        const auto pages = produce(stockRows(1, 200, "Tétel"), Orientation::Portrait, &sink);
        ASSERT_EQ(pages.size(), c.pages) << c.cancelAfter;
        EXPECT_EQ(rowNames(pages.back(), "Tétel ").size(), c.rowsOnLastPage);
        EXPECT_EQ(bandTops(pages.back(), portraitBandWidth, footerHeight),
                  (std::vector<double>{282.5}));
        EXPECT_FALSE(hasText(pages.back(), "Végösszesen:"));
        // Only the column header's spacer: no group footer was placed.
        EXPECT_EQ(bandTops(pages.back(), portraitBandWidth, spacerHeight).size(), 1u);
        EXPECT_EQ(sink.progressValues.size(), static_cast<std::size_t>(c.cancelAfter));
        // The sink is asked before each row, so the question that stops the run is one more than
        // the rows printed.
        EXPECT_EQ(sink.rowsAsked, c.cancelAfter + 1);
    }
}

TEST_F(ReportProducerTest, ProgressIsRowsDoneTimesHundredOverTheCount)
{
    struct Case
    {
        int rows;
        bool countKnown;
        std::vector<int> progress;
    };
    // The percentage is cut to a whole number, so one row of three gives 33. With an unknown count
    // the divisor is 1, and the values pass 100.
    const Case cases[] = {
        {4, true, {25, 50, 75, 100}},
        {3, true, {33, 66, 100}},
        {3, false, {100, 200, 300}},
    };
    for (const Case &c : cases) {
        ReportTemplate report;
        MemoryRowSource rows(stockRows(1, c.rows, "A"), c.countKnown);
        const FontMetricsMeasurer measurer(1200);
        CollectingSink sink;
        ReportProducer(report, rows, measurer, sink).run();
        EXPECT_EQ(sink.progressValues, c.progress);
        EXPECT_EQ(sink.rowsAsked, c.rows);
    }
}

TEST_F(ReportProducerTest, SteppingGivesTheSamePagesAsRunningAtOnce)
{
    const auto all = stockRows(1, 70, "A");
    const auto atOnce = produce(all);

    ReportTemplate report;
    MemoryRowSource rows(all);
    const FontMetricsMeasurer measurer(1200);
    CollectingSink sink;
    ReportProducer producer(report, rows, measurer, sink);
    EXPECT_FALSE(producer.running());
    producer.start();
    int steps = 0;
    std::vector<int> pagesSeen;
    // step() returns true after the opening bands and after each row. The call that returns false
    // still does work: it places the closing bands and delivers the last page, taking pageCount()
    // from 1 to 2.
    while (producer.step()) {
        ++steps;
        pagesSeen.push_back(producer.pageCount());
    }
    EXPECT_FALSE(producer.running());
    EXPECT_FALSE(producer.step());
    EXPECT_EQ(steps, 1 + 70); // the opening bands, then one row each
    // Index 0 is the step with the opening bands, so index n is the state after row n.
    EXPECT_EQ(pagesSeen[48], 0);
    EXPECT_EQ(pagesSeen[49], 1); // row 49 broke page 1
    EXPECT_EQ(producer.pageCount(), 2);
    // Whole pages are compared, footers with their date and time included, which works because the
    // fixture's clock stands still between the two productions.
    EXPECT_EQ(sink.pages, atOnce);
}

TEST_F(ReportProducerTest, ItemsPaintWhiteBoxesOnWhiteBandsOnlyAndFramesComeLast)
{
    const auto pages = produce({stockRow(1, "A", 1)});
    const auto &ops = pages[0].ops;
    // Band backgrounds can be white as well, so they are told from item boxes by their heights. An
    // item box as high as one of these bands would be missed.
    const auto isBandBackground = [](const QRectF &rect) {
        return qFuzzyCompare(rect.height(), 15.61) || qFuzzyCompare(rect.height(), headerHeight)
            || qFuzzyCompare(rect.height(), spacerHeight);
    };
    std::vector<QRectF> whiteBoxes;
    for (const PageOp &op : ops) {
        const auto *fill = std::get_if<FillOp>(&op);
        if (fill && fill->color == Qt::white && !isBandBackground(fill->rectMm))
            whiteBoxes.push_back(fill->rectMm);
    }
    // Title 2, column header 4, detail 4; none on the grey group, summary or footer bands.
    ASSERT_EQ(whiteBoxes.size(), 10u);
    for (const QRectF &box : whiteBoxes)
        EXPECT_LT(box.top(), 45.0);
    // The auto-size column caption's box widens to its text.
    const auto caption = std::find_if(whiteBoxes.begin(), whiteBoxes.end(), [](const QRectF &box) {
        return qFuzzyCompare(box.top(), 25.6) && box.left() == 10;
    });
    ASSERT_NE(caption, whiteBoxes.end());
    EXPECT_GT(caption->width(), 5.82);

    // The group header: its background, then its text.
    const auto header = std::find_if(ops.begin(), ops.end(), [](const PageOp &op) {
        const auto *fill = std::get_if<FillOp>(&op);
        return fill && qFuzzyCompare(fill->rectMm.top(), 33.2);
    });
    ASSERT_LE(header + 2, ops.end());
    EXPECT_EQ(std::get<FillOp>(*header).color, ReportTemplate::bandGrey);
    EXPECT_EQ(std::get<TextOp>(*(header + 1)).text, ownCaption);

    // Frame lines come after every band of the page, so no later background covers them.
    const auto firstLine = std::find_if(ops.begin(), ops.end(), [](const PageOp &op) {
        return std::holds_alternative<FrameLineOp>(op);
    });
    using Edge = FrameLineOp::Edge;
    std::vector<std::pair<Edge, double>> lines;
    // From the first frame line to the end of the page nothing else may occur. If there were no
    // frame line, the loop would not run and the comparison below would fail on an empty list.
    for (auto op = firstLine; op != ops.end(); ++op) {
        ASSERT_TRUE(std::holds_alternative<FrameLineOp>(*op));
        const auto &line = std::get<FrameLineOp>(*op);
        EXPECT_NEAR(line.leftMm, 10, 1e-9);
        EXPECT_NEAR(line.rightMm, 10 + portraitBandWidth, 1e-9);
        EXPECT_NEAR(line.thicknessMm, 25.4 / 72, 1e-9);
        // Rounded to hundredths so that the doubles can be compared for equality with the literals
        // below.
        lines.emplace_back(line.edge, std::round(line.edgeYMm * 100) / 100);
    }
    // A bottom line's edge lies 0.1 mm below its band's held height.
    const std::vector<std::pair<Edge, double>> expected = {
        {Edge::Bottom, 30.73}, // column header
        {Edge::Top, 33.2},     {Edge::Bottom, 38.33}, // group header
        {Edge::Top, 43.2},     {Edge::Bottom, 48.33}, // group footer
        {Edge::Top, 50.8},     {Edge::Bottom, 55.93}, // summary
        {Edge::Top, 282.5},    {Edge::Bottom, 287.1}, // page footer
    };
    EXPECT_EQ(lines, expected);
}

// Keeps the pages in its own store, which the production packs them into.
class StoreCountingSink : public CollectingSink
{
public:
    PageStore *pageStore() override { return &store; }
    void pageStored() override { storedCounts.push_back(store.size()); }

    PageStore store;
    std::vector<std::size_t> storedCounts;
};

TEST_F(ReportProducerTest, ASinksStoreGetsEachPageAsASinkOfValuesDoes)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    std::vector<MemoryRowSource::Row> rows;
    // Texts that are hard to pack without loss: none at all, one without a space that is too wide,
    // accents with a character that takes two UTF-16 units, and several kinds of line break.
    const QString names[] = {
        QString(),
        QString(120, QLatin1Char('W')),
        QStringLiteral("Műanyag rekesz hosszú névvel, amely két sorra sem fér ki: ") + emoji
            + QStringLiteral(" AVAVA Tűzött-tűzött-tűzött-tűzött-tűzött-tűzött-tűzött"),
        QStringLiteral("első\rmásodik\r\nharmadik"),
    };
    for (int i = 0; i < 90; ++i)
        rows.push_back(stockRow(i < 60 ? 1 : -1, names[i % 4], i * 1234.5, i, names[i % 4]));
    for (const Orientation orientation : {Orientation::Portrait, Orientation::Landscape}) {
        StoreCountingSink storing;
        // Stopping after 80 of 90 rows covers the cancelled ending too, and still reaches the
        // second group, which starts at row 61.
        storing.cancelAfterRows = 80;
        produce(rows, orientation, &storing);
        CollectingSink values;
        values.cancelAfterRows = 80;
        const auto pages = produce(rows, orientation, &values);
        ASSERT_GE(pages.size(), 2u);
        EXPECT_TRUE(storing.pages.empty());
        EXPECT_EQ(storing.store.unpacked(), pages);
        std::vector<std::size_t> eachPage(pages.size());
        std::iota(eachPage.begin(), eachPage.end(), 1);
        // The counts must run 1, 2, 3 and so on, which holds only if pageStored() is called once
        // per page and after the page is in the store.
        EXPECT_EQ(storing.storedCounts, eachPage);
    }
}

} // namespace
} // namespace vetrana::test
