#pragma once

#include "report/TextMeasurer.h"

#include <QFontMetricsF>
#include <QImage>

#include <utility>
#include <vector>

namespace vetrana {

// Measures with the font's own metrics at a device resolution (the screen's or the printer's).
class FontMetricsMeasurer : public TextMeasurer
{
public:
    explicit FontMetricsMeasurer(int dotsPerInch);

    int dotsPerInch() const { return m_dotsPerInch; }

    double widthMm(const QString &text, const FontSpec &font) const override;
    double lineHeightMm(const FontSpec &font) const override;

private:
    const QFontMetricsF &metrics(const FontSpec &font) const;
    double toMm(double devicePixels) const;

    int m_dotsPerInch;
    // A paint device of the resolution, so the metrics are those of that resolution.
    QImage m_device;
    mutable std::vector<std::pair<FontSpec, QFontMetricsF>> m_metrics;
};

} // namespace vetrana
