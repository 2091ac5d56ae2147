#pragma once

#include "report/pages/Page.h"

#include <QAbstractScrollArea>
#include <QSizeF>

#include <optional>

namespace vetrana {

// Shows one page on a grey desk, drawn from its page values at the zoom and at the screen's
// device pixel ratio, so it stays sharp at any size. Up and Down scroll it and, at its top or
// bottom end, ask for the previous or next page.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode { FitPage, FitWidth, Fixed };
    enum class ScrollTo { Top, Bottom, Keep };

    explicit PageView(QWidget *parent = nullptr);

    // Shows a blank sheet of that size until a page is set.
    void setBlankSheet(QSizeF sheetMm);
    // The page stays owned by the caller and must live while shown (nullptr: blank sheet).
    void setPage(Page page, ScrollTo where = ScrollTo::Top);

    void setZoomMode(ZoomMode mode);
    // A fixed zoom; 1 is the sheet's real size on the screen.
    void setZoom(double zoom);
    ZoomMode zoomMode() const { return m_mode; }
    double zoom() const { return m_zoom; }
    // To the next larger (+1) or smaller (-1) of the fixed steps from 25% to 400%; Ctrl and
    // the wheel step too.
    void zoomStep(int direction);
    // The sheet's size on the screen in logical pixels.
    QSize sheetPixels() const;

Q_SIGNALS:
    // -1: the previous page, shown at its bottom end; +1: the next page, shown at its top.
    void turnRequested(int delta);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QSizeF sheetMm() const;
    double pixelsPerMmAtFullSize() const;
    void fitZoom();
    void useZoom(double zoom);
    void updateScrollBars();
    QRect sheetRect() const;

    std::optional<Page> m_page;
    QSizeF m_blankSheetMm{210, 297};
    ZoomMode m_mode = ZoomMode::FitWidth;
    double m_zoom = 1;
    // Wheel turns of less than a notch, kept until they make one.
    int m_wheelAngle = 0;
};

} // namespace vetrana
