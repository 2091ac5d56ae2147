#include "data/local/LocalQuery.h"

#include "LocalFixture.h"
#include "data/Error.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

using LocalQueryTest = test::LocalFixture;

TEST_F(LocalQueryTest, KeepsItsRowsWhileTheTableIsEmptiedAndRefilled)
{
    table.open();
    appendNames({"alma", "körte"});
    table.close();
    query.setSql({"select nev, count(*) as db", "  from t", "group by nev", "order by nev", ""});
    query.open();

    table.emptyTable();
    table.open();
    appendNames({"szilva"});
    table.close();

    ASSERT_EQ(query.recordCount(), 2);
    EXPECT_EQ(query.asString("nev"), "alma");
    query.next();
    EXPECT_EQ(query.asString("nev"), "körte");
    query.close();
    query.open();
    ASSERT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.asString("nev"), "szilva");
}

// Read forward only, it gives the same rows in the same order, once or again from first().
TEST_F(LocalQueryTest, ReadForwardOnlyGivesTheSameRowsAndAgainFromTheFirst)
{
    table.open();
    appendNames({"körte", "alma", "szilva", "alma"});
    table.close();
    const QStringList sql{"select nev, count(*) as db from t group by nev order by nev"};
    const auto readAll = [this] {
        QStringList seen;
        for (query.first(); !query.eof(); query.next())
            seen << query.asString("nev") + u':' + query.asString("db");
        return seen;
    };
    query.setSql(sql);
    query.open();
    const QStringList held = readAll();
    query.setForwardOnly(true);
    query.open();
    EXPECT_EQ(query.recordCount(), -1);
    EXPECT_EQ(readAll(), held);
    // Counted once read to the end.
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_EQ(readAll(), held);
    EXPECT_EQ(held, (QStringList{"alma:2", "körte:1", "szilva:1"}));
    query.first();
    query.prior();
    EXPECT_EQ(query.asString("nev"), "alma");
    for (query.first(); !query.eof(); query.next()) { }
    EXPECT_THROW(query.value("nev"), Error);
}

TEST_F(LocalQueryTest, MovesOverItsRowsAndStopsAtBothEnds)
{
    table.open();
    appendNames({"a", "b"});
    table.close();
    query.setSql({"select nev from t order by nev"});
    query.open();
    EXPECT_TRUE(query.bof());
    query.prior();
    EXPECT_EQ(query.asString("nev"), "a");
    query.next();
    query.next();
    EXPECT_TRUE(query.eof());
    query.next();
    EXPECT_EQ(query.recNo(), 2);
    query.prior();
    EXPECT_EQ(query.asString("nev"), "b");
    query.first();
    EXPECT_EQ(query.asString("nev"), "a");
}

TEST_F(LocalQueryTest, AQueryWithoutRowsIsAtItsEndAtOnce)
{
    query.setSql({"select nev, sum(ertek) as ertek from t group by nev"});
    query.open();
    EXPECT_TRUE(query.active());
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.recordCount(), 0);
    EXPECT_EQ(query.fieldNames(), (QStringList{"nev", "ertek"}));
    EXPECT_EQ(query.fieldIndex("ERTEK"), 1);
    EXPECT_EQ(query.fieldIndex("nincs"), -1);
}

TEST_F(LocalQueryTest, ReadingFailsWithAMessage)
{
    table.open();
    appendNames({"a"});
    table.close();
    query.setSql({"select nev from t"});
    const struct
    {
        const char *name;
        std::function<void()> read;
        QString message;
    } cases[] = {
        {"closed", [&] { query.value("nev"); },
         "Query_test: Cannot perform this operation on a closed dataset"},
        {"unknown field",
         [&] {
             query.open();
             query.value("nincs");
         },
         "Query_test: Field 'nincs' not found"},
        {"past the end",
         [&] {
             query.open();
             query.next();
             query.value("nev");
         },
         "Query_test: No current record"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        query.close();
        try {
            c.read();
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(LocalQueryTest, AStatementTheEngineRejectsFailsWithItsMessageAndLeavesTheQueryClosed)
{
    query.setSql({"select nev from nincs_ilyen"});
    try {
        query.open();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "no such table: nincs_ilyen");
    }
    EXPECT_FALSE(query.active());
}

TEST_F(LocalQueryTest, OpeningWithoutAnOpenDatabaseFails)
{
    database.close();
    query.setSql({"select 1"});
    EXPECT_THROW(query.open(), Error);
    EXPECT_FALSE(query.active());
}

} // namespace
} // namespace vetrana
