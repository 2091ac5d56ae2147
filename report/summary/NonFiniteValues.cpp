/*
 * Walks a row source once, collects its infinite and NaN figures, and words them for a warning.
 * The walk leaves the source after its last row, so a caller that reads on must call first()
 * again.
 */
#include "report/summary/NonFiniteValues.h"

#include "report/summary/RowSource.h"
#include "report/summary/SummaryQuery.h"

#include <cmath>

namespace vetrana {

std::vector<NonFiniteValue> nonFiniteValues(RowSource &rows)
{
    std::vector<NonFiniteValue> found;
    for (rows.first(); !rows.eof(); rows.next()) {
        for (const QString &field : {QStringLiteral("keszlet"), QStringLiteral("keszlet_ertek")}) {
            const std::optional<double> value = rows.floatValue(field);
            if (!value || std::isfinite(*value))
                continue;
            found.push_back(
                {fullNameWithoutTrailingBlanks(rows.displayText(QStringLiteral("nev_teljes"))),
                 field, *value});
        }
    }
    return found;
}

QString describe(const NonFiniteValue &value)
{
    // NaN is tested first because it compares false with 0 and would otherwise be worded as minus
    // infinity.
    const QString what = std::isnan(value.value) ? QStringLiteral("nem szám (NaN)")
        : value.value > 0                        ? QStringLiteral("végtelen")
                                                 : QStringLiteral("mínusz végtelen");
    return QStringLiteral("„%1”: %2 = %3").arg(value.item, value.field, what);
}

} // namespace vetrana
