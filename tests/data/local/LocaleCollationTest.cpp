#include "data/local/LocaleCollation.h"

#include "LocalFixture.h"

#include <QLocale>

#include <algorithm>
#include <gtest/gtest.h>

namespace vetrana {
namespace {

struct OrderCase
{
    const char *name;
    QLocale locale;
    QStringList ordered;
};

void PrintTo(const OrderCase &c, std::ostream *out)
{
    *out << c.name;
}

const OrderCase orderCases[] = {
    {"hungarian",
     QLocale(QLocale::Hungarian, QLocale::Hungary),
     {"", "Ábra", "Alma", "cukor", "csavar", "dió", "Oda", "Ö", "Ő", "Zsák"}},
    // "cs" is no letter of its own, and Ö is an O with an accent, so Ö comes before Oda.
    {"english",
     QLocale(QLocale::English, QLocale::UnitedStates),
     {"", "Ábra", "Alma", "csavar", "cukor", "dió", "Ö", "Oda", "Zsák"}},
};

class OrderByLocale : public test::LocalFixture, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(OrderByLocale, OrderByATextColumnFollowsTheLocaleOfTheOpening)
{
    const OrderCase &c = GetParam();
    database.close();
    QLocale::setDefault(c.locale);
    database.open();
    QStringList shuffled = c.ordered;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 3, shuffled.end());
    table.open();
    appendNames(shuffled);
    table.close();

    EXPECT_EQ(names(QStringLiteral("select nev from t order by nev")), c.ordered);
}

INSTANTIATE_TEST_SUITE_P(Locales, OrderByLocale, ::testing::ValuesIn(orderCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LocaleCollation, OnlyIdenticalTextsAreEqualAndTheOrderIsAntisymmetric)
{
    const LocaleCollation hungarian(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // Pairs the collator itself may find equal: the same letter composed and decomposed,
    // a text and one with an ignorable character in it.
    const QString pairs[][2] = {
        {QStringLiteral("ö"), QStringLiteral("o\u0308")},
        {QStringLiteral("alma"), QStringLiteral("al\u00adma")},
        {QStringLiteral("alma"), QStringLiteral("al\u200bma")},
        {QStringLiteral(""), QStringLiteral("\u200b")},
        {QStringLiteral("Alma"), QStringLiteral("alma")},
    };
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair[1].toStdString());
        EXPECT_EQ(hungarian.compare(pair[0], pair[0]), 0);
        const int forth = hungarian.compare(pair[0], pair[1]);
        EXPECT_NE(forth, 0);
        EXPECT_EQ(hungarian.compare(pair[1], pair[0]), -forth);
    }
}

// The kept sort keys order texts as the collator compares them, on the first comparison of
// a text and on every later one.
TEST(LocaleCollation, KeptSortKeysOrderAsTheCollator)
{
    const QLocale locale(QLocale::Hungarian, QLocale::Hungary);
    const LocaleCollation hungarian(locale);
    QCollator collator(locale);
    const QStringList texts = {
        "",      "\u200b", " ",      "0",      "10", "9",        "Alma", "alma", "Ábra",
        "ablak", "cukor",  "csavar", "Csavar", "cz", "dzsungel", "dz",   "Ö",    "o\u0308",
        "Oda",   "Ő",      "ly",     "lyuk",   "lz", "sz",       "szál", "Zsák", "zz",
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &a : texts) {
            for (const QString &b : texts) {
                const int byCollator = collator.compare(a, b);
                const int expected = a == b ? 0
                    : byCollator != 0       ? byCollator
                                            : QString::compare(a, b);
                EXPECT_EQ(hungarian.compare(a, b) > 0, expected > 0)
                    << a.toStdString() << " " << b.toStdString();
                EXPECT_EQ(hungarian.compare(a, b) < 0, expected < 0)
                    << a.toStdString() << " " << b.toStdString();
            }
        }
    }
}

TEST(LocaleCollation, TheEmptyTextComesFirst)
{
    const LocaleCollation hungarian(QLocale(QLocale::Hungarian, QLocale::Hungary));
    for (const QString &text :
         {QStringLiteral(" "), QStringLiteral("\u200b"), QStringLiteral("0"), QStringLiteral("A")})
        EXPECT_LT(hungarian.compare(QString(), text), 0) << text.toStdString();
}

using GroupByText = test::LocalFixture;

TEST_F(GroupByText, TextsThatDifferInAnyWayStayApart)
{
    const QStringList stored = {
        "alma", "Alma", "alma", "ö", "o\u0308", "ö", "al\u200bma", "",
    };
    table.open();
    appendNames(stored);
    table.close();

    query.setSql({"select nev, count(*) as db from t group by nev order by nev"});
    query.open();
    QMap<QString, int> counts;
    for (; !query.eof(); query.next())
        counts[query.asString("nev")] = query.asInteger("db");
    const QMap<QString, int> expected = {
        {"alma", 2}, {"Alma", 1}, {"ö", 2}, {"o\u0308", 1}, {"al\u200bma", 1}, {"", 1},
    };
    EXPECT_EQ(counts, expected);
}

} // namespace
} // namespace vetrana
