#pragma once

#include "report/FontMetricsMeasurer.h"
#include "report/PageStore.h"

#include <QString>

namespace vetrana {

// The resolution the PDF writer draws at: the layout's own, so the PDF holds the layout as
// measured.
inline constexpr int pdfDotsPerInch = layoutDotsPerInch;

// Writes produced pages to a PDF file (fonts embedded, text selectable). The file appears
// only when it is complete; a failure throws vetrana::Error and leaves no file behind.
void exportPdf(const PageStore &pages, const QString &path);

} // namespace vetrana
