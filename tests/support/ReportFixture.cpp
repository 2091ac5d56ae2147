#include "tests/support/ReportFixture.h"

#include "report/layout/ReportProducer.h"

#include <QtMath>

namespace vetrana::test {

MemoryRowSource::Row stockRow(int sajat, const QString &name, double value, double quantity,
                              const QString &mee)
{
    return {{"sajat", sajat},
            {"nev_teljes", name},
            {"mee", mee},
            {"keszlet", quantity},
            {"keszlet_ertek", value},
            {"sajat_text", sajat == 1 ? ownCaption : othersCaption}};
}

std::vector<MemoryRowSource::Row> stockRows(int sajat, int count, const QString &prefix,
                                            double value)
{
    std::vector<MemoryRowSource::Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(stockRow(sajat, prefix + QLatin1Char(' ') + QString::number(i), value));
    return rows;
}

std::vector<TextOp> textsOf(const Page &page, const QString &text)
{
    std::vector<TextOp> found;
    for (const PageOp &op : page.ops) {
        if (const auto *run = std::get_if<TextOp>(&op); run && run->text == text)
            found.push_back(*run);
    }
    return found;
}

std::optional<double> textTop(const Page &page, const QString &text)
{
    const auto found = textsOf(page, text);
    return found.empty() ? std::nullopt : std::optional<double>(found.front().anchorMm.y());
}

bool hasText(const Page &page, const QString &text)
{
    return !textsOf(page, text).empty();
}

std::vector<double> bandTops(const Page &page, double bandWidthMm, double heightMm)
{
    std::vector<double> tops;
    for (const PageOp &op : page.ops) {
        const auto *fill = std::get_if<FillOp>(&op);
        if (fill && qFuzzyCompare(fill->rectMm.width(), bandWidthMm)
            && qFuzzyCompare(fill->rectMm.height(), heightMm))
            tops.push_back(fill->rectMm.top());
    }
    return tops;
}

std::vector<Page> produce(const std::vector<MemoryRowSource::Row> &rows, Orientation orientation,
                          CollectingSink *sink)
{
    CollectingSink ownSink;
    CollectingSink &target = sink ? *sink : ownSink;
    ReportTemplate report(orientation);
    MemoryRowSource source(rows);
    const FontMetricsMeasurer measurer(1200);
    ReportProducer producer(report, source, measurer, target);
    producer.run();
    return target.pages;
}

} // namespace vetrana::test
