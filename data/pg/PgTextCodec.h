#pragma once

#include "data/platform/TextConverter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vetrana {

// Turns texts between QString and a connection's client encoding, named as PostgreSQL
// names it ("UTF8", "LATIN2", "WIN1250"...). SQL_ASCII carries no encoding of its own:
// its texts are read as UTF-8 where they are valid UTF-8, otherwise as Windows-1250.
class PgTextCodec
{
public:
    // Throws vetrana::Error when this system has no converter for the encoding.
    explicit PgTextCodec(const QString &clientEncoding = QStringLiteral("UTF8"));

    const QString &clientEncoding() const { return m_clientEncoding; }
    // Texts in UTF-8: decode() reads them as UTF-8 alone.
    bool isUtf8() const { return m_utf8; }
    QString decode(QByteArrayView bytes) const;
    // No value when a character has no form in the client encoding.
    std::optional<QByteArray> encode(const QString &text) const;
    // Server and client-library messages: UTF-8 where valid, otherwise Windows-1250.
    static QString decodeMessage(QByteArrayView bytes);

private:
    QString m_clientEncoding;
    bool m_sqlAscii = false;
    bool m_utf8 = false;
    // The client encoding's; UTF-8 for SQL_ASCII, whose other texts are Windows-1250.
    TextConverter m_converter;
    TextConverter m_fallbackConverter;
};

} // namespace vetrana
