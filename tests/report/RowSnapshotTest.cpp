#include "report/summary/RowSnapshot.h"

#include "SummaryFixture.h"
#include "report/summary/SummaryField.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A snapshot reads every field as the summary read it when it was taken, and keeps doing so
// after the scratch table is refreshed with other rows and the summary reopened on them.
TEST(RowSnapshot, ReadsAsTheSummaryDidWhateverBecomesOfItLater)
{
    test::SummaryFixture fixture(QLocale(QLocale::Hungarian, QLocale::Hungary));
    fixture.refresh({{1, s("Rekesz"), s("kék"), {}, {}, s("db"), 40, 1036000.25},
                     {-1, s("Raklap"), {}, {}, {}, s("db"), 3, 7500}});
    SummaryQuery &query = fixture.reopenSummary();
    QStringList fields;
    for (const SummaryField *field : query.fields())
        fields << field->fieldName();
    const auto readAll = [&](RowSource &rows) {
        QStringList seen;
        for (rows.first(); !rows.eof(); rows.next())
            for (const QString &field : fields) {
                const std::optional<double> number = rows.floatValue(field);
                seen << field + "=" + rows.displayText(field) + "|"
                        + (number ? QString::number(*number, 'g', 17) : QStringLiteral("-")) + "|"
                        + QString::number(rows.intValue(field));
            }
        return seen;
    };
    const QStringList before = readAll(query);
    RowSnapshot kept(query, fields);
    EXPECT_EQ(kept.recordCount(), 2);
    EXPECT_EQ(readAll(kept), before);

    fixture.refresh({{1, s("Hordó"), {}, {}, {}, s("db"), 1, 1}});
    fixture.reopenSummary();
    EXPECT_EQ(readAll(kept), before) << "the summary now holds other rows";
    EXPECT_TRUE(kept.displayText(QStringLiteral("nincs")).isEmpty()) << "a field it lacks";
}

} // namespace
} // namespace vetrana
