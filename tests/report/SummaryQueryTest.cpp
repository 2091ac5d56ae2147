#include "SummaryFixture.h"
#include "data/Error.h"
#include "data/local/SqliteConnection.h"
#include "report/summary/SummaryField.h"

#include <gtest/gtest.h>

namespace {

using vetrana::ScratchRow;
using vetrana::SummaryField;
using vetrana::SummaryQuery;
using vetrana::test::SummaryFixture;
using vetrana::test::SummaryRow;

const QString own = QStringLiteral("Saját göngyöleg készlet");
const QString others = QStringLiteral("Itt lévő, más tulajdonában levő göngyöleg készlet");

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Expected
{
    int sajat;
    const char *nev;
    const char *sor2;
    const char *mee;
    double keszlet;
    double keszletErtek;
};

struct GroupingCase
{
    const char *name;
    std::vector<ScratchRow> scratch;
    std::vector<Expected> summary;
};

std::vector<GroupingCase> groupingCases()
{
    return {
        {"OwnPackagingOnly",
         {{1, s("Rekesz"), {}, {}, {}, s("db"), 3, 300},
          {1, s("Raklap"), {}, {}, {}, s("db"), 2, 20}},
         {{1, "Raklap", "", "db", 2, 20}, {1, "Rekesz", "", "db", 3, 300}}},
        {"SameItemFromTwoDatabasesIsSummed",
         {{1, s("EUR raklap"), s("fa"), {}, {}, s("db"), 10, 1500.25},
          {1, s("EUR raklap"), s("fa"), {}, {}, s("db"), 5, 749.75}},
         {{1, "EUR raklap", "fa", "db", 15, 2250}}},
        {"SameTextsDifferentOwnershipOwnFirst",
         {{-1, s("Láda"), {}, {}, {}, s("db"), 4, 40}, {1, s("Láda"), {}, {}, {}, s("db"), 1, 10}},
         {{1, "Láda", "", "db", 1, 10}, {-1, "Láda", "", "db", 4, 40}}},
        {"RowsDifferingOnlyInUnitStaySeparate",
         {{1, s("Rekesz"), {}, {}, {}, s("kg"), 7, 70},
          {1, s("Rekesz"), {}, {}, {}, s("db"), 1, 10}},
         {{1, "Rekesz", "", "db", 1, 10}, {1, "Rekesz", "", "kg", 7, 70}}},
        {"EmptyDescriptionComesFirst",
         {{1, s("Rekesz"), s("sörös"), {}, {}, s("db"), 1, 10},
          {1, s("Rekesz"), {}, {}, {}, s("db"), 2, 20}},
         {{1, "Rekesz", "", "db", 2, 20}, {1, "Rekesz", "sörös", "db", 1, 10}}},
        {"EmptyTextGroupsOnlyWithEmptyText",
         {{1, s("Rekesz"), {}, {}, {}, s("db"), 1, 1},
          {1, s("Rekesz"), {}, s("kék"), {}, s("db"), 2, 2},
          {1, s("Rekesz"), {}, {}, {}, s("db"), 4, 4}},
         {{1, "Rekesz", "", "db", 5, 5}, {1, "Rekesz", "", "db", 2, 2}}},
        {"TextsDifferingInCaseOrAccentStaySeparate",
         {{1, s("alma"), {}, {}, {}, s("db"), 1, 1},
          {1, s("Alma"), {}, {}, {}, s("db"), 2, 2},
          {1, s("Álma"), {}, {}, {}, s("db"), 4, 4},
          {1, s("Alma"), {}, {}, {}, s("db"), 8, 8}},
         {{1, "alma", "", "db", 1, 1}, {1, "Alma", "", "db", 10, 10}, {1, "Álma", "", "db", 4, 4}}},
        {"TextsCutByTheTableWidthsBecomeOneRow",
         {{1, s("Rekesz"), {}, {}, s("12345678901234567890-A"), s("darabszám1-x"), 1, 1},
          {1, s("Rekesz"), {}, {}, s("12345678901234567890-B"), s("darabszám1-y"), 2, 2}},
         {{1, "Rekesz", "", "darabszám1", 3, 3}}},
    };
}

void PrintTo(const GroupingCase &c, std::ostream *os)
{
    *os << c.name;
}

class SummaryGrouping : public ::testing::TestWithParam<GroupingCase>
{
};

TEST_P(SummaryGrouping, SumsPerOwnershipAndItemInReportOrder)
{
    SummaryFixture fixture;
    fixture.refresh(GetParam().scratch);
    fixture.reopenSummary();
    const std::vector<SummaryRow> rows = fixture.summaryRows();
    const std::vector<Expected> &expected = GetParam().summary;
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(fixture.query.recordCount(), int(expected.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].sajat, expected[i].sajat);
        EXPECT_EQ(rows[i].nev, s(expected[i].nev));
        EXPECT_EQ(rows[i].sor2, s(expected[i].sor2));
        EXPECT_EQ(rows[i].mee, s(expected[i].mee));
        EXPECT_DOUBLE_EQ(rows[i].keszlet, expected[i].keszlet);
        EXPECT_DOUBLE_EQ(rows[i].keszletErtek, expected[i].keszletErtek);
        EXPECT_EQ(rows[i].sajatText, expected[i].sajat == 1 ? own : others);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SummaryGrouping, ::testing::ValuesIn(groupingCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SummaryQuery, EmptyScratchTableGivesNoRows)
{
    SummaryFixture fixture;
    fixture.refresh({});
    SummaryQuery &query = fixture.reopenSummary();
    EXPECT_TRUE(query.active());
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.recordCount(), 0);
    EXPECT_EQ(query.displayText(QStringLiteral("nev_teljes")), QString());
    EXPECT_EQ(query.floatValue(QStringLiteral("keszlet_ertek")), std::nullopt);
}

TEST(SummaryQuery, OrdersNamesAsAHungarianReaderExpects)
{
    const QStringList expected = {QString(), s("Ábra"), s("Alma"), s("cukor"), s("csavar"),
                                  s("dió"),  s("Oda"),  s("Ö"),    s("Ő"),     s("Zsák")};
    SummaryFixture fixture(QLocale(QLocale::Hungarian, QLocale::Hungary));
    std::vector<ScratchRow> scratch;
    for (int i : {9, 3, 0, 7, 5, 1, 8, 4, 2, 6})
        scratch.push_back({1, expected[i], {}, {}, {}, s("db"), 1, 1});
    scratch.push_back({-1, s("Alma"), {}, {}, {}, s("db"), 1, 1});
    fixture.refresh(scratch);
    fixture.reopenSummary();
    QStringList names;
    for (const SummaryRow &row : fixture.summaryRows())
        names << row.nev;
    EXPECT_EQ(names, expected + QStringList{s("Alma")});
}

TEST(SummaryQuery, SumsShowThroughTheNumberMaskAndStayUnrounded)
{
    struct MaskCase
    {
        const char *nev;
        double first;
        double second;
        double sum;
        const char *shown;
    };
    const MaskCase cases[] = {
        {"A", 1.25, 1.25, 2.5, "3"},
        {"B", -1000.5, -234.125, -1234.625, "-1\u00a0235"},
        {"C", -0.25, -0.125, -0.375, "0"},
        {"D", 999999.25, 0.25, 999999.5, "1\u00a0000\u00a0000"},
    };
    SummaryFixture fixture(QLocale(QLocale::Hungarian, QLocale::Hungary));
    std::vector<ScratchRow> scratch;
    for (const MaskCase &c : cases) {
        scratch.push_back({1, s(c.nev), {}, {}, {}, s("db"), c.first, c.first});
        scratch.push_back({1, s(c.nev), {}, {}, {}, s("db"), c.second, c.second});
    }
    fixture.refresh(scratch);
    SummaryQuery &query = fixture.reopenSummary();
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.nev);
        ASSERT_FALSE(query.eof());
        EXPECT_EQ(query.displayText(QStringLiteral("keszlet")), s(c.shown));
        EXPECT_EQ(query.displayText(QStringLiteral("keszlet_ertek")), s(c.shown));
        EXPECT_EQ(query.floatValue(QStringLiteral("keszlet_ertek")), c.sum);
        query.next();
    }
    EXPECT_TRUE(query.eof());
}

TEST(SummaryQuery, NumbersUseTheEnglishSeparatorUnderEnglishSettings)
{
    SummaryFixture fixture(QLocale(QLocale::English, QLocale::UnitedStates));
    fixture.refresh({{1, s("A"), {}, {}, {}, s("db"), -1000.3, -234.3}});
    SummaryQuery &query = fixture.reopenSummary();
    EXPECT_EQ(query.displayText(QStringLiteral("keszlet")), QStringLiteral("-1,000"));
    EXPECT_EQ(query.displayText(QStringLiteral("keszlet_ertek")), QStringLiteral("-234"));
}

TEST(SummaryFullName, JoinsWithEverySeparator)
{
    struct NameCase
    {
        const char *nev, *sor2, *sor3, *sor4, *joined;
    };
    const NameCase cases[] = {
        {"Rekesz", "sörös", "kék", "20 db", "Rekesz sörös kék 20 db"},
        {"Rekesz", "", "", "", "Rekesz   "},
        {"Rekesz", "", "kék", "x", "Rekesz  kék x"},
        {"", "", "", "", "   "},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(vetrana::summaryFullName(s(c.nev), s(c.sor2), s(c.sor3), s(c.sor4)), s(c.joined));
}

TEST(SummaryQuery, FullNameOfFullTextsKeepsItsFirst200Characters)
{
    const QString nev = QString(99, QChar(u'N')) + s("Ő");
    const QString sor2 = QString(100, QChar(u'2'));
    const QString sor3 = QString(100, QChar(u'3'));
    const QString sor4 = QString(20, QChar(u'4'));
    const QString joined = vetrana::summaryFullName(nev, sor2, sor3, sor4);
    ASSERT_EQ(joined.size(), 323);

    SummaryFixture fixture;
    fixture.refresh({{1, nev, sor2, sor3, sor4, s("db"), 1, 1}});
    SummaryQuery &query = fixture.reopenSummary();
    EXPECT_EQ(query.displayText(QStringLiteral("nev_teljes")), joined.left(200));
    EXPECT_EQ(query.displayText(QStringLiteral("nev")), nev);
}

TEST(SummaryQuery, CalcFieldsHandlerRunsForEveryFetchedRowBeforeItIsRead)
{
    SummaryFixture fixture;
    fixture.refresh(
        {{1, s("A"), {}, {}, {}, s("db"), 1, 1}, {-1, s("B"), {}, {}, {}, s("db"), 2, 2}});
    QStringList seen;
    fixture.query.setCalcFieldsHandler([&seen](SummaryQuery &query) {
        seen << query.fieldByName(QStringLiteral("nev"))->asString();
        if (seen.size() == 1)
            query.fieldByName(QStringLiteral("sajat_text"))->setAsString(QStringLiteral("first"));
    });
    SummaryQuery &query = fixture.reopenSummary();
    EXPECT_EQ(seen, QStringList{QStringLiteral("A")});
    EXPECT_EQ(query.displayText(QStringLiteral("sajat_text")), QStringLiteral("first"));
    query.next();
    // Calculated fields start empty for every fetched row.
    EXPECT_EQ(query.displayText(QStringLiteral("sajat_text")), QString());
    query.first();
    query.next();
    EXPECT_EQ(seen, (QStringList{s("A"), s("B"), s("A"), s("B")}));

    fixture.query.setCalcFieldsHandler(&SummaryQuery::calcFields);
    query.first();
    EXPECT_EQ(query.displayText(QStringLiteral("sajat_text")), own);
    EXPECT_EQ(query.displayText(QStringLiteral("nev_teljes")), QStringLiteral("A   "));
}

TEST(SummaryQuery, KeepsItsRowsWhileTheScratchTableIsRefilled)
{
    SummaryFixture fixture;
    fixture.refresh({{1, s("A"), {}, {}, {}, s("db"), 1, 1}});
    fixture.reopenSummary();
    fixture.refresh(
        {{1, s("B"), {}, {}, {}, s("db"), 2, 2}, {1, s("C"), {}, {}, {}, s("db"), 3, 3}});
    ASSERT_EQ(fixture.summaryRows().size(), 1u);
    EXPECT_EQ(fixture.summaryRows()[0].nev, s("A"));

    fixture.reopenSummary();
    EXPECT_EQ(fixture.summaryRows().size(), 2u);
}

TEST(SummaryQuery, ReadsNothingOnceClosedOrItsDatabaseCloses)
{
    SummaryFixture fixture;
    fixture.refresh({{1, s("A"), {}, {}, {}, s("db"), 1, 1}});
    SummaryQuery &query = fixture.reopenSummary();
    ASSERT_EQ(query.displayText(QStringLiteral("nev")), s("A"));
    fixture.database.close();
    EXPECT_FALSE(query.active());
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.displayText(QStringLiteral("nev")), QString());
    EXPECT_EQ(query.intValue(QStringLiteral("sajat")), 0);
}

TEST(SummaryQuery, UnknownFieldReadsEmptyAndFailsByName)
{
    SummaryFixture fixture;
    fixture.refresh({{1, s("A"), {}, {}, {}, s("db"), 1, 1}});
    SummaryQuery &query = fixture.reopenSummary();
    EXPECT_EQ(query.displayText(QStringLiteral("fifo_osszeg")), QString());
    EXPECT_EQ(query.floatValue(QStringLiteral("fifo_osszeg")), std::nullopt);
    try {
        query.fieldByName(QStringLiteral("fifo_osszeg"));
        FAIL() << "no error";
    } catch (const vetrana::Error &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Query_ossz: Field 'fifo_osszeg' not found"));
    }
}

TEST(SummaryQuery, ReadsTheScratchTableOnAReopenedDatabase)
{
    SummaryFixture fixture;
    fixture.refresh({{1, s("A"), {}, {}, {}, s("db"), 1, 1}});
    fixture.database.close();
    fixture.database.open();
    fixture.reopenSummary();
    EXPECT_EQ(fixture.summaryRows().size(), 1u);
}

TEST(SummaryQuery, MissingScratchTableFailsToOpenAndStaysClosed)
{
    SummaryFixture fixture;
    fixture.database.connection().exec(QStringLiteral("drop table vetrana.vetrana"));
    EXPECT_THROW(fixture.query.open(), vetrana::Error);
    EXPECT_FALSE(fixture.query.active());
    EXPECT_TRUE(fixture.query.eof());
}

TEST(SummaryQuery, DeclaresItsTenFieldsAsNamedComponents)
{
    struct Declared
    {
        const char *objectName;
        SummaryField::Kind kind;
        SummaryField::Type type;
        int width;
        bool masked;
    };
    using K = SummaryField::Kind;
    using T = SummaryField::Type;
    const Declared declared[] = {
        {"Query_ossznev", K::Data, T::String, 100, false},
        {"Query_osszsor2", K::Data, T::String, 100, false},
        {"Query_osszsor3", K::Data, T::String, 100, false},
        {"Query_osszsor4", K::Data, T::String, 20, false},
        {"Query_osszmee", K::Data, T::String, 10, false},
        {"Query_osszsajat", K::Data, T::Integer, 0, false},
        {"Query_osszkeszlet", K::Data, T::Float, 0, true},
        {"Query_osszkeszlet_ertek", K::Data, T::Float, 0, true},
        {"Query_ossznev_teljes", K::Calculated, T::String, 200, false},
        {"Query_osszsajat_text", K::Calculated, T::String, 100, false},
    };
    SummaryQuery query;
    EXPECT_EQ(query.objectName(), QStringLiteral("Query_ossz"));
    ASSERT_EQ(query.fields().size(), 10);
    for (std::size_t i = 0; i < std::size(declared); ++i) {
        const Declared &d = declared[i];
        SCOPED_TRACE(d.objectName);
        auto *field = query.findChild<SummaryField *>(QLatin1String(d.objectName));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(query.fields()[qsizetype(i)], field);
        EXPECT_EQ(field->kind(), d.kind);
        EXPECT_EQ(field->type(), d.type);
        EXPECT_EQ(field->width(), d.width);
        EXPECT_EQ(field->displayFormat(),
                  d.masked ? QStringLiteral("###,###,###,###,###,##0") : QString());
    }
}

} // namespace
