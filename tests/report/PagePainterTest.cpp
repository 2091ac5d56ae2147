#include "report/output/PagePainter.h"

#include "report/layout/FontMetricsMeasurer.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TestClock.h"

#include <QImage>

#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

const QColor grey(228, 228, 228);

// At 254 dots per inch one device pixel is a tenth of a millimetre.
QImage paintAt(const Page &page, double dpi, QPoint offset = {}, QSize size = {2100, 2970})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    PagePainter(dpi, offset).paint(painter, page);
    return image;
}

Page bandPage()
{
    Page page{QSizeF(210, 297), {}};
    page.ops.emplace_back(FillOp{QRectF(10, 10, 50, 5.03), grey});
    page.ops.emplace_back(FrameLineOp{10, 60, 10, FrameLineOp::Edge::Top, 25.4 / 72, Qt::black});
    page.ops.emplace_back(
        FrameLineOp{10, 60, 10 + 5.03 + 0.1, FrameLineOp::Edge::Bottom, 25.4 / 72, Qt::black});
    return page;
}

TEST(PagePainterTest, FillsAndFrameLinesLandOnRoundedDevicePixels)
{
    const QImage image = paintAt(bandPage(), 254);
    struct Case
    {
        const char *what;
        QPoint pixel;
        QColor color;
    };
    const Case cases[] = {
        {"left of the band", {99, 120}, Qt::white},
        {"inside the band", {100, 120}, grey},
        {"last column of the band", {599, 120}, grey},
        {"right of the band", {600, 120}, Qt::white},
        {"top line, first row", {300, 100}, Qt::black},
        {"top line, last of its 4 rows", {300, 103}, Qt::black},
        {"under the top line", {300, 104}, grey},
        {"bottom line, its last row just above the edge", {300, 150}, Qt::black},
        {"bottom line, first of its 4 rows", {300, 147}, Qt::black},
        {"above the bottom line", {300, 146}, grey},
        {"below the bottom edge", {300, 152}, Qt::white},
    };
    for (const Case &c : cases)
        EXPECT_EQ(image.pixelColor(c.pixel), c.color) << c.what;
}

TEST(PagePainterTest, FrameLineIsNeverThinnerThanOneDevicePixel)
{
    // At 25.4 dpi a device pixel is 1 mm: 1 pt rounds to nothing, so it is drawn one pixel high.
    const QImage image = paintAt(bandPage(), 25.4, {}, {210, 297});
    EXPECT_EQ(image.pixelColor(30, 10), Qt::black);
    EXPECT_EQ(image.pixelColor(30, 11), grey);
    EXPECT_EQ(image.pixelColor(30, 14), Qt::black);
}

TEST(PagePainterTest, UnprintableOffsetIsSubtracted)
{
    const QImage image = paintAt(bandPage(), 254, QPoint(30, 20));
    EXPECT_EQ(image.pixelColor(69, 120), Qt::white);
    EXPECT_EQ(image.pixelColor(70, 120), grey);
    EXPECT_EQ(image.pixelColor(300, 80), Qt::black);
    EXPECT_EQ(image.pixelColor(300, 79), Qt::white);
}

TEST(PagePainterTest, ProducedFrameLinesStayVisibleAtScreenResolution)
{
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const TestClock clock(QDateTime(QDate(2026, 1, 31), QTime(14, 5, 9)));
    const auto pages = produce({stockRow(1, "A", 1)});
    QLocale::setDefault(QLocale::c());
    const QImage image = paintAt(pages[0], 96, {}, {794, 1123});
    // At 96 dpi the group header's bottom line (edge 38.33 mm) is the one pixel row 144, which
    // the detail band below (from 38.2 mm, row 144) would cover if it were painted later.
    const int x = qRound(50 * 96 / 25.4);
    EXPECT_EQ(image.pixelColor(x, 144), Qt::black);
    EXPECT_EQ(image.pixelColor(x, 145), Qt::white);
    // The group header's top line at 33.2 mm, row 125.
    EXPECT_EQ(image.pixelColor(x, 125), Qt::black);
    EXPECT_EQ(image.pixelColor(x, 126), grey);
}

// The dark pixels' bounding box.
QRect inkOf(const QImage &image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

TEST(PagePainterTest, TextStandsAtItsAnchorAsAligned)
{
    const FontSpec font{"Arial", 10, false};
    const FontMetricsMeasurer measurer(254);
    for (const auto align : {TextOp::Align::Left, TextOp::Align::Right, TextOp::Align::Center}) {
        Page page{QSizeF(210, 297), {}};
        page.ops.emplace_back(TextOp{"Készlet", font, Qt::black, QPointF(50, 5), align});
        const QRect ink = inkOf(paintAt(page, 254, {}, {1000, 200}));
        ASSERT_FALSE(ink.isEmpty());
        // The text cell starts at the anchor; accents stay inside it.
        EXPECT_GE(ink.top(), 50);
        EXPECT_LE(ink.bottom(), 50 + 41);
        EXPECT_NEAR(ink.width(), measurer.widthMm("Készlet", font) * 10, 10);
        switch (align) {
        case TextOp::Align::Left:
            EXPECT_NEAR(ink.left(), 500, 4);
            break;
        case TextOp::Align::Right:
            EXPECT_NEAR(ink.right(), 500, 4);
            break;
        case TextOp::Align::Center:
            EXPECT_NEAR(ink.center().x(), 500, 4);
            break;
        }
    }
}

// Painting stays on the sheet even for a page that reaches past it, and inside a clip the
// painter already has (a preview repainting part of a page).
TEST(PagePainterTest, NothingIsDrawnOffTheSheet)
{
    Page page{QSizeF(210, 297), {}};
    page.ops.emplace_back(FillOp{QRectF(200, 290, 50, 50), Qt::black});
    page.ops.emplace_back(TextOp{QString(40, u'W'), FontSpec{QStringLiteral("Arial"), 14, true},
                                 Qt::black, QPointF(190, 100), TextOp::Align::Left});
    const QImage image = paintAt(page, 254, {}, {2600, 3400});
    EXPECT_EQ(image.pixelColor(2050, 2950), Qt::black);
    EXPECT_EQ(image.pixelColor(2099, 2969), Qt::black);
    for (int x = 2100; x < image.width(); x += 7)
        for (int y = 900; y < image.height(); y += 7)
            ASSERT_EQ(image.pixelColor(x, y), Qt::white) << x << "," << y;
    for (int x = 1900; x < 2600; x += 3)
        ASSERT_EQ(image.pixelColor(x, 2975), Qt::white) << x;

    QImage clipped(2100, 2970, QImage::Format_RGB32);
    clipped.fill(Qt::white);
    clipped.setDotsPerMeterX(10000);
    clipped.setDotsPerMeterY(10000);
    QPainter painter(&clipped);
    painter.setClipRect(QRect(0, 0, 2060, 2970));
    PagePainter(254).paint(painter, page);
    painter.end();
    EXPECT_EQ(clipped.pixelColor(2050, 2950), Qt::black);
    EXPECT_EQ(clipped.pixelColor(2070, 2950), Qt::white);
}

} // namespace
} // namespace vetrana::test
