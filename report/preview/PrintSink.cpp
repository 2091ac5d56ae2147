#include "report/preview/PrintSink.h"

#include "data/Error.h"
#include "report/output/PagePainter.h"

#include <QPrinter>

namespace vetrana {

PrintSink::PrintSink(QPrinter &printer, const PrinterSettings &settings, Progress progress,
                     Cancelled cancelled)
    : m_printer(printer)
    , m_settings(settings)
    , m_progress(std::move(progress))
    , m_cancelled(std::move(cancelled))
{
}

int PrintSink::copiesToRepeat() const
{
    return m_printer.supportsMultipleCopies() ? 1 : std::max(1, m_settings.copies);
}

void PrintSink::addPage(Page page)
{
    ++m_pagesProduced;
    if (!m_settings.includesPage(m_pagesProduced))
        return;
    const bool collated = m_settings.collate.value_or(m_printer.collateCopies());
    const int copies = copiesToRepeat();
    for (int i = 0; i < (collated ? 1 : copies); ++i)
        send(page);
    if (collated && copies > 1)
        m_inRange.add(page);
}

void PrintSink::send(const Page &page)
{
    if (m_failed)
        return;
    if (m_pagesSent == 0) {
        if (!m_painter.begin(&m_printer)) {
            m_failed = true;
            throw Error(
                QStringLiteral("A nyomtatás nem indítható: %1").arg(m_printer.printerName()));
        }
    } else if (!m_printer.newPage()) {
        m_failed = true;
        throw Error(QStringLiteral("A nyomtatás megszakadt: %1").arg(m_printer.printerName()));
    }
    const QPoint unprintable = m_printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint();
    PagePainter(m_printer.resolution(), unprintable).paint(m_painter, page);
    ++m_pagesSent;
}

void PrintSink::progress(int percent)
{
    if (m_progress)
        m_progress(percent);
}

bool PrintSink::cancelled() const
{
    return m_cancelled && m_cancelled();
}

bool PrintSink::finish()
{
    for (int copy = 1; copy < copiesToRepeat() && !m_inRange.empty(); ++copy) {
        for (std::size_t i = 0; i < m_inRange.size(); ++i)
            send(m_inRange.page(i));
    }
    m_inRange.clear();
    if (!m_painter.isActive())
        return false;
    return m_painter.end();
}

} // namespace vetrana
