#include "report/summary/CNumericLocale.h"

#include <clocale>
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string printed(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The tests run under hu_HU.UTF-8, whose decimal separator is a comma.
TEST(CNumericLocale, SwitchesOnlyThisThreadAndOnlyWhileItLives)
{
    ASSERT_EQ(printed(1.5), "1,50") << "the tests run under hu_HU.UTF-8";
    {
        const vetrana::CNumericLocale pointBeforeDecimals;
        EXPECT_EQ(printed(1.5), "1.50");
        EXPECT_EQ(std::async(std::launch::async, [] { return printed(1.5); }).get(), "1,50");
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "hu_HU.UTF-8");
    }
    EXPECT_EQ(printed(1.5), "1,50");
}

} // namespace
