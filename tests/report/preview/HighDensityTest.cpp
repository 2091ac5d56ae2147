#include "report/layout/ReportTemplate.h"
#include "tests/support/PreviewFixture.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TestClock.h"

#include <QScrollBar>

#include <cmath>
#include <gtest/gtest.h>

namespace {
// A screen of two device pixels per logical pixel; read when the application object is built.
const bool highDensityScreen = qputenv("QT_SCALE_FACTOR", "2");
} // namespace

namespace vetrana {
namespace {

int darkPixelsInColumn(const QImage &image, int x, int fromY, int toY)
{
    int dark = 0;
    for (int y = fromY; y <= toY; ++y)
        dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    return dark;
}

TEST(PreviewOnAHighDensityScreen, PagesAreDrawnInDevicePixels)
{
    ASSERT_TRUE(highDensityScreen);
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    const test::TestClock clock(QDateTime(QDate(2026, 12, 18), QTime(9, 30, 0)));
    ReportPrinter report{&showErrorBox};
    MemoryRowSource rows = test::twoGroups(3, 2);
    test::withFinishedPreview(report, rows, [&](PreviewWindow &window) {
        PageView *view = window.view();
        view->setZoom(1);
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        const QImage shot = view->viewport()->grab().toImage();
        ASSERT_EQ(shot.devicePixelRatio(), 2.0);
        ASSERT_EQ(shot.width(), 2 * view->viewport()->width());

        // The column header's bottom frame line, 40 mm from the sheet's left edge.
        const double devicePerMm = view->logicalDpiX() * 2 / 25.4;
        const auto device = [&](double logical, double mm) {
            return int(std::lround(2 * logical + mm * devicePerMm));
        };
        constexpr int deskMargin = 12;
        const int x = device(deskMargin, 40);
        const int dark
            = darkPixelsInColumn(shot, x, device(deskMargin, 29), device(deskMargin, 32));
        // Thickness rounded at the device's resolution (three pixels), not twice a logical
        // pixel's rounding (two).
        EXPECT_EQ(dark, int(std::lround(ReportTemplate::frameThicknessMm * devicePerMm)));
        EXPECT_EQ(dark, 3);
    });
}

} // namespace
} // namespace vetrana
