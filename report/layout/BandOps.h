#pragma once

#include "report/layout/ReportTemplate.h"
#include "report/layout/TextLayout.h"
#include "report/layout/TextMeasurer.h"
#include "report/pages/Page.h"
#include "report/pages/PageStore.h"

#include <QString>

#include <functional>
#include <vector>

namespace vetrana {

using ItemTextFn = std::function<QString(const ItemSpec &)>;

// A page while its bands are placed, packed straight into a store. Its frame lines wait until
// the page has all its bands: a bottom line reaches below its band's height, and the next band's
// background must not cover it.
class PageInProgress
{
public:
    void begin(PageStore &store, const QSizeF &sheetMm);
    // Packs the waiting frame lines, last, and keeps the page in its store.
    void finish();

    PageStore &store() const { return *m_store; }
    void addFrameLine(const FrameLineOp &line) { m_frameLines.push_back(line); }
    // Where each box's text is laid out, its room kept from box to box.
    BoxText &laidOut() { return m_laidOut; }

private:
    PageStore *m_store = nullptr;
    std::vector<FrameLineOp> m_frameLines;
    BoxText m_laidOut;
};

// Appends one placed band to a page: its background over its full height and width, then its
// items (a white box under each item of a white band; the kept lines of its text), and its frame
// lines to the page's waiting ones.
void appendBandOps(PageInProgress &page, const ReportTemplate &report, BandId band, double topMm,
                   const ItemTextFn &textOf, const TextMeasurer &measurer);

} // namespace vetrana
