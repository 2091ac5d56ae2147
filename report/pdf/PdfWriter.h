#pragma once

#include "report/Page.h"
#include "report/pdf/PdfDocument.h"
#include "report/pdf/PdfPageContent.h"
#include "report/pdf/PdfResources.h"

#include <QSize>
#include <QSizeF>

#include <vector>

class QIODevice;

namespace vetrana::pdf {

// A PDF of produced pages: each page's content compressed, the fonts embedded once the last
// page is known, the page tree, the document's information and the cross-reference table.
class PdfWriter
{
public:
    explicit PdfWriter(QIODevice &out);

    void addPage(const Page &page);
    // Writes what follows the pages; a document of no pages gets one blank A4 sheet. False
    // when the device did not take every byte.
    bool finish();

private:
    QSize sizeInPoints(const QSizeF &sheetMm);

    PdfDocument m_document;
    int m_pageTree;
    PdfResources m_resources;
    PdfPageContent m_content;
    std::vector<int> m_pages;
    QSizeF m_lastSheetMm;
    QSize m_lastSizePoints;
};

} // namespace vetrana::pdf
