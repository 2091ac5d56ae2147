#include "report/preview/ReportPrinter.h"

#include "data/Error.h"
#include "report/layout/FontMetricsMeasurer.h"
#include "report/output/XlsxExport.h"
#include "report/preview/PreviewWindow.h"
#include "report/preview/PrintDialogKeeper.h"
#include "report/preview/PrintSink.h"
#include "report/preview/ProductionDriver.h"
#include "report/summary/DatabaseBreakdown.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace vetrana {

namespace {

// While pages are still being produced the range may name any page up to this.
constexpr int openEndedLastPage = 99999;

bool printerInstalled()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

// The report is an A4 report: the printer gets A4 whatever its own default paper is.
void prepareForReport(QPrinter &printer, const PrinterSettings &settings)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    settings.applyTo(printer);
    printer.setDocName(QStringLiteral("Vetrana"));
}

// The setup stores the settings and prints nothing: its button must not read "Nyomtatás".
void nameTheConfirmButton(QPrintDialog &dialog)
{
    for (QDialogButtonBox *buttons : dialog.findChildren<QDialogButtonBox *>())
        if (QPushButton *confirm = buttons->button(QDialogButtonBox::Ok))
            confirm->setText(QStringLiteral("Beállítás"));
}

QPageLayout::Orientation orientationOf(const QSizeF &sheetMm)
{
    return sheetMm.width() > sheetMm.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Hands held pages to the sink one after the other, as a production would, until it cancels;
// window messages are handled between pages. Returns the failure's text, empty when none.
QString sendPages(const PageStore &pages, PageSink &sink)
{
    try {
        for (std::size_t i = 0; i < pages.size() && !sink.cancelled(); ++i) {
            sink.addPage(pages.page(i));
            sink.progress(int((i + 1) * 100 / pages.size()));
            QCoreApplication::processEvents();
        }
    } catch (const std::exception &error) {
        return errorMessage(error);
    }
    return {};
}

void centreOnScreen(QWidget &window)
{
    if (const QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

// Returns once the shown window is on the screen and drawn: the printer's start and the first
// page keep the event loop busy before a window would be drawn, and on Windows a window not
// yet drawn stays black meanwhile. Waits for the window system a moment at most.
void paintNow(QWidget &window)
{
    constexpr int waitMs = 2000;
    QElapsedTimer waited;
    waited.start();
    const QWindow *handle = window.windowHandle();
    while (handle && !handle->isExposed() && waited.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(5);
    }
    window.repaint();
}

} // namespace

ReportPrinter::ReportPrinter(ErrorReporter reportError, QObject *parent)
    : QObject(parent)
    , m_reportError(std::move(reportError))
{
    setObjectName(QStringLiteral("QuickRep1"));
}

ReportPrinter::~ReportPrinter() = default;

PreviewWindow *ReportPrinter::previewWindow() const
{
    return m_session ? &m_session->window : nullptr;
}

void ReportPrinter::setPrinterSettings(const PrinterSettings &settings)
{
    m_settings = settings;
}

Orientation ReportPrinter::storedOrientation() const
{
    return m_settings.orientation == QPageLayout::Landscape ? Orientation::Landscape
                                                            : Orientation::Portrait;
}

void ReportPrinter::useOrientationOfSettings()
{
    if (m_template.orientation() != storedOrientation())
        m_template = ReportTemplate(storedOrientation());
}

void ReportPrinter::preview(RowSource &rows, ReportProducer::BeforePrint beforePrint,
                            QDate settlementDate, BreakdownSource breakdown,
                            const QString &scratchFolder)
{
    if (m_producing)
        return;
    useOrientationOfSettings();
    PreviewWindow window(m_template.page().sheetMm, m_reportError);
    if (settlementDate.isValid()) {
        window.setSettlementDate(settlementDate);
        window.setWorkbookExport(
            [&rows, settlementDate, breakdown, scratchFolder](const QString &path) {
                if (!breakdown) {
                    writeXlsx(rows, settlementDate, path, scratchFolder);
                    return;
                }
                const DatabaseBreakdown byDatabase = breakdown();
                writeXlsx(rows, settlementDate, path, scratchFolder, &byDatabase);
            });
        window.setSuggestedFileName(QStringLiteral("zaras-")
                                    + settlementDate.toString(Qt::ISODate));
    }
    Session session{window, rows, std::move(beforePrint), m_template};
    Session *outer = std::exchange(m_session, &session);
    connect(&window, &PreviewWindow::printerSetupRequested, this,
            [this, &session] { setupPrinterFor(&session); });
    connect(&window, &PreviewWindow::printRequested, this,
            [this, &session] { printFrom(session); });
    window.show();

    QEventLoop waitForClose;
    connect(&window, &PreviewWindow::closed, &waitForClose, &QEventLoop::quit);
    connect(qApp, &QCoreApplication::aboutToQuit, &waitForClose, &QEventLoop::quit);
    produceIntoWindow(session);
    if (window.isVisible())
        waitForClose.exec();
    m_session = outer;
}

void ReportPrinter::produceIntoWindow(Session &session)
{
    QString failure;
    do {
        session.layOutAgain = false;
        session.window.startPages(session.layout.page().sheetMm);
        failure = produce(session, session.window);
        session.window.setProducing(false);
    } while (session.layOutAgain && session.window.isVisible());
    if (!failure.isEmpty())
        m_reportError(failure);
}

QString ReportPrinter::produce(Session &session, PageSink &sink)
{
    const QScopedValueRollback busy(m_producing, true);
    ReportProducer producer(session.layout, session.rows, layoutMeasurer(), sink,
                            session.beforePrint);
    ProductionDriver driver;
    QEventLoop untilProduced;
    QString failure;
    connect(&driver, &ProductionDriver::finished, &untilProduced, [&](const QString &error) {
        failure = error;
        untilProduced.quit();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, &untilProduced, &QEventLoop::quit);
    driver.drive(producer);
    if (driver.running())
        untilProduced.exec();
    return failure;
}

void ReportPrinter::printerSetup()
{
    setupPrinterFor(m_session);
}

void ReportPrinter::print()
{
    if (m_session)
        printFrom(*m_session);
}

PrinterSettings ReportPrinter::settingsForAvailablePrinter() const
{
    PrinterSettings settings = m_settings;
    if (!QPrinterInfo::availablePrinterNames().contains(settings.printerName))
        settings.printerName.clear();
    return settings;
}

void ReportPrinter::setupPrinterFor(Session *session)
{
    if (!printerInstalled())
        return;
    PreviewWindow *window = session ? &session->window : nullptr;
    QPrinter printer(QPrinter::HighResolution);
    prepareForReport(printer, settingsForAvailablePrinter());
    QPrintDialog dialog(&printer, window);
    dialog.setObjectName(QStringLiteral("printerSetup"));
    dialog.setWindowTitle(QStringLiteral("Nyomtatóbeállítás"));
    // The page size option brings the dialog's properties button: orientation, paper source,
    // print quality and colour.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    nameTheConfirmButton(dialog);
    const PrintDialogKeeper keeper(dialog);
    const int produced = window ? window->pageCount() : 0;
    if (m_producing || produced == 0) {
        dialog.setMinMax(1, openEndedLastPage);
    } else {
        dialog.setMinMax(1, produced);
        const QPageRanges chosen = m_settings.pagesUpTo(produced);
        if (chosen.isEmpty())
            printer.setFromTo(1, produced);
        else
            printer.setPageRanges(chosen);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_settings = PrinterSettings::readFrom(printer);
    if (const QString paper = keeper.otherPaperChosen(); !paper.isEmpty())
        m_reportError(QStringLiteral("A jelentés A4-es papírra készül, ezért a választott „%1” "
                                     "papírméret nem használható: a nyomtatás A4-es papírra "
                                     "megy. A többi választott beállítás érvényes")
                          .arg(paper));
    if (session && !window->showsLoadedPages()
        && session->layout.orientation() != storedOrientation())
        followOrientation(*session);
}

void ReportPrinter::followOrientation(Session &session)
{
    session.layout = ReportTemplate(storedOrientation());
    if (session.window.producing()) {
        session.layOutAgain = true;
        session.window.stopProducing();
        return;
    }
    produceIntoWindow(session);
}

void ReportPrinter::printFrom(Session &session)
{
    if (m_producing || !printerInstalled())
        return;
    const PrinterSettings settings = settingsForAvailablePrinter();
    // A range kept from a longer report can miss this one: no empty job, but a word why.
    const int pages = session.window.pageCount();
    if (pages > 0 && !settings.allPages() && settings.pagesUpTo(pages).isEmpty()) {
        m_reportError(QStringLiteral("A jelentés egyetlen oldala sincs a nyomtatóbeállításban "
                                     "választott %1. oldalak között (a jelentés %2 oldalas), "
                                     "ezért a nyomtatás elmaradt. Válasszon másik tartományt a "
                                     "nyomtatóbeállításban")
                          .arg(settings.pages.toString())
                          .arg(pages));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    prepareForReport(printer, settings);
    // What prints is what the preview shows: loaded pages in their own orientation, and
    // a preview left open while another changed the orientation in its own.
    const bool loaded = session.window.showsLoadedPages();
    printer.setPageOrientation(loaded ? orientationOf(session.window.pages().page(0).sheetMm)
                                      : orientationOf(session.layout.page().sheetMm));

    QProgressDialog progress(QStringLiteral("Nyomtatás…"), QStringLiteral("Mégse"), 0, 100,
                             &session.window, Qt::Dialog | Qt::WindowStaysOnTopHint);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setWindowTitle(QStringLiteral("Nyomtatás"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    progress.show();
    centreOnScreen(progress);
    paintNow(progress);

    PrintSink sink(
        printer, settings, [&progress](int percent) { progress.setValue(percent); },
        [&progress] { return progress.wasCanceled(); });
    // Loaded pages print as they are: there is nothing behind them to produce again from.
    QString failure = loaded ? sendPages(session.window.pages(), sink) : produce(session, sink);
    try {
        sink.finish();
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    progress.close();
    if (!failure.isEmpty())
        m_reportError(failure);
}

} // namespace vetrana
