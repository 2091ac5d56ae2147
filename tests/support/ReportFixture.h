#pragma once

#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportTemplate.h"
#include "report/pages/Page.h"
#include "report/pages/PageSink.h"
#include "report/summary/MemoryRowSource.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace vetrana::test {

// Collects what a production hands out; can ask for cancel after some rows.
class CollectingSink : public PageSink
{
public:
    void addPage(Page page) override { pages.push_back(std::move(page)); }
    void progress(int percent) override { progressValues.push_back(percent); }
    void beforeRow() override { ++rowsAsked; }
    bool cancelled() const override { return cancelAfterRows && rowsAsked > *cancelAfterRows; }

    std::vector<Page> pages;
    std::vector<int> progressValues;
    int rowsAsked = 0;
    std::optional<int> cancelAfterRows;
};

// One summary row as the report reads it.
MemoryRowSource::Row stockRow(int sajat, const QString &name, double value, double quantity = 10,
                              const QString &mee = QStringLiteral("db"));
// count rows of one ownership, named "<prefix> 1", "<prefix> 2" ...
std::vector<MemoryRowSource::Row> stockRows(int sajat, int count, const QString &prefix,
                                            double value = 1);

// The text runs of a page, in order, with the text given.
std::vector<TextOp> textsOf(const Page &page, const QString &text);
// The top of the first text run with the text given, or nullopt.
std::optional<double> textTop(const Page &page, const QString &text);
// The tops of band backgrounds (fills spanning the band width) of a height.
std::vector<double> bandTops(const Page &page, double bandWidthMm, double heightMm);
// Whether a page holds a text run with the text given.
bool hasText(const Page &page, const QString &text);

// Produces a report from rows with the real measurer at printer resolution.
std::vector<Page> produce(const std::vector<MemoryRowSource::Row> &rows,
                          Orientation orientation = Orientation::Portrait,
                          CollectingSink *sink = nullptr);

inline const QString ownCaption = QStringLiteral("Saját göngyöleg készlet");
inline const QString othersCaption
    = QStringLiteral("Itt lévő, más tulajdonában levő göngyöleg készlet");

} // namespace vetrana::test
