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

} // namespace

void exportPdf(const PageStore &pages, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(pdfDotsPerInch);
        writer.setCreator(QStringLiteral("Vetrana"));
        writer.setTitle(QStringLiteral("Vetrana"));
        if (!pages.empty())
            writer.setPageLayout(layoutFor(pages.page(0).sheetMm));
        QPainter painter;
        if (!painter.begin(&writer))
            throw cannotWrite(path, file.errorString());
        const PagePainter pagePainter(pdfDotsPerInch);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const Page page = pages.page(i);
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

} // namespace vetrana
