#pragma once

#include <QFontMetricsF>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <memory>

class QFont;
class QPaintDevice;

namespace vetrana {

// One font's metrics at one resolution, in device pixels. Widths are the shaper's at the font's
// design size, one pixel a design unit, where every platform's shaper gives the design's own
// whole units, scaled to the device: a layout is the same on every platform and at every
// resolution. Plain text (Latin characters whose advance needs no context from the shaper) is
// measured by adding up the step from each character's pen position to the next one's (its
// advance and the pair's kerning), asked of the shaper once per pair of characters, and the
// last character's advance, asked once per character. That is exactly what the shaper would
// place: whole design units add up without rounding, and the sum is scaled once. Any other
// text is shaped whole.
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
    MeasuredFont(const QFont &font, const QPaintDevice *device, int designPixels);

    static constexpr char16_t firstPlain = 0x20;
    static constexpr char16_t plainEnd = 0x180;
    static constexpr int plainCount = plainEnd - firstPlain;

    static bool isPlain(char16_t c);
    double advance(char16_t c) const;
    double step(char16_t left, char16_t right) const;
    double measureAdvance(char16_t c) const;
    double measureStep(char16_t left, char16_t right) const;
    double shapedWidth(QStringView text) const;

    QFontMetricsF m_metrics;
    // The font at its design size, and the device pixels of one design unit.
    QFontMetricsF m_design;
    double m_devicePerDesign;
    double m_lineSpacing;
    double m_ascent;
    // Advances and steps in design units.
    mutable std::array<double, plainCount> m_advances;
    // The step of each ordered pair, NaN until asked for.
    mutable std::unique_ptr<float[]> m_steps;
};

} // namespace vetrana
