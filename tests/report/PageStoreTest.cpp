/*
 * Checks that a PageStore returns pages equal to those put in, down to signed zeros and colour
 * models, and that it throws once its colour table is full. Pages go in whole through add, or
 * piece by piece between beginPage and finishPage, and are read back by index.
 */
#include "report/pages/PageStore.h"

#include "data/Error.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TestClock.h"

#include <QLocale>

#include <bit>
#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

// Every kind of operation, with values a rounding store would change.
Page oddPage()
{
    Page page{QSizeF(297, 210), {}};
    // 0.1 + 0.2 differs from 0.3 only in its last bits, and 1e-300 would become 0 as a float.
    page.ops.push_back(
        FillOp{QRectF(0.1 + 0.2, -0.0, 1e-300, 189.97), QColor::fromHsv(120, 255, 9)});
    page.ops.push_back(FrameLineOp{10, 199.97, 30.73, FrameLineOp::Edge::Bottom, 0.35, QColor()});
    // The text holds a byte order mark, a no-break space and a surrogate pair; the colour's 16-bit
    // channels 1 to 4 would all become 0 in 8 bits.
    page.ops.push_back(TextOp{QStringLiteral("\uFEFFŐrölt kávé – 1\u00A0234 €, 🙂"),
                              FontSpec{QStringLiteral("Liberation Sans"), 9.5, true},
                              QColor::fromRgba64(1, 2, 3, 4), QPointF(199.97, 282.5),
                              TextOp::Align::Right});
    page.ops.push_back(TextOp{QString(), FontSpec{QString(), 0.01, false}, QColor(0, 0, 0, 0),
                              QPointF(0, 0), TextOp::Align::Center});
    return page;
}

TEST(PageStoreTest, GivesBackEveryPageAsItWasAdded)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const TestClock clock(QDateTime(QDate(2026, 1, 31), QTime(14, 5, 9)));
    std::vector<Page> pages = produce(stockRows(1, 120, "Rekesz", 1234.5));
    QLocale::setDefault(QLocale::c());
    // Index 1 puts the odd page between produced ones; page(1) below relies on it.
    pages.insert(pages.begin() + 1, oddPage());
    pages.push_back(Page{QSizeF(210, 297), {}});

    PageStore store;
    for (const Page &page : pages)
        store.add(page);
    ASSERT_EQ(store.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(store.page(i), pages[i]) << "page " << i + 1;
    const Page odd = store.page(1);
    const auto &fill = std::get<FillOp>(odd.ops[0]);
    // Compared as bits, since -0.0 == 0.0 holds for doubles.
    EXPECT_EQ(std::bit_cast<quint64>(fill.rectMm.y()), std::bit_cast<quint64>(-0.0));
    // Still in the HSV model it was given: colours of other models never compare equal.
    EXPECT_EQ(fill.color, QColor::fromHsv(120, 255, 9));
    EXPECT_NE(fill.color, fill.color.toRgb());

    store.clear();
    EXPECT_TRUE(store.empty());
    store.add(oddPage());
    EXPECT_EQ(store.page(0), oddPage());
}

// Colours are found by 16-bit indexes: every one that fits comes back as it was, the next is
// refused rather than given another's index.
TEST(PageStoreTest, RefusesMoreDistinctColoursThanItsIndexesReach)
{
    PageStore store;
    store.beginPage(QSizeF(210, 297));
    // Only blue varies, from 0 to 65535, so each fill needs a new colour entry.
    for (std::size_t i = 0; i < PageStore::maxTableEntries; ++i)
        store.addFill(FillOp{QRectF(0, 0, 1, 1), QColor::fromRgba64(0, 0, quint16(i), 1)});
    store.finishPage();
    const Page page = store.page(0);
    for (std::size_t i = 0; i < page.ops.size(); i += 4099)
        EXPECT_EQ(std::get<FillOp>(page.ops[i]).color.rgba64().blue(), i);
    EXPECT_EQ(std::get<FillOp>(page.ops.back()).color.rgba64().blue(), 65535);
    store.beginPage(QSizeF(210, 297));
    // White is not among the stored colours, and the new page does not free the entries the first
    // one took.
    EXPECT_THROW(store.addFill(FillOp{QRectF(0, 0, 1, 1), Qt::white}), Error);
}

} // namespace
} // namespace vetrana::test
