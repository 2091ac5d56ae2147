#pragma once

#include "report/layout/FontMetricsMeasurer.h"

namespace vetrana {

// The resolution the PDF writer draws at: the layout's own, so the PDF holds the layout as
// measured.
inline constexpr int pdfDotsPerInch = layoutDotsPerInch;

} // namespace vetrana
