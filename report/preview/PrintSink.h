#pragma once

#include "report/pages/PageSink.h"
#include "report/pages/PageStore.h"
#include "report/preview/PrinterSettings.h"

#include <QPainter>

#include <functional>

class QPrinter;

namespace vetrana {

// Sends produced pages to a printer as one job: pages outside the chosen range are produced
// but not sent (Qt leaves that to us), and copies are repeated here only when the printer
// cannot make them itself.
class PrintSink : public PageSink
{
public:
    using Progress = std::function<void(int percent)>;
    using Cancelled = std::function<bool()>;

    PrintSink(QPrinter &printer, const PrinterSettings &settings, Progress progress = {},
              Cancelled cancelled = {});

    void addPage(Page page) override;
    void progress(int percent) override;
    bool cancelled() const override;

    // Sends what the copies still need and ends the job; true when a job was sent.
    bool finish();
    int pagesSent() const { return m_pagesSent; }

private:
    void send(const Page &page);
    int copiesToRepeat() const;

    QPrinter &m_printer;
    PrinterSettings m_settings;
    Progress m_progress;
    Cancelled m_cancelled;
    QPainter m_painter;
    int m_pagesProduced = 0;
    int m_pagesSent = 0;
    bool m_failed = false;
    // Kept for collated copies when the printer cannot make copies.
    PageStore m_inRange;
};

} // namespace vetrana
