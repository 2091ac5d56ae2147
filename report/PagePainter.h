#pragma once

#include "report/Page.h"

#include <QPainter>
#include <QPoint>

namespace vetrana {

// Draws a produced page on any painter: millimetres become device pixels at the given
// resolution (tenths of a millimetre times dots per inch over 254, rounded), less the device's
// unprintable offset at the left and the top (none on screen).
class PagePainter
{
public:
    explicit PagePainter(double dotsPerInch, QPoint unprintableOffset = {});

    void paint(QPainter &painter, const Page &page) const;

private:
    int toDevice(double mm) const;
    int toDeviceX(double mm) const;
    int toDeviceY(double mm) const;
    void paintFill(QPainter &painter, const FillOp &op) const;
    void paintFrameLine(QPainter &painter, const FrameLineOp &op) const;
    void paintText(QPainter &painter, const TextOp &op) const;

    double m_dotsPerInch;
    QPoint m_offset;
};

} // namespace vetrana
