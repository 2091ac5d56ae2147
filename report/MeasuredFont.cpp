#include "report/MeasuredFont.h"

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
{
    m_advances.fill(unknown);
}

inline bool MeasuredFont::isPlain(char16_t c)
{
    // The soft hyphen is the one character of the range that the shaper treats by context.
    return c >= firstPlain && c < plainEnd && (c < 0x7f || c >= 0xa0) && c != 0xad;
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
    if (m_kerning) {
        const float known = m_kerning[(left - firstPlain) * plainCount + (right - firstPlain)];
        if (!std::isnan(known))
            return known;
    }
    return measureKerning(left, right);
}

double MeasuredFont::measureKerning(char16_t left, char16_t right) const
{
    if (!m_kerning) {
        m_kerning = std::make_unique<float[]>(plainCount * plainCount);
        std::fill_n(m_kerning.get(), plainCount * plainCount,
                    std::numeric_limits<float>::quiet_NaN());
    }
    const QChar pair[] = {QChar(left), QChar(right)};
    // Kerning is a few 64ths of a pixel, which a float holds exactly.
    return m_kerning[(left - firstPlain) * plainCount + (right - firstPlain)] = static_cast<float>(
               m_metrics.horizontalAdvance(QString(pair, 2)) - advance(left) - advance(right));
}

double MeasuredFont::width(QStringView text) const
{
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!isPlain(c))
            return m_metrics.horizontalAdvance(text.toString());
        width += advance(c);
        if (i > 0)
            width += kerning(text[i - 1].unicode(), c);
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
