#include "report/preview/PrinterSettings.h"

#include <QPrintEngine>
#include <QVariant>

namespace vetrana {

namespace {

// The property under which Qt's CUPS print engine keeps the job options its dialog sets.
const auto serviceOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

bool PrinterSettings::includesPage(int pageNumber) const
{
    return allPages() || (pageNumber >= fromPage && pageNumber <= toPage);
}

void PrinterSettings::applyTo(QPrinter &printer) const
{
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    printer.setCopyCount(copies);
    printer.setPageOrientation(orientation);
    if (allPages()) {
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(0, 0);
    } else {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(fromPage, toPage);
    }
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
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        settings.fromPage = printer.fromPage();
        settings.toPage = printer.toPage();
    }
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
