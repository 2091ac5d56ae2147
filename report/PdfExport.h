#pragma once

#include "report/Page.h"

#include <QString>

#include <vector>

namespace vetrana {

// Writes produced pages to a PDF file (fonts embedded, text selectable). The file appears
// only when it is complete; a failure throws vetrana::Error and leaves no file behind.
void exportPdf(const std::vector<Page> &pages, const QString &path);

} // namespace vetrana
