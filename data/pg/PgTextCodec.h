#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace vetrana {

// Turns texts between QString and a connection's client encoding, named as PostgreSQL
// names it ("UTF8", "LATIN2", "WIN1250"...). SQL_ASCII carries no encoding of its own:
// its texts are read as UTF-8 where they are valid UTF-8, otherwise as Windows-1250.
class PgTextCodec
{
public:
    // Throws vetrana::Error when the encoding has no decoder here.
    explicit PgTextCodec(const QString &clientEncoding = QStringLiteral("UTF8"));

    const QString &clientEncoding() const { return m_clientEncoding; }
    QString decode(QByteArrayView bytes) const;
    // No value when a character has no form in the client encoding.
    std::optional<QByteArray> encode(const QString &text) const;
    // Server and client-library messages: UTF-8 where valid, otherwise Windows-1250.
    static QString decodeMessage(QByteArrayView bytes);

private:
    QString m_clientEncoding;
    bool m_sqlAscii = false;
    mutable QStringDecoder m_decoder;
    mutable QStringDecoder m_fallbackDecoder;
    mutable QStringEncoder m_encoder;
};

} // namespace vetrana
