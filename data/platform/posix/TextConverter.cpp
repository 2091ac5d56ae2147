#include "data/platform/TextConverter.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vetrana {

struct TextConverter::Conversion
{
    QStringDecoder decoder;
    QStringEncoder encoder;
};

TextConverter::TextConverter() = default;

TextConverter::TextConverter(const QByteArray &name)
{
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!name.isEmpty() && decoder.isValid() && encoder.isValid())
        m_conversion.reset(new Conversion{std::move(decoder), std::move(encoder)});
}

TextConverter::~TextConverter() = default;
TextConverter::TextConverter(TextConverter &&) noexcept = default;
TextConverter &TextConverter::operator=(TextConverter &&) noexcept = default;

QString TextConverter::decode(QByteArrayView bytes) const
{
    if (!m_conversion)
        return {};
    m_conversion->decoder.resetState();
    return m_conversion->decoder.decode(bytes);
}

std::optional<QByteArray> TextConverter::encode(const QString &text) const
{
    if (!m_conversion)
        return std::nullopt;
    QStringEncoder &encoder = m_conversion->encoder;
    encoder.resetState();
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

} // namespace vetrana
