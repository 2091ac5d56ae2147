#include "data/settings/PortText.h"

#include "data/Error.h"

#include <gtest/gtest.h>
#include <optional>

namespace vetrana {
namespace {

struct PortCase
{
    const char *text;
    std::optional<int> value; // none: not an integer
};

void PrintTo(const PortCase &c, std::ostream *out)
{
    *out << '\'' << c.text << '\'';
}

const PortCase portCases[] = {
    {"5432", 5432},
    {"0", 0},
    {"+5432", 5432},
    {"-1", -1},
    {"005432", 5432},
    {"$1538", 0x1538},
    {"$ff", 255},
    {"0x1538", 0x1538},
    {"0X1538", 0x1538},
    {"-$10", -16},
    {"+0x10", 16},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"$7FFFFFFF", 2147483647},
    {"", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"$80000000", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {" 5432", std::nullopt},
    {"5432 ", std::nullopt},
    {"54 32", std::nullopt},
    {"5432a", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"$fg", std::nullopt},
    {"1538h", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-1", std::nullopt},
    {"1e3", std::nullopt},
    {"5432.0", std::nullopt},
    {"\xD9\xA5\xD9\xA4", std::nullopt}, // Arabic-Indic digits
};

class PortTextCases : public ::testing::TestWithParam<PortCase>
{
};

TEST_P(PortTextCases, ConvertsOrNamesTheText)
{
    const PortCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    if (c.value) {
        EXPECT_EQ(portFromText(text), *c.value);
        return;
    }
    try {
        portFromText(text);
        ADD_FAILURE() << "no error for '" << c.text << "'";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "'" + text + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, PortTextCases, ::testing::ValuesIn(portCases));

} // namespace
} // namespace vetrana
