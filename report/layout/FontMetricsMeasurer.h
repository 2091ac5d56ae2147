#pragma once

#include "report/layout/MeasuredFont.h"
#include "report/layout/TextMeasurer.h"

#include <QImage>

#include <memory>
#include <vector>

namespace vetrana {

// Pages are laid out once, with their text measured at this resolution, and every output
// paints that layout: the preview at any zoom, the printer at its own resolution, the PDF.
inline constexpr int layoutDotsPerInch = 1200;

// Measures with the font's own metrics at a device resolution.
class FontMetricsMeasurer : public TextMeasurer
{
public:
    explicit FontMetricsMeasurer(int dotsPerInch);
    ~FontMetricsMeasurer() override;

    int dotsPerInch() const { return m_dotsPerInch; }

    double widthMm(const QString &text, const FontSpec &font) const override;
    double lineHeightMm(const FontSpec &font) const override;
    // The font's metrics at this resolution, measured once for every text that uses them.
    const MeasuredFont &measured(const FontSpec &font) const;
    // The fonts measured so far.
    std::size_t fontCount() const { return m_faces.size(); }
    double toMm(double devicePixels) const;

private:
    struct Face
    {
        FontSpec font;
        std::unique_ptr<MeasuredFont> metrics;
        double lineHeightMm;
    };

    Face &face(const FontSpec &font) const;

    int m_dotsPerInch;
    // A paint device of the resolution, so the metrics are those of that resolution.
    QImage m_device;
    // The device's dots per inch, kept because asking the device is a call through its class.
    int m_logicalDpi;
    mutable std::vector<Face> m_faces;
    mutable std::size_t m_lastFound = 0;
};

// The measurer at the layout resolution, shared by production and painting so that each
// character is measured once in a run; it lives until the application object is destroyed.
const FontMetricsMeasurer &layoutMeasurer();

} // namespace vetrana
