#pragma once

#include "report/pages/PageStore.h"
#include "report/pdf/PdfResolution.h"

#include <QString>

namespace vetrana {

// Writes produced pages to a PDF file (fonts embedded, text selectable). The file appears
// only when it is complete; a failure throws vetrana::Error and leaves no file behind.
void exportPdf(const PageStore &pages, const QString &path);

} // namespace vetrana
