#include "report/layout/DeviceGeometry.h"

#include "report/layout/FontMetricsMeasurer.h"

#include <algorithm>
#include <cmath>

namespace vetrana {

DeviceGeometry::DeviceGeometry(double dotsPerInch, QPoint unprintableOffset)
    : m_dotsPerInch(dotsPerInch)
    , m_offset(unprintableOffset)
{
}

int DeviceGeometry::toDevice(double mm) const
{
    return static_cast<int>(std::lround(mm * 10 * m_dotsPerInch / 254));
}

int DeviceGeometry::toDeviceX(double mm) const
{
    return toDevice(mm) - m_offset.x();
}

int DeviceGeometry::toDeviceY(double mm) const
{
    return toDevice(mm) - m_offset.y();
}

double DeviceGeometry::layoutToDevice() const
{
    return m_dotsPerInch / layoutDotsPerInch;
}

QRect DeviceGeometry::fillRect(const FillOp &op) const
{
    const QPoint topLeft(toDeviceX(op.rectMm.left()), toDeviceY(op.rectMm.top()));
    const QPoint bottomRight(toDeviceX(op.rectMm.right()), toDeviceY(op.rectMm.bottom()));
    return QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
}

QRect DeviceGeometry::frameLineRect(const FrameLineOp &op) const
{
    const int thickness = std::max(1, toDevice(op.thicknessMm));
    const int edge = toDeviceY(op.edgeYMm);
    const int top = op.edge == FrameLineOp::Edge::Top ? edge : edge - thickness;
    const int left = toDeviceX(op.leftMm);
    return QRect(left, top, toDeviceX(op.rightMm) - left, thickness);
}

QPointF DeviceGeometry::textBaseline(const TextOp &op, double layoutWidth,
                                     double layoutAscent) const
{
    const double width = layoutWidth * layoutToDevice();
    double x = toDeviceX(op.anchorMm.x());
    if (op.align == TextOp::Align::Right)
        x -= width;
    else if (op.align == TextOp::Align::Center)
        x -= width / 2;
    return QPointF(x, toDeviceY(op.anchorMm.y()) + layoutAscent * layoutToDevice());
}

} // namespace vetrana
