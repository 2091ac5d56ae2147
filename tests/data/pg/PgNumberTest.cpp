#include "data/pg/PgNumber.h"

#include <QLocale>

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vetrana {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

struct NumberCase
{
    const char *text;
    double value;
};

void PrintTo(const NumberCase &c, std::ostream *out)
{
    *out << '\'' << c.text << '\'';
}

const NumberCase numberCases[] = {
    {"0", 0.0},
    {"-12.50", -12.5},
    {"1234567.891", 1234567.891},
    {"0.1", 0.1},
    {"1e+15", 1e15},
    {"1.5e-7", 1.5e-7},
    {"123456789012345678901234567890", 1.2345678901234568e29},
    {"4.9e-324", 4.9e-324},
    {"Infinity", infinity},
    {"-Infinity", -infinity},
    {"1e400", infinity},
    {"-1e400", -infinity},
    {"1e-400", 0.0},
    {"-0.5e-400", -0.0},
    {"", 0.0},
    {"abc", 0.0},
    {"1,5", 1.0},
};

class PgNumberTest : public testing::TestWithParam<NumberCase>
{
};

TEST_P(PgNumberTest, ReadsTheNearestDoubleInEveryLocale)
{
    const char *saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    for (const char *locale : {"C", "hu_HU.UTF-8"}) {
        std::setlocale(LC_NUMERIC, locale);
        const double value = parsePgNumber(GetParam().text);
        EXPECT_EQ(value, GetParam().value) << "in " << locale;
        EXPECT_EQ(std::signbit(value), std::signbit(GetParam().value)) << "in " << locale;
    }
    std::setlocale(LC_NUMERIC, restore.c_str());
}

INSTANTIATE_TEST_SUITE_P(Texts, PgNumberTest, testing::ValuesIn(numberCases));

TEST(PgNumberNaNTest, ReadsNotANumber)
{
    EXPECT_TRUE(std::isnan(parsePgNumber("NaN")));
}

} // namespace
} // namespace vetrana
