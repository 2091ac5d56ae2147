#pragma once

#include "report/Page.h"

#include <QString>

#include <vector>

namespace vetrana {

// The resolution the PDF writer draws at; pages meant for a PDF are laid out for it, as for a
// printer.
inline constexpr int pdfDotsPerInch = 1200;

// Writes produced pages to a PDF file (fonts embedded, text selectable). The file appears
// only when it is complete; a failure throws vetrana::Error and leaves no file behind.
void exportPdf(const std::vector<Page> &pages, const QString &path);

} // namespace vetrana
