#include "report/BandOps.h"

#include "report/TextLayout.h"

namespace vetrana {

namespace {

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

void appendItemOps(Page &page, const ItemSpec &item, const QRectF &bandArea, bool whiteBand,
                   const QString &text, const TextMeasurer &measurer)
{
    QRectF box = item.boxMm.translated(bandArea.topLeft());
    const BoxText laidOut = layOutBoxText(text, box.size(), item.autoSize, item.font, measurer);
    // An auto-size box keeps its left edge and grows to the right.
    box.setWidth(laidOut.widthMm);
    if (whiteBand)
        page.ops.emplace_back(FillOp{box, Qt::white});
    const double lineHeight = measurer.lineHeightMm(item.font);
    for (qsizetype i = 0; i < laidOut.lines.size(); ++i) {
        if (laidOut.lines[i].isEmpty())
            continue;
        page.ops.emplace_back(TextOp{laidOut.lines[i], item.font, ReportTemplate::textColor,
                                     QPointF(anchorX(box, item.align), box.top() + i * lineHeight),
                                     item.align});
    }
}

void appendFrameLines(std::vector<PageOp> &frameLines, const BandSpec &band, const QRectF &area)
{
    const auto line = [&](double edgeY, FrameLineOp::Edge edge) {
        frameLines.emplace_back(FrameLineOp{area.left(), area.right(), edgeY, edge,
                                            ReportTemplate::frameThicknessMm,
                                            ReportTemplate::frameColor});
    };
    if (band.frameTop)
        line(area.top(), FrameLineOp::Edge::Top);
    if (band.frameBottom)
        line(area.bottom() + ReportTemplate::bottomEdgeBelowHeightMm, FrameLineOp::Edge::Bottom);
}

} // namespace

void appendBandOps(Page &page, std::vector<PageOp> &frameLines, const ReportTemplate &report,
                   BandId id, double topMm, const ItemTextFn &textOf, const TextMeasurer &measurer)
{
    const BandSpec &band = report.band(id);
    const QRectF area = bandRect(report, band, topMm);
    page.ops.emplace_back(FillOp{area, band.background});
    const bool whiteBand = band.background == QColor(Qt::white);
    for (const ItemSpec &item : report.itemsOf(id))
        appendItemOps(page, item, area, whiteBand, textOf(item), measurer);
    appendFrameLines(frameLines, band, area);
}

} // namespace vetrana
