#include "data/Utf8Text.h"

#include "data/pg/PgTextCodec.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

// Exactly the bytes that reading a UTF8 connection's text and writing it as UTF-8 again keeps.
TEST(Utf8Text, UnchangedExactlyWhereDecodingAndEncodingGiveTheBytesBack)
{
    const struct
    {
        QByteArray bytes;
        bool unchanged;
    } cases[] = {
        {"", true},
        {"EUR raklap 800x1200", true},
        {"Sörösrekesz őű", true},
        {"\xF0\x9F\x93\xA6 \xEF\xBF\xBF", true}, // outside the basic plane; U+FFFF
        {"a\xEF\xBB\xBF", true}, // a byte order mark inside is a character
        {"\xEF\xBB\xBF"
         "abc",
         false}, // at the start decoding drops it
        {"\xC0\x80", false}, // overlong
        {"\xE0\x80\xAF", false}, // overlong
        {"\xED\xA0\x80", false}, // a surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false}, // a lone continuation byte
        {"ab\xC3", false}, // cut short
        {"\xE2\x82"
         "x",
         false},
        {"\xFF", false},
    };
    const PgTextCodec utf8;
    for (const auto &c : cases) {
        EXPECT_EQ(isUnchangedUtf8(c.bytes), c.unchanged) << c.bytes.toHex().toStdString();
        EXPECT_EQ(utf8.decode(c.bytes).toUtf8() == c.bytes, c.unchanged)
            << c.bytes.toHex().toStdString();
    }
}

} // namespace
} // namespace vetrana
