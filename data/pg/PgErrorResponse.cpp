#include "data/pg/PgErrorResponse.h"

namespace vetrana {

namespace {

constexpr char errorResponse = 'E';
constexpr char codeField = 'C';
constexpr qsizetype headerSize = 5; // type byte, then the length as a 32-bit big-endian number
constexpr qsizetype sqlStateSize = 5;

qsizetype declaredEnd(QByteArrayView bytes)
{
    quint32 length = 0;
    for (qsizetype i = 1; i < headerSize; ++i)
        length = length << 8 | quint8(bytes[i]);
    // The length counts itself but not the type byte.
    return qsizetype(qMin<quint64>(quint64(length) + 1, quint64(bytes.size())));
}

} // namespace

QByteArray sqlStateOfErrorResponse(QByteArrayView bytes)
{
    if (bytes.size() < headerSize || bytes[0] != errorResponse)
        return {};
    const qsizetype end = declaredEnd(bytes);
    // Fields: a type byte and a text ended by a zero byte each; a zero type byte ends them.
    qsizetype at = headerSize;
    while (at < end && bytes[at] != '\0') {
        const char type = bytes[at++];
        const QByteArrayView rest = bytes.sliced(at, end - at);
        const qsizetype textEnd = rest.indexOf('\0');
        if (textEnd < 0)
            return {};
        if (type == codeField)
            return textEnd == sqlStateSize ? rest.first(textEnd).toByteArray() : QByteArray();
        at += textEnd + 1;
    }
    return {};
}

} // namespace vetrana
