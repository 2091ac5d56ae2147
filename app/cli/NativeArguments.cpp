#include "app/cli/NativeArguments.h"

#include <QStringDecoder>

#include <algorithm>

namespace vetrana {

namespace {

constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

bool isEscape(QChar c)
{
    return c.unicode() >= firstEscape && c.unicode() <= lastEscape;
}

// The length of the valid UTF-8 sequence at the start of bytes, 0 when none is there.
qsizetype validSequenceAt(QByteArrayView bytes)
{
    for (qsizetype length = 1; length <= 4 && length <= bytes.size(); ++length) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(bytes.first(length));
        if (!utf8.hasError() && !decoded.isEmpty()
            && !decoded.contains(QChar::ReplacementCharacter))
            return length;
    }
    return 0;
}

QString escapedText(QByteArrayView bytes)
{
    QString text;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (const qsizetype length = validSequenceAt(bytes.sliced(at))) {
            text += QString::fromUtf8(bytes.sliced(at, length));
            at += length;
        } else {
            text += QChar(char16_t(firstEscape + quint8(bytes[at]) - 0x80));
            ++at;
        }
    }
    return text;
}

} // namespace

QStringList nativeArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(escapedText(QByteArrayView(argv[i])));
    return arguments;
}

QByteArray nativeName(const QString &text)
{
    QByteArray bytes;
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isEscape(text[i]))
            continue;
        bytes += text.sliced(plainFrom, i - plainFrom).toUtf8();
        if (i < text.size())
            bytes += char(text[i].unicode() - firstEscape + 0x80);
        plainFrom = i + 1;
    }
    return bytes;
}

bool holdsForeignBytes(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isEscape);
}

} // namespace vetrana
