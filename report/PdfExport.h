#pragma once

#include "report/FontMetricsMeasurer.h"
#include "report/Page.h"
#include "report/PageStore.h"

#include <QString>

#include <vector>

namespace vetrana {

// The resolution the PDF writer draws at: the layout's own, so the PDF holds the layout as
// measured.
inline constexpr int pdfDotsPerInch = layoutDotsPerInch;

// Writes produced pages to a PDF file (fonts embedded, text selectable). The file appears
// only when it is complete; a failure throws vetrana::Error and leaves no file behind.
void exportPdf(const std::vector<Page> &pages, const QString &path);
void exportPdf(const PageStore &pages, const QString &path);

} // namespace vetrana
