/*
 * Streams the pages in order through a PdfWriter into a SaveFile and commits only after the writer
 * has finished. A failed open, finish or commit is thrown as an Error giving the path and the
 * reason.
 */
#include "report/pdf/PdfExport.h"

#include "data/Error.h"
#include "report/output/SaveFileCommit.h"
#include "report/pdf/PdfWriter.h"

#include <QDir>

namespace vetrana {

namespace {

Error cannotWrite(const QString &path, const QString &reason)
{
    return Error(QStringLiteral("A PDF-fájl nem írható: %1 (%2)")
                     .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace

void exportPdf(const PageStore &pages, const QString &path)
{
    SaveFile file(path);
    if (!file.open())
        throw cannotWrite(path, file.failureReason());
    pdf::PdfWriter writer(file);
    for (std::size_t i = 0; i < pages.size(); ++i)
        writer.addPage(pages.page(i));
    // The reason is fetched before the throw unwinds the SaveFile.
    if (!writer.finish())
        throw cannotWrite(path, cancelWithReason(file));
    if (QString reason; !commitWholeFile(file, reason))
        throw cannotWrite(path, reason);
}

} // namespace vetrana
