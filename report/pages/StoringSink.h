#pragma once

#include "report/pages/PageSink.h"
#include "report/pages/PageStore.h"

#include <utility>

namespace vetrana {

// Keeps a production's pages packed, as the preview and vetrana-report keep them; the
// production packs each page straight into its store.
class StoringSink : public PageSink
{
public:
    void addPage(Page page) override { m_pages.add(page); }
    PageStore *pageStore() override { return &m_pages; }
    void progress(int) override { }

    const PageStore &pages() const { return m_pages; }
    PageStore takePages() { return std::move(m_pages); }

private:
    PageStore m_pages;
};

} // namespace vetrana
