#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace vetrana::pdf {

// Rounds half away from zero, as llround does, without the library call: page content
// rounds a few numbers per glyph.
inline std::int64_t roundedToInt(double value)
{
    return static_cast<std::int64_t>(value < 0 ? value - 0.5 : value + 0.5);
}

// Bytes of a PDF being written, with the numbers PDF syntax wants: locale-free, fixed-point
// with trailing zeros dropped. A page's content is many small pieces, so appending is inline
// and checks the room once per piece; cleared buffers keep their room, so a page costs no
// allocation once the first page has grown it.
class PdfBuffer
{
public:
    void clear() { m_size = 0; }
    std::size_t size() const { return m_size; }
    const char *data() const { return m_bytes.get(); }
    std::string_view view() const { return {m_bytes.get(), m_size}; }

    template<std::size_t N> PdfBuffer &operator<<(const char (&text)[N])
    {
        return append(text, N - 1);
    }
    PdfBuffer &operator<<(std::string_view text) { return append(text.data(), text.size()); }
    PdfBuffer &operator<<(const QByteArray &bytes)
    {
        return append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    PdfBuffer &operator<<(char c)
    {
        reserve(1);
        m_bytes[m_size++] = c;
        return *this;
    }
    PdfBuffer &appendInt(std::int64_t value)
    {
        reserve(maxIntDigits);
        m_size += writeInt(m_bytes.get() + m_size, value);
        return *this;
    }
    // An indirect reference to an object.
    PdfBuffer &appendReference(int object) { return appendInt(object) << " 0 R"; }
    // The value rounded to the decimals given: 0, 1, 2, 3, 4 or 6 (each a function of its
    // own, so that its divisions are by constants).
    template<int Decimals> PdfBuffer &appendFixed(double value);
    // Four hexadecimal digits, as glyph ids and UTF-16 code units are written.
    PdfBuffer &appendHex16(std::uint16_t value)
    {
        static constexpr char hex[] = "0123456789ABCDEF";
        reserve(4);
        char *out = m_bytes.get() + m_size;
        out[0] = hex[value >> 12];
        out[1] = hex[(value >> 8) & 0xf];
        out[2] = hex[(value >> 4) & 0xf];
        out[3] = hex[value & 0xf];
        m_size += 4;
        return *this;
    }

private:
    static constexpr std::size_t maxIntDigits = 20;

    PdfBuffer &append(const char *bytes, std::size_t count)
    {
        // An empty piece may come with no address, and the buffer may have none yet: memcpy
        // wants real ones even for no bytes.
        if (count == 0)
            return *this;
        reserve(count);
        std::memcpy(m_bytes.get() + m_size, bytes, count);
        m_size += count;
        return *this;
    }
    void reserve(std::size_t count)
    {
        if (m_size + count > m_capacity)
            grow(m_size + count);
    }
    void grow(std::size_t needed);
    static std::size_t writeInt(char *out, std::int64_t value);

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace vetrana::pdf
