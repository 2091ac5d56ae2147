#include "report/summary/NumberMask.h"

#include <QLocale>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>

// Beside QLocale, where the test's printer looks: the locale's name, not its bytes, in the
// test's name.
static void PrintTo(const QLocale &locale, std::ostream *out)
{
    *out << locale.name().toStdString();
}

namespace {

struct MaskCase
{
    std::optional<double> value;
    // '|' stands for the locale's group separator.
    const char *expected;
};

const MaskCase maskCases[] = {
    {std::nullopt, ""},
    {0.0, "0"},
    {-0.0, "0"},
    {-0.4, "0"},
    {0.4, "0"},
    {0.49999999999999994, "0"},
    {0.5, "1"},
    {-0.5, "-1"},
    {2.5, "3"},
    {-2.5, "-3"},
    {999.4, "999"},
    {999.5, "1|000"},
    {1234.5, "1|235"},
    {-1234.6, "-1|235"},
    {-1234.4, "-1|234"},
    {1e6, "1|000|000"},
    {-123456.5, "-123|457"},
    {1e15, "1|000|000|000|000|000"},
    {1e15 + 0.5, "1|000|000|000|000|001"},
    {9007199254740994.0, "9|007|199|254|740|994"},
    {123456789012345678.0, "123|456|789|012|345|680"},
    {std::numeric_limits<double>::quiet_NaN(), ""},
    {std::numeric_limits<double>::infinity(), ""},
    {-std::numeric_limits<double>::infinity(), ""},
};

QString withSeparator(const char *pattern, const QString &separator)
{
    return QString::fromUtf8(pattern).replace(QLatin1Char('|'), separator);
}

class NumberMaskTest : public ::testing::TestWithParam<QLocale>
{
protected:
    void SetUp() override { QLocale::setDefault(GetParam()); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(NumberMaskTest, FormatsEveryCaseWithTheDefaultLocale)
{
    const QString separator = GetParam().groupSeparator();
    for (const MaskCase &c : maskCases) {
        const QString shown = c.value ? QString::number(*c.value, 'g', 17) : QStringLiteral("none");
        EXPECT_EQ(vetrana::formatNumberMask(c.value), withSeparator(c.expected, separator))
            << shown.toStdString();
    }
}

TEST_P(NumberMaskTest, WritesEveryDigitOfTheLargestMagnitudes)
{
    const QString separator = GetParam().groupSeparator();
    for (double value : {1e300, -1e300, std::numeric_limits<double>::max()}) {
        const QString text = vetrana::formatNumberMask(value);
        // glibc prints the exact decimal value of a double with %.0f.
        EXPECT_EQ(QString(text).remove(separator), QString::asprintf("%.0f", value));
        EXPECT_EQ(text.count(separator),
                  (QString::asprintf("%.0f", std::fabs(value)).size() - 1) / 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberMaskTest,
                         ::testing::Values(QLocale(QLocale::Hungarian, QLocale::Hungary),
                                           QLocale(QLocale::English, QLocale::UnitedStates)),
                         [](const auto &info) { return info.param.name().toStdString(); });

TEST(NumberMaskSeparators, HungarianUsesNoBreakSpaceAndEnglishAComma)
{
    EXPECT_EQ(vetrana::formatNumberMask(-1234.6, QLocale(QLocale::Hungarian, QLocale::Hungary)),
              QStringLiteral("-1\u00a0235"));
    EXPECT_EQ(
        vetrana::formatNumberMask(1234567.0, QLocale(QLocale::English, QLocale::UnitedStates)),
        QStringLiteral("1,234,567"));
}

} // namespace
