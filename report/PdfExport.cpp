#include "report/PdfExport.h"

#include "data/Error.h"
#include "report/PagePainter.h"
#include "report/SaveFileCommit.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace vetrana {

namespace {

Error cannotWrite(const QString &path, const QString &reason)
{
    return Error(QStringLiteral("A PDF-fájl nem írható: %1 (%2)").arg(path, reason));
}

QPageLayout layoutFor(const QSizeF &sheetMm)
{
    const QSizeF portrait(std::min(sheetMm.width(), sheetMm.height()),
                          std::max(sheetMm.width(), sheetMm.height()));
    const auto orientation
        = sheetMm.width() > sheetMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       orientation, QMarginsF());
}

// pageAt(i) gives page i, held or unpacked.
template<class PageAt> void writePdf(std::size_t count, const PageAt &pageAt, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(pdfDotsPerInch);
        writer.setCreator(QStringLiteral("Vetrana"));
        writer.setTitle(QStringLiteral("Vetrana"));
        if (count > 0)
            writer.setPageLayout(layoutFor(pageAt(0).sheetMm));
        QPainter painter;
        if (!painter.begin(&writer))
            throw cannotWrite(path, file.errorString());
        const PagePainter pagePainter(pdfDotsPerInch);
        for (std::size_t i = 0; i < count; ++i) {
            const Page &page = pageAt(i);
            if (i > 0) {
                writer.setPageLayout(layoutFor(page.sheetMm));
                writer.newPage();
            }
            pagePainter.paint(painter, page);
        }
        painter.end();
    }
    if (!commitWholeFile(file))
        throw cannotWrite(path, file.errorString());
}

} // namespace

void exportPdf(const std::vector<Page> &pages, const QString &path)
{
    writePdf(
        pages.size(), [&](std::size_t i) -> const Page & { return pages[i]; }, path);
}

void exportPdf(const PageStore &pages, const QString &path)
{
    writePdf(
        pages.size(), [&](std::size_t i) { return pages.page(i); }, path);
}

} // namespace vetrana
