#include "data/TextWidth.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

TEST(TextWidth, CutsToWholeCharacters)
{
    const QString decomposedO = QStringLiteral("o\u030B"); // o with a combining double acute
    const QString emoji = QStringLiteral("\U0001F4E6"); // outside the basic plane
    const struct
    {
        QString text;
        int width;
        QString expected;
    } cases[] = {
        {"", 5, ""},
        {"láda", 4, "láda"},
        {"ládák", 4, "ládá"},
        {"ab", 0, ""},
        {"x" + decomposedO + decomposedO + "y", 2, "x" + decomposedO},
        {emoji + emoji + emoji, 2, emoji + emoji},
        {emoji + "a", 5, emoji + "a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(truncatedToWidth(c.text, c.width), c.expected) << c.text.toStdString();
}

} // namespace
} // namespace vetrana
