/*
 * Passes each case's text through workbookText(), decodes the returned UTF-8 and compares it with
 * the text the cell must hold. A lone or swapped surrogate and the noncharacters U+FFFE and U+FFFF
 * each become one U+FFFD, while a real pair stays. A literal escape such as _x0041_ gets its first
 * underscore written as _x005F_, so that it reads back as typed.
 */
#include "report/output/WorkbookCells.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

struct TextCase
{
    const char *name;
    QString text;
    QString cell;
};

// GoogleTest finds this by argument-dependent lookup, so a failure prints the case's name instead
// of the struct's bytes.
void PrintTo(const TextCase &c, std::ostream *out)
{
    *out << c.name;
}

class WorkbookText : public testing::TestWithParam<TextCase>
{
};

TEST_P(WorkbookText, HoldsWhatXmlAllowsAndReadsBackAsWritten)
{
    // Decoding first lets the expected cells be written as ordinary text.
    EXPECT_EQ(QString::fromUtf8(workbookText(GetParam().text)), GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkbookText,
    testing::Values(
        TextCase{"Plain", QStringLiteral("Őszibarack láda"), QStringLiteral("Őszibarack láda")},
        TextCase{"PairedSurrogates", QStringLiteral("🙂 𝄞"), QStringLiteral("🙂 𝄞")},
        TextCase{"LoneHighSurrogate", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"),
                 QStringLiteral("a\uFFFDb")},
        TextCase{"LoneLowSurrogateAtTheEnd", QStringLiteral("a") + QChar(0xDE42),
                 QStringLiteral("a\uFFFD")},
        TextCase{"SurrogatesInTheWrongOrder", QString(QChar(0xDE42)) + QChar(0xD83D),
                 QStringLiteral("\uFFFD\uFFFD")},
        TextCase{"Noncharacters", QStringLiteral("\uFFFE\uFFFF"), QStringLiteral("\uFFFD\uFFFD")},
        TextCase{"ReplacementCharacterStays", QStringLiteral("\uFFFD\uFFFC"),
                 QStringLiteral("\uFFFD\uFFFC")},
        TextCase{"TextLikeAnEscape", QStringLiteral("_x0041_ _X00e9_"),
                 QStringLiteral("_x005F_x0041_ _x005F_X00e9_")},
        TextCase{"NotQuiteAnEscape", QStringLiteral("_x004_ _x00G1_ _x0041"),
                 QStringLiteral("_x004_ _x00G1_ _x0041")},
        // The library escapes control characters itself.
        TextCase{"ControlCharactersLeftToTheLibrary", QStringLiteral("a\x01\tb"),
                 QStringLiteral("a\x01\tb")}),
    [](const testing::TestParamInfo<TextCase> &info) { return info.param.name; });

} // namespace
} // namespace vetrana
