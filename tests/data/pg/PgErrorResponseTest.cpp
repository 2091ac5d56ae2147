#include "data/pg/PgErrorResponse.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

// An ErrorResponse as the server sends it: 'E', the length, then type-text fields and a zero.
QByteArray errorResponse(const QByteArray &fields)
{
    const quint32 length = quint32(fields.size() + 1 + 4);
    QByteArray message("E");
    for (int shift = 24; shift >= 0; shift -= 8)
        message.append(char(length >> shift & 0xff));
    return message + fields + '\0';
}

TEST(ErrorResponse, TheCodeFieldIsReadAndNothingElse)
{
    const QByteArray full = errorResponse(QByteArray("SFATAL\0VFATAL\0C53300\0Msorry\0", 29));
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray sqlState;
    } cases[] = {
        {"whole message", full, "53300"},
        {"followed by more", full + "Zxyz", "53300"},
        {"cut before the code ends", full.first(20), ""},
        {"cut in the header", full.first(3), ""},
        {"no code field", errorResponse(QByteArray("SFATAL\0Mno code\0", 16)), ""},
        {"code of another length", errorResponse(QByteArray("C5330\0", 6)), ""},
        {"another message", "R\0\0\0\x08\0\0\0\0", ""},
        {"nothing", "", ""},
        // A length that claims less than the fields: what lies beyond it is not read.
        {"fields beyond the length",
         "E\0\0\0\x05"
         "C53300",
         ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sqlStateOfErrorResponse(c.bytes), c.sqlState) << c.name;
}

} // namespace
} // namespace vetrana
