#pragma once

#include "report/Page.h"
#include "report/ReportTemplate.h"
#include "report/TextMeasurer.h"

#include <QString>

#include <functional>

namespace vetrana {

using ItemTextFn = std::function<QString(const ItemSpec &)>;

// Appends one placed band to a page: its background over its full height and width, then its
// items (a white box under each item of a white band; the kept lines of its text), then its
// frame lines.
void appendBandOps(Page &page, const ReportTemplate &report, BandId band, double topMm,
                   const ItemTextFn &textOf, const TextMeasurer &measurer);

} // namespace vetrana
