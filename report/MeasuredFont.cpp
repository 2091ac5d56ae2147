#include "report/MeasuredFont.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vetrana {

namespace {

constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

} // namespace

MeasuredFont::MeasuredFont(const QFont &font, const QPaintDevice *device)
    : m_metrics(font, device)
    , m_lineSpacing(m_metrics.lineSpacing())
    , m_ascent(m_metrics.ascent())
    , m_kerning(std::make_unique<float[]>(plainCount * plainCount))
{
    m_advances.fill(unknown);
    std::fill_n(m_kerning.get(), plainCount * plainCount, std::numeric_limits<float>::quiet_NaN());
}

inline bool MeasuredFont::isPlain(char16_t c)
{
    // The soft hyphen is the one character of the range that the shaper treats by context.
    static constexpr auto plain = [] {
        std::array<bool, plainCount> table{};
        for (char16_t c = firstPlain; c < plainEnd; ++c)
            table[c - firstPlain] = (c < 0x7f || c >= 0xa0) && c != 0xad;
        return table;
    }();
    // Characters below the range wrap round to indexes past its end.
    const auto index = static_cast<std::size_t>(c) - firstPlain;
    return index < plainCount && plain[index];
}

bool MeasuredFont::isPlain(QStringView text)
{
    for (const QChar c : text) {
        if (!isPlain(c.unicode()))
            return false;
    }
    return true;
}

// Known advances and pairs are looked up inline; asking the shaper is the rare way out.
inline double MeasuredFont::advance(char16_t c) const
{
    const double known = m_advances[c - firstPlain];
    return std::isnan(known) ? measureAdvance(c) : known;
}

double MeasuredFont::measureAdvance(char16_t c) const
{
    return m_advances[c - firstPlain] = m_metrics.horizontalAdvance(QChar(c));
}

inline double MeasuredFont::kerning(char16_t left, char16_t right) const
{
    const float known = m_kerning[(left - firstPlain) * plainCount + (right - firstPlain)];
    return std::isnan(known) ? measureKerning(left, right) : known;
}

double MeasuredFont::measureKerning(char16_t left, char16_t right) const
{
    const QChar pair[] = {QChar(left), QChar(right)};
    // Kerning is a few 64ths of a pixel, which a float holds exactly.
    return m_kerning[(left - firstPlain) * plainCount + (right - firstPlain)] = static_cast<float>(
               m_metrics.horizontalAdvance(QString(pair, 2)) - advance(left) - advance(right));
}

double MeasuredFont::width(QStringView text) const
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    if (size == 0)
        return 0;
    if (!isPlain(chars[0]))
        return m_metrics.horizontalAdvance(text.toString());
    double width = advance(chars[0]);
    for (qsizetype i = 1; i < size; ++i) {
        if (!isPlain(chars[i]))
            return m_metrics.horizontalAdvance(text.toString());
        width += advance(chars[i]);
        width += kerning(chars[i - 1], chars[i]);
    }
    return width;
}

bool MeasuredFont::penPositions(QStringView text, PenPositions &positions) const
{
    if (!isPlain(text))
        return false;
    positions.resize(text.size() + 1);
    double pen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        positions[i] = pen;
        pen += advance(text[i].unicode());
        if (i + 1 < text.size())
            pen += kerning(text[i].unicode(), text[i + 1].unicode());
    }
    positions[text.size()] = pen;
    return true;
}

} // namespace vetrana
