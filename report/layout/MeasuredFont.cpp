#include "report/layout/MeasuredFont.h"

#include <QPaintDevice>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vetrana {

namespace {

constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
// For a font without design units (a bitmap font), any size large enough to be measured well.
constexpr int fallbackDesignPixels = 2048;

int designPixels(const QFont &font)
{
    const qreal unitsPerEm = QRawFont::fromFont(font).unitsPerEm();
    return unitsPerEm >= 1 ? qRound(unitsPerEm) : fallbackDesignPixels;
}

QFont atPixelSize(const QFont &font, int pixels)
{
    QFont sized(font);
    sized.setPixelSize(pixels);
    return sized;
}

double pixelSizeAt(const QFont &font, const QPaintDevice *device)
{
    return font.pixelSize() > 0 ? font.pixelSize()
                                : font.pointSizeF() * device->logicalDpiY() / 72.0;
}

} // namespace

MeasuredFont::MeasuredFont(const QFont &font, const QPaintDevice *device)
    : MeasuredFont(font, device, designPixels(font))
{
}

MeasuredFont::MeasuredFont(const QFont &font, const QPaintDevice *device, int designPixels)
    : m_metrics(font, device)
    , m_design(atPixelSize(font, designPixels), device)
    , m_devicePerDesign(pixelSizeAt(font, device) / designPixels)
    , m_lineSpacing(m_metrics.lineSpacing())
    , m_ascent(m_metrics.ascent())
    , m_steps(std::make_unique<float[]>(plainCount * plainCount))
{
    m_advances.fill(unknown);
    std::fill_n(m_steps.get(), plainCount * plainCount, std::numeric_limits<float>::quiet_NaN());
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
    return m_advances[c - firstPlain] = m_design.horizontalAdvance(QChar(c));
}

double MeasuredFont::shapedWidth(QStringView text) const
{
    return m_design.horizontalAdvance(text.toString()) * m_devicePerDesign;
}

inline double MeasuredFont::step(char16_t left, char16_t right) const
{
    const float known = m_steps[(left - firstPlain) * plainCount + (right - firstPlain)];
    return std::isnan(known) ? measureStep(left, right) : known;
}

double MeasuredFont::measureStep(char16_t left, char16_t right) const
{
    const QChar pair[] = {QChar(left), QChar(right)};
    // A step is a whole number of design units, which a float holds exactly.
    return m_steps[(left - firstPlain) * plainCount + (right - firstPlain)]
        = static_cast<float>(m_design.horizontalAdvance(QString(pair, 2)) - advance(right));
}

double MeasuredFont::width(QStringView text) const
{
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    if (size == 0)
        return 0;
    if (!isPlain(chars[0]))
        return shapedWidth(text);
    // The loop keeps the table and the left character's row of it at hand: this is the inner
    // loop of laying out a report.
    const float *steps = m_steps.get();
    double width = 0;
    std::size_t leftRow = std::size_t(chars[0] - firstPlain) * plainCount;
    for (qsizetype i = 1; i < size; ++i) {
        const char16_t right = chars[i];
        if (!isPlain(right))
            return shapedWidth(text);
        const std::size_t rightIndex = right - firstPlain;
        const float known = steps[leftRow + rightIndex];
        width += std::isnan(known) ? measureStep(chars[i - 1], right) : known;
        leftRow = rightIndex * plainCount;
    }
    return (width + advance(chars[size - 1])) * m_devicePerDesign;
}

bool MeasuredFont::penPositions(QStringView text, PenPositions &positions) const
{
    if (!isPlain(text))
        return false;
    positions.resize(text.size() + 1);
    double pen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        positions[i] = pen * m_devicePerDesign;
        pen += i + 1 < text.size() ? step(text[i].unicode(), text[i + 1].unicode())
                                   : advance(text[i].unicode());
    }
    positions[text.size()] = pen * m_devicePerDesign;
    return true;
}

} // namespace vetrana
