/*
 * Turns rows into pages as a small state machine: start() resets one production, then step()
 * places the opening bands, one row or the closing bands at a time. Bands go through placeBand(),
 * which breaks the page when room runs out and keeps the running sums; only the page footer is
 * drawn directly, by finishPage(). Item texts are fetched while a band is drawn, so the row source
 * must still stand on the row being printed.
 */
#include "report/layout/ReportProducer.h"

#include "data/Clock.h"
#include "report/layout/ReportTexts.h"
#include "report/summary/NumberMask.h"

#include <utility>

namespace vetrana {

ReportProducer::ReportProducer(ReportTemplate &report, RowSource &rows,
                               const TextMeasurer &measurer, PageSink &sink,
                               BeforePrint beforePrint)
    : m_report(report)
    , m_rows(rows)
    , m_measurer(measurer)
    , m_sink(sink)
    , m_beforePrint(std::move(beforePrint))
{
}

void ReportProducer::start()
{
    if (m_beforePrint)
        m_beforePrint(m_report);
    m_sums.clear();
    // Each sum keeps a pointer to the template's own item, so the item list must not be rebuilt
    // during a production.
    for (const ItemSpec &item : m_report.items()) {
        if (item.kind == ItemKind::RunningSum)
            m_sums.push_back({&item, 0});
    }
    m_pageNumber = 0;
    m_finishedPages = 0;
    m_pageOpen = false;
    m_groupOpen = false;
    m_blankDetail = false;
    m_rowsDone = 0;
    m_rows.first();
    m_phase = Phase::Opening;
}

bool ReportProducer::step()
{
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Done:
        return false;
    case Phase::Opening:
        openReport();
        // With no rows, openReport() has already closed the report, so the first step is also the
        // last.
        return m_phase != Phase::Done;
    case Phase::Rows:
        if (m_rows.eof()) {
            closeReport();
            return false;
        }
        m_sink.beforeRow();
        if (m_sink.cancelled()) {
            // A cancelled production still hands on its open page, with the page footer but
            // without the summary.
            finishPage();
            m_phase = Phase::Done;
            return false;
        }
        placeRow();
        return true;
    }
    return false;
}

void ReportProducer::run()
{
    start();
    while (step()) { }
}

void ReportProducer::openReport()
{
    placeBand(BandId::QRBand1);
    if (m_rows.eof()) {
        // The empty layout: one blank detail row and a zero total.
        m_blankDetail = true;
        placeBand(BandId::QRBand2);
        m_blankDetail = false;
        closeReport();
        return;
    }
    placeBand(BandId::QRBand4);
    m_phase = Phase::Rows;
}

void ReportProducer::placeRow()
{
    // Read before next() moves on, to compare with the following row: values 1, 1, 2 give header,
    // row, row, footer, header, row, footer.
    const int group = m_rows.intValue(ReportTemplate::groupField);
    if (!m_groupOpen || group != m_groupValue) {
        m_groupOpen = true;
        m_groupValue = group;
        placeBand(BandId::QRGroup1);
    }
    placeBand(BandId::QRBand2);
    m_rows.next();
    if (m_rows.eof() || m_rows.intValue(ReportTemplate::groupField) != group)
        placeBand(BandId::QRBand_gf);
    ++m_rowsDone;
    reportProgress();
}

void ReportProducer::closeReport()
{
    placeBand(BandId::QRBand3);
    finishPage();
    m_phase = Phase::Done;
}

void ReportProducer::reportProgress()
{
    const int count = m_rows.recordCount();
    m_sink.progress(m_rowsDone * 100 / (count > 0 ? count : 1));
}

void ReportProducer::placeBand(BandId id)
{
    const BandSpec &band = m_report.band(id);
    if (!m_pageOpen) {
        startPage();
    } else if (!m_report.fitsAt(id, m_positionTenths)) {
        // The band is placed on the new page without a second test.
        finishPage();
        startPage();
    }
    if (band.kind == BandKind::Detail && !m_blankDetail)
        addRowToSums();
    appendBandOps(
        m_page, m_report, id, m_positionTenths / 10.0,
        [this](const ItemSpec &item) { return itemText(item); }, m_measurer);
    // A group's subtotal starts afresh once printed; the grand total never does.
    if (band.kind == BandKind::GroupFooter)
        resetSumsOf(id);
    m_positionTenths += band.advanceTenths;
    // The child is tested for room by itself: after a group footer ending at 2800 of 2825 tenths,
    // ChildBand3 needs 26, finds 25 and opens a new page.
    if (band.child)
        placeBand(*band.child);
}

void ReportProducer::startPage()
{
    ++m_pageNumber;
    PageStore *store = m_sink.pageStore();
    m_page.begin(store ? *store : m_packedForSink, m_report.page().sheetMm);
    m_pageOpen = true;
    m_positionTenths = qRound(m_report.page().marginMm * 10);
    // Page 1 gets its column headings from openReport(), below the title. m_pageOpen must be set
    // by now, or this nested call would start yet another page.
    if (m_pageNumber > 1)
        placeBand(BandId::QRBand4);
}

void ReportProducer::finishPage()
{
    if (!m_pageOpen)
        return;
    // Bypasses placeBand(), whose room test would fail this low on the sheet and start another
    // page.
    appendBandOps(
        m_page, m_report, BandId::QRBand5, m_report.pageFooterTopMm(),
        [this](const ItemSpec &item) { return itemText(item); }, m_measurer);
    m_page.finish();
    m_pageOpen = false;
    ++m_finishedPages;
    if (&m_page.store() == &m_packedForSink) {
        m_sink.addPage(m_packedForSink.page(0));
        m_packedForSink.clear();
    } else {
        m_sink.pageStored();
    }
}

void ReportProducer::addRowToSums()
{
    // A missing amount counts as 0. Groups of 10 and 20, then 5, print subtotals 30 and 5 and the
    // total 35.
    for (RunningSum &sum : m_sums)
        sum.value += m_rows.floatValue(sum.item->source).value_or(0);
}

void ReportProducer::resetSumsOf(BandId band)
{
    for (RunningSum &sum : m_sums) {
        if (sum.item->band == band)
            sum.value = 0;
    }
}

QString ReportProducer::itemText(const ItemSpec &item) const
{
    switch (item.kind) {
    case ItemKind::FixedText:
    case ItemKind::Subtitle:
        return item.source;
    case ItemKind::DataField:
        return m_blankDetail ? QString() : m_rows.displayText(item.source);
    case ItemKind::RunningSum:
        for (const RunningSum &sum : m_sums) {
            // Matched by address, so a copy of the item would print nothing.
            if (sum.item == &item)
                return formatNumberMask(sum.value);
        }
        return {};
    case ItemKind::DateTime:
        return footerDateTime(Clock::current().now());
    case ItemKind::PageNumber:
        return QString::number(m_pageNumber);
    }
    return {};
}

} // namespace vetrana
