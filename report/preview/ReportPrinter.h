#pragma once

#include "report/layout/ReportProducer.h"
#include "report/layout/ReportTemplate.h"
#include "report/preview/PrinterSettings.h"

#include <QDate>
#include <QObject>

#include <functional>

namespace vetrana {

struct DatabaseBreakdown;
class PageSink;
class PreviewWindow;
class RowSource;

// The report (QuickRep1): its template, the printer settings chosen for this run (never
// saved), the preview and printing. Only one production of pages runs at a time.
class ReportPrinter : public QObject
{
    Q_OBJECT

public:
    // Shows a failure to the user; the owner's standard error box.
    using ErrorReporter = std::function<void(const QString &message)>;
    // The rows' breakdown by database, read when a workbook is saved.
    using BreakdownSource = std::function<DatabaseBreakdown()>;

    explicit ReportPrinter(ErrorReporter reportError, QObject *parent = nullptr);
    ~ReportPrinter() override;

    // Opens the preview, produces the pages into it and returns once it has been closed or
    // the application is ending; returns at once while a production runs. The rows and the
    // hook are used again by every print from this preview, so they must stay as they are
    // while it is open. A valid settlement date names the preview and also offers saving the
    // rows as a workbook, built in the run's scratch folder, with the breakdown on its second
    // sheet when a source of it is given.
    void preview(RowSource &rows, ReportProducer::BeforePrint beforePrint,
                 QDate settlementDate = {}, BreakdownSource breakdown = {},
                 const QString &scratchFolder = {});

    // The system print dialog on the printer settings; confirming stores what was chosen, and
    // a change of orientation lays the preview's pages out again at once, so that the
    // preview shows what prints. A paper other than A4 is refused with a message.
    void printerSetup();
    // Prints for the stored printer as one job, with a progress window: the report produced
    // anew (its footers show the time of printing), or pages loaded from a file as they are;
    // does nothing while a production runs, outside a preview or with no printer installed.
    void print();

    bool producing() const { return m_producing; }
    const PrinterSettings &printerSettings() const { return m_settings; }
    void setPrinterSettings(const PrinterSettings &settings);
    ReportTemplate &reportTemplate() { return m_template; }
    // The preview open now (the latest one), if any.
    PreviewWindow *previewWindow() const;

private:
    // An open preview and what it was produced from; printing produces from it again, on
    // the layout the preview shows.
    struct Session
    {
        PreviewWindow &window;
        RowSource &rows;
        ReportProducer::BeforePrint beforePrint;
        ReportTemplate layout;
        // The printer setup changed the orientation while the pages were produced.
        bool layOutAgain = false;
    };

    // Every production: the session's rows into the sink, laid out at the layout resolution
    // whatever the sink's own (so the preview shows what prints), one row at a time while
    // window messages are handled, until the last page is handed on, the sink cancels or the
    // application ends. Returns the failure's text, empty when none.
    QString produce(Session &session, PageSink &sink);
    // Produces the session's pages into its window, again from the start as long as the
    // orientation changes meanwhile.
    void produceIntoWindow(Session &session);
    void printFrom(Session &session);
    void setupPrinterFor(Session *session);
    // The session's pages on the stored orientation: produced again now, or, while they are
    // being produced, as soon as that production has stopped.
    void followOrientation(Session &session);
    // The stored settings, on the default printer when the stored one is gone.
    PrinterSettings settingsForAvailablePrinter() const;
    Orientation storedOrientation() const;
    void useOrientationOfSettings();

    ErrorReporter m_reportError;
    ReportTemplate m_template;
    PrinterSettings m_settings;
    bool m_producing = false;
    Session *m_session = nullptr;
};

} // namespace vetrana
