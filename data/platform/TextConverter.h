#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace vetrana {

// Turns texts between QString and one encoding named as the IANA names it ("windows-1250",
// "ISO-8859-2", "Shift_JIS"...). Qt converts most of these through ICU, which the Windows
// build's Qt has not; there Windows' own code pages convert them.
class TextConverter
{
public:
    // One that converts nothing (isValid() is false).
    TextConverter();
    // Not valid when this system has no converter for that encoding.
    explicit TextConverter(const QByteArray &name);
    ~TextConverter();
    TextConverter(TextConverter &&) noexcept;
    TextConverter &operator=(TextConverter &&) noexcept;

    bool isValid() const { return m_conversion != nullptr; }
    // Bytes that are not valid in the encoding come out as U+FFFD.
    QString decode(QByteArrayView bytes) const;
    // No value when the converter finds a character that has no form in the encoding. Some
    // of ICU's put a substitute in its place unreported; reading the bytes back shows it.
    std::optional<QByteArray> encode(const QString &text) const;

private:
    // What converts: Qt's converters on POSIX, a code page on Windows.
    struct Conversion;
    std::unique_ptr<Conversion> m_conversion;
};

} // namespace vetrana
