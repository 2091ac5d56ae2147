#include "report/summary/DatabaseBreakdown.h"

#include "data/Error.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalQuery.h"
#include "report/summary/RowSource.h"
#include "report/summary/SummaryQuery.h"

#include <QStringList>

#include <cmath>

namespace vetrana {

namespace {

// The summary's grouping and order, with each slot's sums beside the group's; a slot without a
// row in the group sums to NULL. The slot numbers are the program's own integers.
QStringList slotSumsStatement(const QList<BreakdownSlot> &slots)
{
    QString columns = QStringLiteral("select sajat, sum(keszlet) as keszlet, "
                                     "sum(keszlet_ertek) as keszlet_ertek");
    for (const BreakdownSlot &slot : slots) {
        columns += QStringLiteral(", sum(case when adatbazis = %1 then keszlet end) as keszlet_%1"
                                  ", sum(case when adatbazis = %1 then keszlet_ertek end)"
                                  " as keszlet_ertek_%1")
                       .arg(slot.n);
    }
    return {
        columns,
        QStringLiteral("  from vetrana"),
        QStringLiteral("group by sajat, nev, sor2, sor3, sor4, mee"),
        QStringLiteral("order by sajat desc, nev, sor2, sor3, sor4, mee"),
    };
}

std::optional<double> optionalFloat(const LocalQuery &query, const QString &column)
{
    const QVariant value = query.value(column);
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

Error changedSinceSummary()
{
    return Error(QStringLiteral("Az adatbázisonkénti bontás nem készíthető el: a munkatábla az "
                                "összesítés óta megváltozott. Nyomtasson újra."));
}

// The same group's sums as the summary's, to within what a different order of adding could
// change (an infinite value or one that is no number the same on both sides); anything else is
// a table refreshed since.
bool sameSum(std::optional<double> summary, double slotSums)
{
    const double a = summary.value_or(0);
    if (a == slotSums || (std::isnan(a) && std::isnan(slotSums)))
        return true;
    return std::abs(a - slotSums) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(slotSums)});
}

// Adds the lines up as the report adds its running sums: in the report's order, a missing
// value counting as zero.
class Totals
{
public:
    explicit Totals(qsizetype slots)
        : m_slots(slots, 0.0)
    {
    }

    void add(const BreakdownLine &item)
    {
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            m_slots[i] += item.slots[i].value.value_or(0);
        m_total += item.total.value.value_or(0);
    }

    BreakdownLine line(BreakdownLine::Kind kind, const QString &name) const
    {
        BreakdownLine line{kind, name, {}, {}, {std::nullopt, m_total}};
        for (const double value : m_slots)
            line.slots.push_back({std::nullopt, value});
        return line;
    }

private:
    std::vector<double> m_slots;
    double m_total = 0;
};

BreakdownLine itemLine(const RowSource &summary, const LocalQuery &sums,
                       const QList<BreakdownSlot> &slots)
{
    BreakdownLine line{
        BreakdownLine::Kind::Item,
        fullNameWithoutTrailingBlanks(summary.displayText(QStringLiteral("nev_teljes"))),
        summary.displayText(QStringLiteral("mee")),
        {},
        {summary.floatValue(QStringLiteral("keszlet")),
         summary.floatValue(QStringLiteral("keszlet_ertek"))}};
    for (const BreakdownSlot &slot : slots) {
        line.slots.push_back({optionalFloat(sums, QStringLiteral("keszlet_%1").arg(slot.n)),
                              optionalFloat(sums, QStringLiteral("keszlet_ertek_%1").arg(slot.n))});
    }
    return line;
}

bool matches(const RowSource &summary, const LocalQuery &sums)
{
    return summary.intValue(QStringLiteral("sajat")) == sums.asInteger(QStringLiteral("sajat"))
        && sameSum(summary.floatValue(QStringLiteral("keszlet")),
                   sums.asFloat(QStringLiteral("keszlet")))
        && sameSum(summary.floatValue(QStringLiteral("keszlet_ertek")),
                   sums.asFloat(QStringLiteral("keszlet_ertek")));
}

} // namespace

QStringList breakdownHeader(const DatabaseBreakdown &breakdown)
{
    QStringList header{QStringLiteral("Név"), QStringLiteral("Mee")};
    for (const BreakdownSlot &slot : breakdown.slots)
        header << slot.label + QStringLiteral(": Készlet")
               << slot.label + QStringLiteral(": Készlet érték");
    header << QStringLiteral("Készlet") << QStringLiteral("Készlet érték");
    return header;
}

DatabaseBreakdown readDatabaseBreakdown(RowSource &summary, LocalDatabase &scratch,
                                        const QList<BreakdownSlot> &slots)
{
    LocalQuery sums;
    sums.setObjectName(QStringLiteral("Query_adatbazisonkent"));
    sums.setDatabase(&scratch);
    sums.setSql(slotSumsStatement(slots));
    sums.open();
    if (sums.recordCount() != summary.recordCount())
        throw changedSinceSummary();

    DatabaseBreakdown breakdown{slots, {}};
    using Kind = BreakdownLine::Kind;
    Totals grand(slots.size());
    summary.first();
    while (!summary.eof()) {
        const int ownership = summary.intValue(QStringLiteral("sajat"));
        const QString caption = summary.displayText(QStringLiteral("sajat_text"));
        breakdown.lines.push_back(
            {Kind::GroupCaption, caption, {}, std::vector<BreakdownAmount>(slots.size()), {}});
        Totals group(slots.size());
        for (; !summary.eof() && summary.intValue(QStringLiteral("sajat")) == ownership;
             summary.next(), sums.next()) {
            if (!matches(summary, sums))
                throw changedSinceSummary();
            breakdown.lines.push_back(itemLine(summary, sums, slots));
            group.add(breakdown.lines.back());
            grand.add(breakdown.lines.back());
        }
        breakdown.lines.push_back(
            group.line(Kind::Subtotal, caption + QStringLiteral(" összesen")));
    }
    breakdown.lines.push_back(grand.line(Kind::GrandTotal, QStringLiteral("Végösszesen:")));
    return breakdown;
}

} // namespace vetrana
