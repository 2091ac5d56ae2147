#include "report/preview/PageView.h"

#include "report/output/PagePainter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vetrana {

namespace {

// Room between the sheet and the edges of the view, in logical pixels.
constexpr int deskMargin = 12;
constexpr double mmPerInch = 25.4;
constexpr double minZoom = 0.05;
constexpr double maxZoom = 8;
constexpr double zoomSteps[]
    = {0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4};
constexpr int wheelNotch = 120;

} // namespace

PageView::PageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
}

void PageView::setBlankSheet(QSizeF sheetMm)
{
    m_page.reset();
    m_blankSheetMm = sheetMm;
    fitZoom();
}

void PageView::setPage(Page page, ScrollTo where)
{
    const bool sizeChanged = sheetMm() != page.sheetMm;
    m_page = std::move(page);
    if (sizeChanged)
        fitZoom();
    if (where == ScrollTo::Top)
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    else if (where == ScrollTo::Bottom)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void PageView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    fitZoom();
}

void PageView::setZoom(double zoom)
{
    m_mode = ZoomMode::Fixed;
    useZoom(std::clamp(zoom, minZoom, maxZoom));
}

void PageView::zoomStep(int direction)
{
    // A zoom that fits the window lies between steps; it counts as on the step it rounds to.
    const double now = std::round(m_zoom * 100) / 100;
    double target = direction > 0 ? zoomSteps[std::size(zoomSteps) - 1] : zoomSteps[0];
    for (const double step : zoomSteps) {
        if (direction > 0 && step > now) {
            target = step;
            break;
        }
        if (direction < 0 && step < now)
            target = step;
    }
    setZoom(target);
}

void PageView::useZoom(double zoom)
{
    const bool changed = zoom != m_zoom;
    m_zoom = zoom;
    updateScrollBars();
    viewport()->update();
    if (changed)
        Q_EMIT zoomChanged(m_zoom);
}

QSizeF PageView::sheetMm() const
{
    return m_page ? m_page->sheetMm : m_blankSheetMm;
}

double PageView::pixelsPerMmAtFullSize() const
{
    return logicalDpiX() / mmPerInch;
}

QSize PageView::sheetPixels() const
{
    const double perMm = pixelsPerMmAtFullSize() * m_zoom;
    return QSize(int(std::lround(sheetMm().width() * perMm)),
                 int(std::lround(sheetMm().height() * perMm)));
}

void PageView::fitZoom()
{
    const QSizeF sheet = sheetMm() * pixelsPerMmAtFullSize();
    const double byWidth = (viewport()->width() - 2 * deskMargin) / sheet.width();
    const double byHeight = (viewport()->height() - 2 * deskMargin) / sheet.height();
    if (m_mode == ZoomMode::FitWidth)
        useZoom(std::clamp(byWidth, minZoom, maxZoom));
    else if (m_mode == ZoomMode::FitPage)
        useZoom(std::clamp(std::min(byWidth, byHeight), minZoom, maxZoom));
    else
        useZoom(m_zoom);
}

void PageView::updateScrollBars()
{
    const QSize content = sheetPixels() + QSize(2 * deskMargin, 2 * deskMargin);
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(std::max(1, room.width() / 20));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(std::max(1, room.height() / 20));
}

QRect PageView::sheetRect() const
{
    const QSize size = sheetPixels();
    const int spareWidth = viewport()->width() - size.width() - 2 * deskMargin;
    const int spareHeight = viewport()->height() - size.height() - 2 * deskMargin;
    const int left = deskMargin + std::max(0, spareWidth / 2) - horizontalScrollBar()->value();
    const int top = deskMargin + std::max(0, spareHeight / 2) - verticalScrollBar()->value();
    return QRect(QPoint(left, top), size);
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const QRect sheet = sheetRect();
    painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(sheet, Qt::white);
    if (!m_page)
        return;
    // Draw in device pixels, so every position is rounded where it lands on the screen.
    const double ratio = viewport()->devicePixelRatioF();
    painter.setClipRect(sheet);
    painter.translate(sheet.topLeft());
    painter.scale(1 / ratio, 1 / ratio);
    const double dotsPerInch = pixelsPerMmAtFullSize() * m_zoom * ratio * mmPerInch;
    PagePainter(dotsPerInch).paint(painter, *m_page);
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitZoom();
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier) {
        if (bar->value() <= bar->minimum())
            Q_EMIT turnRequested(-1);
        else
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        if (bar->value() >= bar->maximum())
            Q_EMIT turnRequested(+1);
        else
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    m_wheelAngle += event->angleDelta().y();
    while (std::abs(m_wheelAngle) >= wheelNotch) {
        zoomStep(m_wheelAngle > 0 ? +1 : -1);
        m_wheelAngle -= m_wheelAngle > 0 ? wheelNotch : -wheelNotch;
    }
    event->accept();
}

} // namespace vetrana
