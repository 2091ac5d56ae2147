#include "report/output/PagePainter.h"

#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportFont.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace vetrana {

namespace {

// A font of the report's size at the painter's resolution, whatever the device's own is
// (a zoomed preview draws at more or fewer dots per inch than its screen).
QFont fontAt(const FontSpec &face, double dotsPerInch, const QPaintDevice *device)
{
    QFont font = reportFont(face);
    const int deviceDpi = device ? device->logicalDpiY() : 0;
    if (deviceDpi > 0)
        font.setPointSizeF(face.pointSize * dotsPerInch / deviceDpi);
    return font;
}

} // namespace

PagePainter::PagePainter(double dotsPerInch, QPoint unprintableOffset)
    : m_geometry(dotsPerInch, unprintableOffset)
{
}

void PagePainter::paint(QPainter &painter, const Page &page) const
{
    painter.save();
    // Nothing is drawn off the sheet, whatever a page holds.
    painter.setClipRect(QRect(QPoint(m_geometry.toDeviceX(0), m_geometry.toDeviceY(0)),
                              QPoint(m_geometry.toDeviceX(page.sheetMm.width()) - 1,
                                     m_geometry.toDeviceY(page.sheetMm.height()) - 1)),
                        Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (const PageOp &op : page.ops) {
        std::visit(Overloaded{[&](const FillOp &fill) { paintFill(painter, fill); },
                              [&](const FrameLineOp &line) { paintFrameLine(painter, line); },
                              [&](const TextOp &text) {
                                  paintText(painter, text);
                              }},
                   op);
    }
    painter.restore();
}

void PagePainter::paintFill(QPainter &painter, const FillOp &op) const
{
    painter.fillRect(m_geometry.fillRect(op), op.color);
}

void PagePainter::paintFrameLine(QPainter &painter, const FrameLineOp &op) const
{
    painter.fillRect(m_geometry.frameLineRect(op), op.color);
}

const QRawFont &PagePainter::rawFont(const FontSpec &font) const
{
    for (const auto &[face, raw] : m_rawFonts) {
        if (face == font)
            return raw;
    }
    QRawFont raw = QRawFont::fromFont(reportFont(font));
    raw.setPixelSize(font.pointSize * m_geometry.dotsPerInch() / 72);
    return m_rawFonts.emplace_back(font, raw).second;
}

void PagePainter::paintText(QPainter &painter, const TextOp &op) const
{
    const MeasuredFont &laidOut = layoutMeasurer().measured(op.font);
    const QPointF baseline = m_geometry.textBaseline(op, laidOut.width(op.text), laidOut.ascent());
    painter.setPen(op.color);
    if (!paintGlyphs(painter, op, baseline))
        paintShaped(painter, op, baseline);
    painter.setPen(Qt::NoPen);
}

// Plain text whose glyphs are all in the font: each glyph at the layout's pen position.
bool PagePainter::paintGlyphs(QPainter &painter, const TextOp &op, const QPointF &baseline) const
{
    MeasuredFont::PenPositions pens;
    if (!layoutMeasurer().measured(op.font).penPositions(op.text, pens))
        return false;
    const QRawFont &raw = rawFont(op.font);
    QList<quint32> glyphs(op.text.size());
    int count = static_cast<int>(glyphs.size());
    if (!raw.glyphIndexesForChars(op.text.constData(), count, glyphs.data(), &count)
        || count != op.text.size() || glyphs.contains(0u))
        return false;
    QList<QPointF> positions(count);
    const double scale = m_geometry.layoutToDevice();
    for (int i = 0; i < count; ++i)
        positions[i] = QPointF(pens[i] * scale, 0);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(baseline, run);
    return true;
}

// Text the font alone cannot draw (marks, other scripts): shaped at the device, from the
// layout's anchor.
void PagePainter::paintShaped(QPainter &painter, const TextOp &op, const QPointF &baseline) const
{
    painter.setFont(fontAt(op.font, m_geometry.dotsPerInch(), painter.device()));
    painter.drawText(baseline, op.text);
}

} // namespace vetrana
