#pragma once

#include "report/layout/DeviceGeometry.h"
#include "report/pages/Page.h"

#include <QPainter>
#include <QPoint>
#include <QRawFont>

#include <utility>
#include <vector>

namespace vetrana {

// Draws a produced page on any painter, placed by DeviceGeometry at the device's resolution
// and unprintable offset. Text is drawn as the layout
// measured it: each glyph where the layout resolution put it, scaled to the device, so a
// text is as wide on screen as on paper.
class PagePainter
{
public:
    explicit PagePainter(double dotsPerInch, QPoint unprintableOffset = {});

    void paint(QPainter &painter, const Page &page) const;

private:
    void paintFill(QPainter &painter, const FillOp &op) const;
    void paintFrameLine(QPainter &painter, const FrameLineOp &op) const;
    void paintText(QPainter &painter, const TextOp &op) const;
    bool paintGlyphs(QPainter &painter, const TextOp &op, const QPointF &anchor) const;
    void paintShaped(QPainter &painter, const TextOp &op, const QPointF &anchor) const;
    const QRawFont &rawFont(const FontSpec &font) const;

    DeviceGeometry m_geometry;
    // The fonts at this resolution, kept for every page this painter draws.
    mutable std::vector<std::pair<FontSpec, QRawFont>> m_rawFonts;
};

} // namespace vetrana
