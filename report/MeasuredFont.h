#pragma once

#include <QFontMetricsF>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <memory>

class QFont;
class QPaintDevice;

namespace vetrana {

// One font's metrics at one resolution, in device pixels. Plain text (Latin characters whose
// advance needs no context from the shaper) is measured by adding up the step from each
// character's pen position to the next one's (its advance and the pair's kerning), asked of the
// shaper once per pair of characters, and the last character's advance, asked once per
// character. That is exactly what the shaper would place: it places glyphs at whole 64ths of a
// pixel, which doubles add up without rounding. Any other text is shaped whole.
class MeasuredFont
{
public:
    using PenPositions = QVarLengthArray<double, 64>;

    MeasuredFont(const QFont &font, const QPaintDevice *device);

    const QFontMetricsF &metrics() const { return m_metrics; }
    double lineSpacing() const { return m_lineSpacing; }
    double ascent() const { return m_ascent; }
    double width(QStringView text) const;
    // The pen position before each character of a plain text and after its last; false, and
    // nothing filled in, when the text needs the shaper.
    bool penPositions(QStringView text, PenPositions &positions) const;

    static bool isPlain(QStringView text);

private:
    static constexpr char16_t firstPlain = 0x20;
    static constexpr char16_t plainEnd = 0x180;
    static constexpr int plainCount = plainEnd - firstPlain;

    static bool isPlain(char16_t c);
    double advance(char16_t c) const;
    double step(char16_t left, char16_t right) const;
    double measureAdvance(char16_t c) const;
    double measureStep(char16_t left, char16_t right) const;

    QFontMetricsF m_metrics;
    double m_lineSpacing;
    double m_ascent;
    mutable std::array<double, plainCount> m_advances;
    // The step of each ordered pair, NaN until asked for.
    mutable std::unique_ptr<float[]> m_steps;
};

} // namespace vetrana
