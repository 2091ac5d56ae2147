#include "report/FontMetricsMeasurer.h"

#include "report/ReportFont.h"

#include <QCoreApplication>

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

std::unique_ptr<FontMetricsMeasurer> &sharedLayoutMeasurer()
{
    static std::unique_ptr<FontMetricsMeasurer> measurer;
    return measurer;
}

} // namespace

FontMetricsMeasurer::FontMetricsMeasurer(int dotsPerInch)
    : m_dotsPerInch(dotsPerInch)
    , m_device(deviceAt(dotsPerInch))
    , m_logicalDpi(m_device.logicalDpiX())
{
}

FontMetricsMeasurer::~FontMetricsMeasurer() = default;

double FontMetricsMeasurer::widthMm(const QString &text, const FontSpec &font) const
{
    return toMm(measured(font).width(text));
}

double FontMetricsMeasurer::lineHeightMm(const FontSpec &font) const
{
    return toMm(measured(font).lineSpacing());
}

const MeasuredFont &FontMetricsMeasurer::measured(const FontSpec &font) const
{
    for (const auto &[face, metrics] : m_fonts) {
        if (face == font)
            return *metrics;
    }
    return *m_fonts.emplace_back(font, std::make_unique<MeasuredFont>(reportFont(font), &m_device))
                .second;
}

double FontMetricsMeasurer::toMm(double devicePixels) const
{
    return devicePixels * mmPerInch / m_logicalDpi;
}

const FontMetricsMeasurer &layoutMeasurer()
{
    std::unique_ptr<FontMetricsMeasurer> &measurer = sharedLayoutMeasurer();
    if (!measurer) {
        measurer = std::make_unique<FontMetricsMeasurer>(layoutDotsPerInch);
        // Fonts must go before the application object that owns the font database.
        qAddPostRoutine([] { sharedLayoutMeasurer().reset(); });
    }
    return *measurer;
}

} // namespace vetrana
