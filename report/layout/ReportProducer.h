#pragma once

#include "report/layout/BandOps.h"
#include "report/layout/ReportTemplate.h"
#include "report/layout/TextMeasurer.h"
#include "report/pages/Page.h"
#include "report/pages/PageSink.h"
#include "report/pages/PageStore.h"
#include "report/summary/RowSource.h"

#include <functional>
#include <vector>

namespace vetrana {

// Produces the pages of a report from its rows and hands each finished page to the sink.
// A production can run at once (run()) or one row at a time (start(), then step() until it
// returns false), so a window can drive it from its own event loop.
class ReportProducer
{
public:
    // Runs at the start of every production, before the first band (QuickRep1BeforePrint).
    using BeforePrint = std::function<void(ReportTemplate &)>;

    ReportProducer(ReportTemplate &report, RowSource &rows, const TextMeasurer &measurer,
                   PageSink &sink, BeforePrint beforePrint = {});

    void start();
    // Places the next row, or the closing bands; false once the last page has been handed on.
    bool step();
    void run();

    // Pages handed to the sink so far in this production.
    int pageCount() const { return m_finishedPages; }
    bool running() const { return m_phase != Phase::Idle && m_phase != Phase::Done; }

private:
    enum class Phase { Idle, Opening, Rows, Done };

    void openReport();
    void placeRow();
    void closeReport();
    void placeBand(BandId id);
    void startPage();
    void finishPage();
    QString itemText(const ItemSpec &item) const;
    void addRowToSums();
    void resetSumsOf(BandId band);
    void reportProgress();

    struct RunningSum
    {
        const ItemSpec *item;
        double value;
    };

    ReportTemplate &m_report;
    RowSource &m_rows;
    const TextMeasurer &m_measurer;
    PageSink &m_sink;
    BeforePrint m_beforePrint;

    // One production's state.
    Phase m_phase = Phase::Idle;
    PageInProgress m_page;
    // Where pages are packed for a sink that takes them as values.
    PageStore m_packedForSink;
    bool m_pageOpen = false;
    int m_pageNumber = 0;
    int m_finishedPages = 0;
    int m_positionTenths = 0;
    std::vector<RunningSum> m_sums;
    bool m_groupOpen = false;
    int m_groupValue = 0;
    bool m_blankDetail = false;
    int m_rowsDone = 0;
};

} // namespace vetrana
