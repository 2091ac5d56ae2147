#include "report/FontMetricsMeasurer.h"

#include "report/ReportFont.h"

#include <QtMath>

namespace vetrana {

namespace {

constexpr double mmPerInch = 25.4;

QImage deviceAt(int dotsPerInch)
{
    QImage device(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dotsPerInch * 1000 / mmPerInch);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

} // namespace

FontMetricsMeasurer::FontMetricsMeasurer(int dotsPerInch)
    : m_dotsPerInch(dotsPerInch)
    , m_device(deviceAt(dotsPerInch))
{
}

double FontMetricsMeasurer::widthMm(const QString &text, const FontSpec &font) const
{
    return toMm(metrics(font).horizontalAdvance(text));
}

double FontMetricsMeasurer::lineHeightMm(const FontSpec &font) const
{
    return toMm(metrics(font).lineSpacing());
}

const QFontMetricsF &FontMetricsMeasurer::metrics(const FontSpec &font) const
{
    for (const auto &[measured, fontMetrics] : m_metrics) {
        if (measured == font)
            return fontMetrics;
    }
    return m_metrics.emplace_back(font, QFontMetricsF(reportFont(font), &m_device)).second;
}

double FontMetricsMeasurer::toMm(double devicePixels) const
{
    return devicePixels * mmPerInch / m_device.logicalDpiX();
}

} // namespace vetrana
