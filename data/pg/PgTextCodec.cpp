#include "data/pg/PgTextCodec.h"

#include "data/pg/PgErrors.h"

#include <QHash>
#include <QStringDecoder>

namespace vetrana {

namespace {

// PostgreSQL's names of the encodings that differ from the names the converters know.
QByteArray converterName(const QString &clientEncoding)
{
    static const QHash<QString, QByteArray> names{
        {"UTF8", "UTF-8"},
        {"LATIN1", "ISO-8859-1"},
        {"LATIN2", "ISO-8859-2"},
        {"LATIN3", "ISO-8859-3"},
        {"LATIN4", "ISO-8859-4"},
        {"LATIN5", "ISO-8859-9"},
        {"LATIN6", "ISO-8859-10"},
        {"LATIN7", "ISO-8859-13"},
        {"LATIN8", "ISO-8859-14"},
        {"LATIN9", "ISO-8859-15"},
        {"LATIN10", "ISO-8859-16"},
        {"ISO_8859_5", "ISO-8859-5"},
        {"ISO_8859_6", "ISO-8859-6"},
        {"ISO_8859_7", "ISO-8859-7"},
        {"ISO_8859_8", "ISO-8859-8"},
        {"WIN866", "IBM866"},
        {"WIN874", "windows-874"},
        {"WIN1250", "windows-1250"},
        {"WIN1251", "windows-1251"},
        {"WIN1252", "windows-1252"},
        {"WIN1253", "windows-1253"},
        {"WIN1254", "windows-1254"},
        {"WIN1255", "windows-1255"},
        {"WIN1256", "windows-1256"},
        {"WIN1257", "windows-1257"},
        {"WIN1258", "windows-1258"},
        {"KOI8R", "KOI8-R"},
        {"KOI8U", "KOI8-U"},
        {"EUC_JP", "EUC-JP"},
        {"EUC_CN", "GB2312"},
        {"EUC_KR", "EUC-KR"},
        {"EUC_TW", "EUC-TW"},
        {"SJIS", "Shift_JIS"},
        {"BIG5", "Big5"},
        {"GBK", "GBK"},
        {"GB18030", "GB18030"},
        {"UHC", "windows-949"},
    };
    return names.value(clientEncoding);
}

TextConverter windows1250Converter()
{
    return TextConverter("windows-1250");
}

// UTF-8 where the bytes are valid UTF-8, otherwise Windows-1250.
QString decodeUtf8OrWindows1250(const TextConverter &windows1250, QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return windows1250.decode(bytes);
}

} // namespace

PgTextCodec::PgTextCodec(const QString &clientEncoding)
    : m_clientEncoding(clientEncoding)
    , m_sqlAscii(clientEncoding == QLatin1String("SQL_ASCII"))
    , m_utf8(clientEncoding == QLatin1String("UTF8"))
    , m_converter(m_sqlAscii ? QByteArray("UTF-8") : converterName(clientEncoding))
{
    if (!m_converter.isValid())
        throw pgerrors::sqlError("the client encoding " + clientEncoding
                                 + " cannot be read by this program");
    if (m_sqlAscii)
        m_fallbackConverter = windows1250Converter();
}

QString PgTextCodec::decode(QByteArrayView bytes) const
{
    if (m_sqlAscii)
        return decodeUtf8OrWindows1250(m_fallbackConverter, bytes);
    return m_converter.decode(bytes);
}

std::optional<QByteArray> PgTextCodec::encode(const QString &text) const
{
    std::optional<QByteArray> bytes = m_converter.encode(text);
    // Some encoders put a substitute in place of a character they cannot carry without
    // reporting it; reading the bytes back shows it.
    if (!bytes || decode(*bytes) != text)
        return std::nullopt;
    return bytes;
}

QString PgTextCodec::decodeMessage(QByteArrayView bytes)
{
    return decodeUtf8OrWindows1250(windows1250Converter(), bytes);
}

} // namespace vetrana
