/*
 * Checks that infinite and NaN values in summary rows are found and described in Hungarian by item
 * name and column.
 */
#include "report/summary/NonFiniteValues.h"

#include "report/summary/MemoryRowSource.h"

#include <gtest/gtest.h>
#include <limits>

namespace vetrana {
namespace {

MemoryRowSource::Row row(const QString &name, QVariant quantity, QVariant value)
{
    return {{QStringLiteral("nev_teljes"), name},
            {QStringLiteral("keszlet"), quantity},
            {QStringLiteral("keszlet_ertek"), value}};
}

TEST(NonFiniteValues, NamesEachInfiniteOrNotANumberValueByItsItem)
{
    const double inf = std::numeric_limits<double>::infinity();
    MemoryRowSource rows({
        row(QStringLiteral("Láda   "), 1, 10),
        row(QStringLiteral("Rekesz zöld  "), inf, std::numeric_limits<double>::quiet_NaN()),
        row(QStringLiteral("Raklap fa  "), QVariant(), -inf),
    });
    const std::vector<NonFiniteValue> found = nonFiniteValues(rows);
    QStringList described;
    for (const NonFiniteValue &value : found)
        described << describe(value);
    // The findings follow the rows, with the quantity before the value, so one row can give two.
    // The finite row gives none, nor does the null quantity of the third. The padding spaces after
    // the names are gone from the descriptions.
    EXPECT_EQ(described,
              (QStringList{QStringLiteral("„Rekesz zöld”: keszlet = végtelen"),
                           QStringLiteral("„Rekesz zöld”: keszlet_ertek = nem szám (NaN)"),
                           QStringLiteral("„Raklap fa”: keszlet_ertek = mínusz végtelen")}));
}

} // namespace
} // namespace vetrana
