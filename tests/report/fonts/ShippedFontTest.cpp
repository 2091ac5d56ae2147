/*
 * Asks reportFont() for Arial in regular and bold and follows the result from the QFont through
 * QFontInfo to the QRawFont behind it, which must be Liberation Sans at each stage. Another family
 * has to keep its name.
 */
#include "report/layout/ReportFont.h"

#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

// This test's folder ships Liberation Sans in "fonts", as the Windows folder does.
TEST(ShippedFont, TheReportsArialIsTheFontShippedBesideTheProgram)
{
    for (const bool bold : {false, true}) {
        const QFont font = reportFont(FontSpec{QStringLiteral("Arial"), 10, bold});
        EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans")) << bold;
        // QFontInfo names the font that was matched, which can differ from the family requested.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans")) << bold;
        const QRawFont raw = QRawFont::fromFont(font);
        EXPECT_EQ(raw.familyName(), QStringLiteral("Liberation Sans")) << bold;
        EXPECT_EQ(raw.weight() >= QFont::Bold, bold);
    }
    EXPECT_EQ(reportFont(FontSpec{QStringLiteral("Courier"), 10, false}).family(),
              QStringLiteral("Courier"))
        << "only Arial is stood in for";
}

} // namespace
} // namespace vetrana
