#pragma once

#include "report/Page.h"
#include "report/ReportTemplate.h"
#include "report/TextLayout.h"
#include "report/TextMeasurer.h"

#include <QString>

#include <functional>
#include <vector>

namespace vetrana {

using ItemTextFn = std::function<QString(const ItemSpec &)>;

// A page while its bands are placed. Its frame lines wait in frameLines until the page has all
// its bands: a bottom line reaches below its band's height, and the next band's background must
// not cover it.
struct PageInProgress
{
    Page page;
    std::vector<PageOp> frameLines;
    // Where each box's text is laid out, its room kept from box to box.
    BoxText laidOut;
};

// Appends one placed band to a page: its background over its full height and width, then its
// items (a white box under each item of a white band; the kept lines of its text), and its frame
// lines to the page's waiting ones.
void appendBandOps(PageInProgress &page, const ReportTemplate &report, BandId band, double topMm,
                   const ItemTextFn &textOf, const TextMeasurer &measurer);

} // namespace vetrana
