#include "report/pdf/PdfWriter.h"

#include <QPageLayout>
#include <QPageSize>

#include <algorithm>

namespace vetrana::pdf {

namespace {

// The sheet as a page size in whole points, matched to a standard size where one is within
// a point, as printers get it too.
QSize pointsOf(const QSizeF &sheetMm)
{
    const QSizeF portrait(std::min(sheetMm.width(), sheetMm.height()),
                          std::max(sheetMm.width(), sheetMm.height()));
    const auto orientation
        = sheetMm.width() > sheetMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QPageLayout layout(
        QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch), orientation,
        QMarginsF());
    return layout.fullRectPoints().size();
}

} // namespace

PdfWriter::PdfWriter(QIODevice &out)
    : m_document(out)
    , m_pageTree(m_document.reserveObject())
    , m_resources(m_document)
    , m_content(m_resources)
{
}

QSize PdfWriter::sizeInPoints(const QSizeF &sheetMm)
{
    if (sheetMm != m_lastSheetMm || m_lastSizePoints.isEmpty()) {
        m_lastSheetMm = sheetMm;
        m_lastSizePoints = pointsOf(sheetMm);
    }
    return m_lastSizePoints;
}

void PdfWriter::addPage(const Page &page)
{
    const QSize points = sizeInPoints(page.sheetMm);
    const int pageObject = m_document.reserveObject();
    const int contentObject = m_document.reserveObject();
    m_document.writeStream(contentObject, {}, m_content.write(page, points.height()));
    PdfBuffer &out = m_document.beginObject(pageObject);
    out << "<</Type/Page/Parent ";
    out.appendReference(m_pageTree);
    out << "/MediaBox[0 0 ";
    out.appendInt(points.width()) << ' ';
    out.appendInt(points.height()) << "]/Resources ";
    out.appendReference(m_resources.objectNumber());
    out << "/Contents ";
    out.appendReference(contentObject);
    out << ">>";
    m_document.endObject();
    m_pages.push_back(pageObject);
}

bool PdfWriter::finish()
{
    if (m_pages.empty())
        addPage(Page{QSizeF(210, 297), {}});
    m_resources.write();

    PdfBuffer &tree = m_document.beginObject(m_pageTree);
    tree << "<</Type/Pages/Count ";
    tree.appendInt(static_cast<std::int64_t>(m_pages.size())) << "/Kids[";
    for (const int page : m_pages) {
        tree.appendReference(page);
        tree << ' ';
    }
    tree << "]>>";
    m_document.endObject();

    const int catalog = m_document.reserveObject();
    PdfBuffer &root = m_document.beginObject(catalog);
    root << "<</Type/Catalog/Pages ";
    root.appendReference(m_pageTree);
    root << ">>";
    m_document.endObject();

    const int info = m_document.reserveObject();
    m_document.beginObject(info) << "<</Creator(Vetrana)/Title(Vetrana)/Producer(Vetrana)>>";
    m_document.endObject();
    return m_document.finish(catalog, info);
}

} // namespace vetrana::pdf
