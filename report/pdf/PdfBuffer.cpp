#include "report/pdf/PdfBuffer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vetrana::pdf {

namespace {

constexpr std::int64_t powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

} // namespace

PdfBuffer &PdfBuffer::appendInt(std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_bytes.append(digits, end);
    return *this;
}

PdfBuffer &PdfBuffer::appendFixed(double value, int decimals)
{
    const std::int64_t scale = powersOfTen[decimals];
    std::int64_t scaled = std::llround(value * static_cast<double>(scale));
    if (scaled < 0) {
        m_bytes.push_back('-');
        scaled = -scaled;
    }
    appendInt(scaled / scale);
    std::int64_t fraction = scaled % scale;
    if (fraction == 0)
        return *this;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    char digits[8];
    for (int i = decimals - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    m_bytes.push_back('.');
    m_bytes.append(digits, static_cast<std::size_t>(decimals));
    return *this;
}

PdfBuffer &PdfBuffer::appendHex16(std::uint16_t value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const char digits[]
        = {hex[value >> 12], hex[(value >> 8) & 0xf], hex[(value >> 4) & 0xf], hex[value & 0xf]};
    m_bytes.append(digits, 4);
    return *this;
}

} // namespace vetrana::pdf
