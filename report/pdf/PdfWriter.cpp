#include "report/pdf/PdfWriter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>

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

// Compressing a page takes about as long as writing its content: a few threads keep up.
constexpr int compressingThreads = 4;
// Pages written ahead of the file, so that their contents do not pile up in memory.
constexpr std::size_t pagesAhead = 32;

} // namespace

PdfWriter::PdfWriter(QIODevice &out)
    : m_document(out)
    , m_pageTree(m_document.reserveObject())
    , m_resources(m_document)
    , m_content(m_resources)
{
    m_compressing.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, compressingThreads));
}

PdfWriter::~PdfWriter()
{
    m_compressing.waitForDone();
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
    auto compress = std::make_shared<std::packaged_task<QByteArray()>>(
        [content = std::string(m_content.write(page, points.height()))] {
            return deflate(content);
        });
    m_pending.push_back({pageObject, contentObject, points, compress->get_future()});
    m_compressing.start([compress] { (*compress)(); });
    writeCompressedPages(pagesAhead);
}

// The pages in their order as far as their contents are compressed, waiting for them while
// more than `waiting` are left.
void PdfWriter::writeCompressedPages(std::size_t waiting)
{
    while (!m_pending.empty()) {
        PendingPage &first = m_pending.front();
        if (m_pending.size() <= waiting
            && first.content.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        writePageObjects(first);
        m_pending.pop_front();
    }
}

void PdfWriter::writePageObjects(PendingPage &page)
{
    m_document.writeDeflatedStream(page.contentObject, {}, page.content.get());
    PdfBuffer &out = m_document.beginObject(page.pageObject);
    out << "<</Type/Page/Parent ";
    out.appendReference(m_pageTree);
    out << "/MediaBox[0 0 ";
    out.appendInt(page.points.width()) << ' ';
    out.appendInt(page.points.height()) << "]/Resources ";
    out.appendReference(m_resources.objectNumber());
    out << "/Contents ";
    out.appendReference(page.contentObject);
    out << ">>";
    m_document.endObject();
    m_pages.push_back(page.pageObject);
}

bool PdfWriter::finish()
{
    if (m_pages.empty() && m_pending.empty())
        addPage(Page{QSizeF(210, 297), {}});
    writeCompressedPages(0);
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
