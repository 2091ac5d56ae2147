#include "report/preview/PrinterSettings.h"

#include <QPrintEngine>
#include <QVariant>

#include <algorithm>

namespace vetrana {

namespace {

// The property under which Qt's CUPS print engine keeps the job options its dialog sets.
const auto serviceOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

QPageRanges PrinterSettings::pagesUpTo(int lastPage) const
{
    QPageRanges within;
    for (const QPageRanges::Range &range : pages.toRangeList()) {
        if (range.from <= lastPage)
            within.addRange(range.from, std::min(range.to, lastPage));
    }
    return within;
}

void PrinterSettings::applyTo(QPrinter &printer) const
{
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    printer.setCopyCount(copies);
    printer.setPageOrientation(orientation);
    printer.setPageRanges(pages);
    printer.setPrintRange(allPages() ? QPrinter::AllPages : QPrinter::PageRange);
    if (collate)
        printer.setCollateCopies(*collate);
    if (paperSource)
        printer.setPaperSource(*paperSource);
    if (duplex)
        printer.setDuplex(*duplex);
    if (colorMode)
        printer.setColorMode(*colorMode);
    if (serviceOptions && printer.printEngine())
        printer.printEngine()->setProperty(serviceOptionsKey, *serviceOptions);
}

PrinterSettings PrinterSettings::readFrom(QPrinter &printer)
{
    PrinterSettings settings;
    settings.printerName = printer.printerName();
    settings.copies = printer.copyCount();
    settings.orientation = printer.pageLayout().orientation();
    if (printer.printRange() == QPrinter::PageRange)
        settings.pages = printer.pageRanges();
    settings.collate = printer.collateCopies();
    settings.paperSource = printer.paperSource();
    settings.duplex = printer.duplex();
    settings.colorMode = printer.colorMode();
    if (printer.printEngine()) {
        const QVariant options = printer.printEngine()->property(serviceOptionsKey);
        if (options.isValid())
            settings.serviceOptions = options.toStringList();
    }
    return settings;
}

} // namespace vetrana
