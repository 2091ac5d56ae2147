#include "report/PagePainter.h"

#include "report/FontMetricsMeasurer.h"
#include "report/ReportFont.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace vetrana {

namespace {

template<class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};
template<class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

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
    : m_dotsPerInch(dotsPerInch)
    , m_offset(unprintableOffset)
{
}

int PagePainter::toDevice(double mm) const
{
    return static_cast<int>(std::lround(mm * 10 * m_dotsPerInch / 254));
}

int PagePainter::toDeviceX(double mm) const
{
    return toDevice(mm) - m_offset.x();
}

int PagePainter::toDeviceY(double mm) const
{
    return toDevice(mm) - m_offset.y();
}

void PagePainter::paint(QPainter &painter, const Page &page) const
{
    painter.save();
    // Nothing is drawn off the sheet, whatever a page holds.
    painter.setClipRect(
        QRect(QPoint(toDeviceX(0), toDeviceY(0)),
              QPoint(toDeviceX(page.sheetMm.width()) - 1, toDeviceY(page.sheetMm.height()) - 1)),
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
    const QPoint topLeft(toDeviceX(op.rectMm.left()), toDeviceY(op.rectMm.top()));
    const QPoint bottomRight(toDeviceX(op.rectMm.right()), toDeviceY(op.rectMm.bottom()));
    painter.fillRect(
        QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())),
        op.color);
}

void PagePainter::paintFrameLine(QPainter &painter, const FrameLineOp &op) const
{
    const int thickness = std::max(1, toDevice(op.thicknessMm));
    const int edge = toDeviceY(op.edgeYMm);
    const int top = op.edge == FrameLineOp::Edge::Top ? edge : edge - thickness;
    const int left = toDeviceX(op.leftMm);
    painter.fillRect(QRect(left, top, toDeviceX(op.rightMm) - left, thickness), op.color);
}

double PagePainter::layoutToDevice() const
{
    return m_dotsPerInch / layoutDotsPerInch;
}

const QRawFont &PagePainter::rawFont(const FontSpec &font) const
{
    for (const auto &[face, raw] : m_rawFonts) {
        if (face == font)
            return raw;
    }
    QRawFont raw = QRawFont::fromFont(reportFont(font));
    raw.setPixelSize(font.pointSize * m_dotsPerInch / 72);
    return m_rawFonts.emplace_back(font, raw).second;
}

// The anchor is the top of the text cell; the baseline lies the layout's ascent below it.
void PagePainter::paintText(QPainter &painter, const TextOp &op) const
{
    const MeasuredFont &laidOut = layoutMeasurer().measured(op.font);
    const double width = laidOut.width(op.text) * layoutToDevice();
    double x = toDeviceX(op.anchorMm.x());
    if (op.align == TextOp::Align::Right)
        x -= width;
    else if (op.align == TextOp::Align::Center)
        x -= width / 2;
    const QPointF baseline(x, toDeviceY(op.anchorMm.y()) + laidOut.ascent() * layoutToDevice());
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
    const double scale = layoutToDevice();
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
    painter.setFont(fontAt(op.font, m_dotsPerInch, painter.device()));
    painter.drawText(baseline, op.text);
}

} // namespace vetrana
