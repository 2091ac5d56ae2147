#include "report/layout/BandOps.h"

#include "report/layout/TextLayout.h"

namespace vetrana {

namespace {

const QColor white{Qt::white};

QRectF bandRect(const ReportTemplate &report, const BandSpec &band, double topMm)
{
    const PageSetup &page = report.page();
    return {page.marginMm, topMm, page.bandWidthMm, band.heightMm};
}

double anchorX(const QRectF &box, TextOp::Align align)
{
    switch (align) {
    case TextOp::Align::Left:
        return box.left();
    case TextOp::Align::Right:
        return box.right();
    case TextOp::Align::Center:
        return box.center().x();
    }
    return box.left();
}

void appendItemOps(PageInProgress &page, const ItemSpec &item, const QRectF &bandArea,
                   bool whiteBand, const QString &text, const TextMeasurer &measurer)
{
    QRectF box = item.boxMm.translated(bandArea.topLeft());
    BoxText &laidOut = page.laidOut();
    layOutBoxText(text, box.size(), item.autoSize, item.font, measurer, laidOut);
    // An auto-size box keeps its left edge and grows to the right.
    box.setWidth(laidOut.widthMm);
    PageStore &store = page.store();
    if (whiteBand)
        store.addFill(FillOp{box, white});
    for (qsizetype i = 0; i < laidOut.lines.size(); ++i) {
        if (laidOut.lines[i].isEmpty())
            continue;
        store.addText(laidOut.lines[i], item.font, ReportTemplate::textColor,
                      QPointF(anchorX(box, item.align), box.top() + i * laidOut.lineHeightMm),
                      item.align);
    }
}

void appendFrameLines(PageInProgress &page, const BandSpec &band, const QRectF &area)
{
    const auto line = [&](double edgeY, FrameLineOp::Edge edge) {
        page.addFrameLine(FrameLineOp{area.left(), area.right(), edgeY, edge,
                                      ReportTemplate::frameThicknessMm,
                                      ReportTemplate::frameColor});
    };
    if (band.frameTop)
        line(area.top(), FrameLineOp::Edge::Top);
    if (band.frameBottom)
        line(area.bottom() + ReportTemplate::bottomEdgeBelowHeightMm, FrameLineOp::Edge::Bottom);
}

} // namespace

void PageInProgress::begin(PageStore &store, const QSizeF &sheetMm)
{
    m_store = &store;
    m_frameLines.clear();
    store.beginPage(sheetMm);
}

void PageInProgress::finish()
{
    for (const FrameLineOp &line : m_frameLines)
        m_store->addFrameLine(line);
    m_frameLines.clear();
    m_store->finishPage();
}

void appendBandOps(PageInProgress &page, const ReportTemplate &report, BandId id, double topMm,
                   const ItemTextFn &textOf, const TextMeasurer &measurer)
{
    const BandSpec &band = report.band(id);
    const QRectF area = bandRect(report, band, topMm);
    page.store().addFill(FillOp{area, band.background});
    const bool whiteBand = band.background == white;
    for (const ItemSpec &item : report.itemsOf(id))
        appendItemOps(page, item, area, whiteBand, textOf(item), measurer);
    appendFrameLines(page, band, area);
}

} // namespace vetrana
