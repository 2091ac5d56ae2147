#pragma once

#include <QPageLayout>
#include <QPageRanges>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <optional>

namespace vetrana {

// What the printer setup chose, held for the whole run and never saved. Settings left unset
// are the printer's own defaults.
struct PrinterSettings
{
    // Empty: the system's default printer.
    QString printerName;
    int copies = 1;
    // Pages counted from 1; empty means all pages.
    QPageRanges pages;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::optional<bool> collate;
    std::optional<QPrinter::PaperSource> paperSource;
    std::optional<QPrinter::DuplexMode> duplex;
    std::optional<QPrinter::ColorMode> colorMode;
    // The print service's own job options chosen in the dialog (print quality and the like).
    std::optional<QStringList> serviceOptions;

    bool allPages() const { return pages.isEmpty(); }
    bool includesPage(int pageNumber) const { return allPages() || pages.contains(pageNumber); }
    // The chosen pages that lie between 1 and lastPage.
    QPageRanges pagesUpTo(int lastPage) const;

    // A printer for the stored printer (the default one when it is gone) with these settings.
    void applyTo(QPrinter &printer) const;
    // What a confirmed print dialog left on its printer.
    static PrinterSettings readFrom(QPrinter &printer);
};

} // namespace vetrana
