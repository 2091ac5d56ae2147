#include "report/FontMetricsMeasurer.h"

#include "report/ReportFont.h"

#include <QCoreApplication>

#include <algorithm>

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
    // Texts in a row mostly share one font, so the font found last is looked at first.
    if (m_lastFound >= m_fonts.size() || !(m_fonts[m_lastFound].first == font)) {
        const auto found = std::find_if(m_fonts.begin(), m_fonts.end(),
                                        [&](const auto &known) { return known.first == font; });
        m_lastFound = std::size_t(found - m_fonts.begin());
        if (found == m_fonts.end())
            m_fonts.emplace_back(font, std::make_unique<MeasuredFont>(reportFont(font), &m_device));
    }
    auto &[face, metrics] = m_fonts[m_lastFound];
    // Holding the asker's family string makes its next look-up end at comparing where the
    // characters are; each report template brings its own strings.
    if (face.family.constData() != font.family.constData())
        face.family = font.family;
    return *metrics;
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
