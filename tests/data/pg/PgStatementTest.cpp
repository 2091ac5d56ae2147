#include "data/pg/PgStatement.h"

#include <gtest/gtest.h>

namespace vetrana {
namespace {

TEST(PgStatement, NamedParametersBecomeNumberedOnesElsewhereTheTextStands)
{
    const struct
    {
        const char *sql;
        const char *text;
        QStringList names;
    } cases[] = {
        {"WHERE datum <= :datum", "WHERE datum <= $1", {"datum"}},
        {"x = :a AND y = :b AND z = :A", "x = $1 AND y = $2 AND z = $1", {"a", "b"}},
        {"SELECT :datum::date, a::text", "SELECT $1::date, a::text", {"datum"}},
        {"SELECT ':datum', \":datum\"", "SELECT ':datum', \":datum\"", {}},
        {"SELECT 'it''s :x' || :y", "SELECT 'it''s :x' || $1", {"y"}},
        {"SELECT E'\\' :x' || :y", "SELECT E'\\' :x' || $1", {"y"}},
        {"SELECT 1 -- :x\n, :y", "SELECT 1 -- :x\n, $1", {"y"}},
        {"SELECT /* :x */ :y", "SELECT /* :x */ $1", {"y"}},
        {"SELECT $$ :x $$, $tag$ :x $tag$, :y", "SELECT $$ :x $$, $tag$ :x $tag$, $1", {"y"}},
        {"SELECT arr[1:2], :_p1", "SELECT arr[1:2], $1", {"_p1"}},
        {"SELECT : x, a:", "SELECT : x, a:", {}},
        {"SELECT 'open :x", "SELECT 'open :x", {}},
    };
    for (const auto &c : cases) {
        const PgStatement statement = PgStatement::fromNamedParameters(c.sql);
        EXPECT_EQ(statement.text, c.text) << c.sql;
        EXPECT_EQ(statement.parameterNames, c.names) << c.sql;
    }
}

} // namespace
} // namespace vetrana
