#pragma once

#include "report/pages/Page.h"

namespace vetrana {

class PageStore;

// Receives what a production makes: each page the moment it is finished, and progress.
class PageSink
{
public:
    virtual ~PageSink() = default;

    virtual void addPage(Page page) = 0;
    // The store the sink keeps its pages in, for a production to pack each page straight into
    // and then tell of it by pageStored(); nullptr when the sink takes each page by addPage().
    virtual PageStore *pageStore() { return nullptr; }
    virtual void pageStored() { }
    // Rows done times 100 divided by the row count.
    virtual void progress(int percent) = 0;
    // Called before each row, so the caller can keep its window responsive.
    virtual void beforeRow() { }
    // Looked at before each row; once true, no further rows are placed.
    virtual bool cancelled() const { return false; }
};

} // namespace vetrana
