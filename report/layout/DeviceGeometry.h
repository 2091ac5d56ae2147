#pragma once

#include "report/pages/Page.h"

#include <QPoint>
#include <QPointF>
#include <QRect>

namespace vetrana {

// Where a page's drawing lands on a device: millimetres become device pixels at the given
// resolution (tenths of a millimetre times dots per inch over 254, rounded), less the device's
// unprintable offset at the left and the top (none on screen or in a PDF). Every output of a
// page places it through this one rounding, so fills, lines and text sit on the same pixels.
class DeviceGeometry
{
public:
    explicit DeviceGeometry(double dotsPerInch, QPoint unprintableOffset = {});

    double dotsPerInch() const { return m_dotsPerInch; }
    int toDevice(double mm) const;
    int toDeviceX(double mm) const;
    int toDeviceY(double mm) const;
    // The device's size of a layout pixel (the layout measures at its own resolution).
    double layoutToDevice() const;

    QRect fillRect(const FillOp &op) const;
    // A frame line is never thinner than one device pixel.
    QRect frameLineRect(const FrameLineOp &op) const;
    // The baseline's start of a text of the layout's width and ascent (layout pixels): the
    // anchor is the top of the text cell, the baseline lies the ascent below it.
    QPointF textBaseline(const TextOp &op, double layoutWidth, double layoutAscent) const;

private:
    double m_dotsPerInch;
    QPoint m_offset;
};

} // namespace vetrana
