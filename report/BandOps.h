#pragma once

#include "report/Page.h"
#include "report/ReportTemplate.h"
#include "report/TextMeasurer.h"

#include <QString>

#include <functional>
#include <vector>

namespace vetrana {

using ItemTextFn = std::function<QString(const ItemSpec &)>;

// Appends one placed band to a page: its background over its full height and width, then its
// items (a white box under each item of a white band; the kept lines of its text). Its frame
// lines go to frameLines, which the page receives after all its bands: a bottom line reaches
// below its band's height, and the next band's background must not cover it.
void appendBandOps(Page &page, std::vector<PageOp> &frameLines, const ReportTemplate &report,
                   BandId band, double topMm, const ItemTextFn &textOf,
                   const TextMeasurer &measurer);

} // namespace vetrana
