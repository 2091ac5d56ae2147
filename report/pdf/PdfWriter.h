#pragma once

#include "report/pages/Page.h"
#include "report/pdf/PdfDocument.h"
#include "report/pdf/PdfPageContent.h"
#include "report/pdf/PdfResources.h"

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QThreadPool>

#include <deque>
#include <future>
#include <vector>

class QIODevice;

namespace vetrana::pdf {

// A PDF of produced pages: each page's content compressed, the fonts embedded once the last
// page is known, the page tree, the document's information and the cross-reference table.
//
// Pages' contents are compressed on other threads while the next pages are written; each page
// still reaches the file in its turn, so the file is what compressing them in turn gives.
class PdfWriter
{
public:
    explicit PdfWriter(QIODevice &out);
    ~PdfWriter();

    void addPage(const Page &page);
    // Writes what follows the pages; a document of no pages gets one blank A4 sheet. False
    // when the device did not take every byte.
    bool finish();

private:
    // A page whose content is being compressed.
    struct PendingPage
    {
        int pageObject;
        int contentObject;
        QSize points;
        std::future<QByteArray> content;
    };

    QSize sizeInPoints(const QSizeF &sheetMm);
    void writeCompressedPages(std::size_t waiting);
    void writePageObjects(PendingPage &page);

    PdfDocument m_document;
    int m_pageTree;
    PdfResources m_resources;
    PdfPageContent m_content;
    std::vector<int> m_pages;
    QSizeF m_lastSheetMm;
    QSize m_lastSizePoints;
    std::deque<PendingPage> m_pending;
    // Declared last, so it is destroyed first: it waits for the compressions still running.
    QThreadPool m_compressing;
};

} // namespace vetrana::pdf
