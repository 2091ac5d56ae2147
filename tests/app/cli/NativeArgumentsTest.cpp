#include "app/cli/NativeArguments.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

// Every argument comes back as the same bytes, whatever they are; valid UTF-8 reads as text.
TEST(NativeArguments, AnyBytesComeBackAsTheyWere)
{
    const QByteArray cases[] = {
        "zaras.pdf",
        "z\xC3\xA1r\xC3\xA1s \xF0\x9F\x99\x82.pdf", // UTF-8
        "z\xE1r\xE1s.pdf", // Latin-2 or Windows-1250
        "\xFF\xFE\x80",
        "\xED\xA0\x80 surrogate written as UTF-8",
        "\xC3",
    };
    for (const QByteArray &bytes : cases) {
        char *argv[] = {const_cast<char *>(bytes.constData())};
        const QStringList arguments = nativeArguments(1, argv);
        ASSERT_EQ(arguments.size(), 1);
        EXPECT_EQ(nativeName(arguments.front()), bytes) << bytes.toHex().constData();
        EXPECT_EQ(holdsForeignBytes(arguments.front()), QString::fromUtf8(bytes).toUtf8() != bytes)
            << bytes.toHex().constData();
    }
    char utf8[] = "z\xC3\xA1r\xC3\xA1s.pdf";
    char *argv[] = {utf8};
    EXPECT_EQ(nativeArguments(1, argv), QStringList{QStringLiteral("zárás.pdf")});
}

} // namespace
} // namespace vetrana
