#include "report/layout/TextLayout.h"

#include "report/layout/FontMetricsMeasurer.h"

#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

// Every character (UTF-16 unit) 1 mm wide, lines 4 mm apart: the rules show plainly.
class FixedPitchMeasurer : public TextMeasurer
{
public:
    double widthMm(const QString &text, const FontSpec &) const override
    {
        return static_cast<double>(text.size());
    }
    double lineHeightMm(const FontSpec &) const override { return 4; }
};

TEST(TextLayoutTest, FollowsTheRulesForTextInABox)
{
    struct Case
    {
        const char *what;
        QString text;
        QSizeF box;
        bool autoSize;
        QStringList lines;
        double widthMm;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const Case cases[] = {
        {"fits whole", "abc def", {10, 4.5}, false, {"abc def"}, 10},
        {"wraps at a space, which stays with its word",
         "abc def",
         {5, 8},
         false,
         {"abc ", "def"},
         5},
        {"a word that fits exactly with its space", "abcd efg", {5, 8}, false, {"abcd ", "efg"}, 5},
        {"wraps at a hyphen", "ab-cd", {4, 8}, false, {"ab-", "cd"}, 4},
        {"only lines that fit the height plus 0.1 mm", "abc def", {5, 4.5}, false, {"abc "}, 5},
        {"second line kept at height plus 0.1 mm", "abc def", {5, 7.9}, false, {"abc ", "def"}, 5},
        {"no line when even the first does not fit", "abc", {5, 3.8}, false, {}, 5},
        {"split at carriage returns", "ab\rcd", {10, 8}, false, {"ab", "cd"}, 10},
        {"line feeds dropped", "ab\r\ncd\nef", {10, 8}, false, {"ab", "cdef"}, 10},
        {"a word wider than the box is cut", "abcdefgh ij", {5, 8}, false, {"abcde", "ij"}, 5},
        {"the cut never splits a character",
         emoji + emoji + emoji,
         {5, 8},
         false,
         {emoji + emoji},
         5},
        {"auto size keeps one line and widens", "abcdefgh ij", {3, 4.5}, true, {"abcdefgh ij"}, 11},
        {"auto size never narrows", "ab", {3, 4.5}, true, {"ab"}, 3},
        {"empty text", "", {10, 4.5}, false, {}, 10},
    };
    const FixedPitchMeasurer measurer;
    for (const Case &c : cases) {
        const BoxText laidOut = layOutBoxText(c.text, c.box, c.autoSize, {}, measurer);
        EXPECT_EQ(laidOut.lines, c.lines) << c.what;
        EXPECT_DOUBLE_EQ(laidOut.widthMm, c.widthMm) << c.what;
    }
}

TEST(TextLayoutTest, RealFontMetricsGrowWithSizeAndBoldness)
{
    const FontMetricsMeasurer printer(1200);
    const FontMetricsMeasurer screen(96);
    const FontSpec plain{"Arial", 10, false};
    const FontSpec bold{"Arial", 10, true};
    const FontSpec large{"Arial", 14, true};
    const QString text = QStringLiteral("Készlet érték");
    // Liberation Sans: 10 pt lines are about 11.5 pt apart.
    EXPECT_NEAR(printer.lineHeightMm(plain), 11.5 * 25.4 / 72, 0.1);
    EXPECT_LT(printer.widthMm(text, plain), printer.widthMm(text, bold));
    EXPECT_LT(printer.widthMm(text, bold), printer.widthMm(text, large));
    // The same text at another resolution measures nearly the same in millimetres.
    EXPECT_NEAR(screen.widthMm(text, plain), printer.widthMm(text, plain), 1.0);
    EXPECT_EQ(printer.dotsPerInch(), 1200);
}

TEST(TextLayoutTest, AFontIsFoundByItsValueWhicheverStringHoldsItsFamily)
{
    const FontMetricsMeasurer measurer(1200);
    const QString text = QStringLiteral("Készlet érték");
    // Each font value brings a family string of its own, gone once it is measured, as each report
    // template does.
    const auto arial = [](double pointSize, bool bold) {
        return FontSpec{QStringLiteral("Ar") + QStringLiteral("ial"), pointSize, bold};
    };
    const double plain = measurer.widthMm(text, arial(10, false));
    const double bold = measurer.widthMm(text, arial(10, true));
    const double large = measurer.widthMm(text, arial(14, true));
    EXPECT_LT(plain, bold);
    EXPECT_LT(bold, large);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(measurer.widthMm(text, arial(10, true)), bold);
        EXPECT_EQ(measurer.widthMm(text, arial(10, false)), plain);
        EXPECT_EQ(measurer.widthMm(text, arial(14, true)), large);
        EXPECT_EQ(measurer.widthMm(text, arial(14, true)), large);
    }
}

} // namespace
} // namespace vetrana::test
