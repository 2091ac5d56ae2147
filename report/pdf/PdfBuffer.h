#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

namespace vetrana::pdf {

// Bytes of a PDF being written, with the numbers PDF syntax wants: locale-free, fixed-point
// with trailing zeros dropped. Cleared buffers keep their room, so a page's content costs no
// allocation once the first page has grown it.
class PdfBuffer
{
public:
    void clear() { m_bytes.clear(); }
    std::size_t size() const { return m_bytes.size(); }
    const char *data() const { return m_bytes.data(); }
    std::string_view view() const { return m_bytes; }

    template<std::size_t N> PdfBuffer &operator<<(const char (&text)[N])
    {
        m_bytes.append(text, N - 1);
        return *this;
    }
    PdfBuffer &operator<<(std::string_view text)
    {
        m_bytes.append(text);
        return *this;
    }
    PdfBuffer &operator<<(char c)
    {
        m_bytes.push_back(c);
        return *this;
    }
    PdfBuffer &operator<<(const QByteArray &bytes)
    {
        m_bytes.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return *this;
    }
    PdfBuffer &appendInt(std::int64_t value);
    // The value rounded to the decimals given (at most 6).
    PdfBuffer &appendFixed(double value, int decimals);
    // Four hexadecimal digits, as glyph ids and UTF-16 code units are written.
    PdfBuffer &appendHex16(std::uint16_t value);

private:
    std::string m_bytes;
};

} // namespace vetrana::pdf
