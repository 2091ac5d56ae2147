#include "report/pdf/PdfBuffer.h"

#include <algorithm>
#include <charconv>

namespace vetrana::pdf {

namespace {

constexpr std::int64_t powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

} // namespace

void PdfBuffer::grow(std::size_t needed)
{
    const std::size_t capacity = std::max<std::size_t>({needed, m_capacity * 2, 4096});
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size > 0)
        std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

std::size_t PdfBuffer::writeInt(char *out, std::int64_t value)
{
    return static_cast<std::size_t>(std::to_chars(out, out + maxIntDigits, value).ptr - out);
}

template<int Decimals> PdfBuffer &PdfBuffer::appendFixed(double value)
{
    constexpr std::int64_t scale = powersOfTen[Decimals];
    int decimals = Decimals;
    std::int64_t scaled = roundedToInt(value * static_cast<double>(scale));
    reserve(maxIntDigits + 9);
    char *out = m_bytes.get() + m_size;
    if (scaled < 0) {
        *out++ = '-';
        scaled = -scaled;
    }
    out += writeInt(out, scaled / scale);
    std::int64_t fraction = scaled % scale;
    if (fraction != 0) {
        while (fraction % 10 == 0) {
            fraction /= 10;
            --decimals;
        }
        *out++ = '.';
        for (int i = decimals - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out += decimals;
    }
    m_size = static_cast<std::size_t>(out - m_bytes.get());
    return *this;
}

template PdfBuffer &PdfBuffer::appendFixed<0>(double);
template PdfBuffer &PdfBuffer::appendFixed<1>(double);
template PdfBuffer &PdfBuffer::appendFixed<2>(double);
template PdfBuffer &PdfBuffer::appendFixed<3>(double);
template PdfBuffer &PdfBuffer::appendFixed<4>(double);
template PdfBuffer &PdfBuffer::appendFixed<6>(double);

} // namespace vetrana::pdf
