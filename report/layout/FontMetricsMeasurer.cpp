#include "report/layout/FontMetricsMeasurer.h"

#include "report/layout/ReportFont.h"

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
    return toMm(face(font).metrics->width(text));
}

double FontMetricsMeasurer::lineHeightMm(const FontSpec &font) const
{
    return face(font).lineHeightMm;
}

const MeasuredFont &FontMetricsMeasurer::measured(const FontSpec &font) const
{
    return *face(font).metrics;
}

FontMetricsMeasurer::Face &FontMetricsMeasurer::face(const FontSpec &font) const
{
    // Texts in a row mostly share one font, so the font found last is looked at first.
    if (m_lastFound >= m_faces.size() || !(m_faces[m_lastFound].font == font)) {
        const auto found = std::find_if(m_faces.begin(), m_faces.end(),
                                        [&](const Face &known) { return known.font == font; });
        m_lastFound = std::size_t(found - m_faces.begin());
        if (found == m_faces.end()) {
            auto metrics = std::make_unique<MeasuredFont>(reportFont(font), &m_device);
            const double lineHeight = toMm(metrics->lineSpacing());
            m_faces.push_back({font, std::move(metrics), lineHeight});
        }
    }
    Face &found = m_faces[m_lastFound];
    // Holding the asker's family string makes its next look-up end at comparing where the
    // characters are; each report template brings its own strings.
    if (found.font.family.constData() != font.family.constData())
        found.font.family = font.family;
    return found;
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
