#include "data/pg/PgQuery.h"

#include "PgTestDatabase.h"
#include "data/Error.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgField.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vetrana::test {
namespace {

class PgQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = freshDatabase();
        connection = connectionTo(database);
        query.setObjectName("ZQuery1");
        query.setConnection(connection.get());
    }

    QString errorOf(const QStringList &sql)
    {
        query.close();
        query.setSql(sql);
        try {
            query.open();
        } catch (const Error &error) {
            EXPECT_FALSE(query.active());
            return error.message();
        }
        return QStringLiteral("(no error)");
    }

    QString database;
    std::unique_ptr<PgConnection> connection;
    PgQuery query;
};

TEST_F(PgQueryTest, BindsFieldsByNameAndReadsRowByRow)
{
    PgField *nev = query.addStringField("ZQuery1nev", "nev", 100);
    PgField *keszlet = query.addFloatField("ZQuery1keszlet", "keszlet");
    query.setSql({"SELECT k AS keszlet, 'unused' AS extra, n AS NEV",
                  "  FROM (VALUES (1, 'EUR raklap'), (-2.5, 'sörösrekesz')) AS t(k, n)",
                  "  ORDER BY k DESC"});
    query.open();
    ASSERT_TRUE(query.active());
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_EQ(query.findChild<PgField *>("ZQuery1nev"), nev);
    EXPECT_EQ(query.fieldByName("KESZLET"), keszlet);

    EXPECT_FALSE(query.eof());
    EXPECT_EQ(nev->asString(), "EUR raklap");
    EXPECT_EQ(keszlet->asFloat(), 1.0);
    query.next();
    EXPECT_EQ(nev->asString(), "sörösrekesz");
    EXPECT_EQ(keszlet->asFloat(), -2.5);
    query.next();
    EXPECT_TRUE(query.eof());
    query.first();
    EXPECT_EQ(nev->asString(), "EUR raklap");

    query.close();
    EXPECT_FALSE(query.active());
    EXPECT_TRUE(nev->isNull());
}

TEST_F(PgQueryTest, EmptyResultIsAtItsEndAtOnce)
{
    query.addStringField("ZQuery1nev", "nev", 100);
    query.setSql({"SELECT 'x'::text AS nev WHERE false"});
    query.open();
    EXPECT_TRUE(query.active());
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.recordCount(), 0);
}

TEST_F(PgQueryTest, LongTextsAreCutToTheFieldWidthInCharacters)
{
    PgField *nev = query.addStringField("ZQuery1nev", "nev", 100);
    PgField *mee = query.addStringField("ZQuery1mee", "mee", 20);
    query.setSql({"SELECT repeat('ő', 120) AS nev, repeat('a', 24) || 'Ű' AS mee"});
    query.open();
    EXPECT_EQ(nev->asString(), QString(100, QChar(0x0151)));
    EXPECT_EQ(mee->asString(), QString(20, 'a'));
}

TEST_F(PgQueryTest, NullsReadAsEmptyTextAndZero)
{
    PgField *sor2 = query.addStringField("ZQuery1sor2", "sor2", 100);
    PgField *keszlet = query.addFloatField("ZQuery1keszlet", "keszlet");
    query.setSql({"SELECT NULL::varchar AS sor2, NULL::numeric AS keszlet"});
    query.open();
    EXPECT_TRUE(sor2->isNull());
    EXPECT_EQ(sor2->asString(), QString());
    EXPECT_TRUE(keszlet->isNull());
    EXPECT_EQ(keszlet->asFloat(), 0.0);
}

TEST_F(PgQueryTest, MissingColumnIsNamedInTheMessage)
{
    query.addStringField("ZQuery1nev", "nev", 100);
    query.addStringField("ZQuery1mee", "mee", 20);
    EXPECT_EQ(errorOf({"SELECT 'x'::text AS nev"}), "ZQuery1: Field 'mee' not found");
    EXPECT_EQ(errorOf({"CREATE TEMP TABLE t (a int)"}), "ZQuery1: Field 'nev' not found");
    query.setObjectName("ZQuery2");
    EXPECT_EQ(errorOf({"SELECT 'x'::text AS mee"}), "ZQuery2: Field 'nev' not found");
}

TEST_F(PgQueryTest, ColumnTypesMustSuitTheirFields)
{
    const struct
    {
        const char *column;
        bool forText;
        const char *message; // empty when the column suits
    } cases[] = {
        {"'x'::text", true, ""},
        {"'x'::varchar(5)", true, ""},
        {"'x'::char(3)", true, ""},
        {"'x'::name", true, ""},
        {"1::integer", true, "expecting: String actual: Integer"},
        {"1::numeric", true, "expecting: String actual: Float"},
        {"current_date", true, "expecting: String actual: Date"},
        {"1::smallint", false, ""},
        {"1::integer", false, ""},
        {"1::bigint", false, ""},
        {"1::real", false, ""},
        {"1::double precision", false, ""},
        {"1.5::numeric(10,2)", false, ""},
        {"'1'::text", false, "expecting: Float actual: String"},
        {"'1'::varchar", false, "expecting: Float actual: String"},
        {"true", false, "expecting: Float actual: Boolean"},
        {"current_date", false, "expecting: Float actual: Date"},
        {"now()", false, "expecting: Float actual: DateTime"},
        {"'{}'::json", false, "expecting: Float actual: Unknown"},
    };
    PgField *text = query.addStringField("ZQuery1mee", "mee", 20);
    PgField *number = query.addFloatField("ZQuery1keszlet", "keszlet");
    for (const auto &c : cases) {
        const QString select
            = QString("SELECT %1 AS %2, %3 AS %4")
                  .arg(c.column, c.forText ? "mee" : "keszlet", c.forText ? "0" : "'ok'::text",
                       c.forText ? "keszlet" : "mee");
        const QString expected = *c.message ? QString("ZQuery1: Type mismatch for field '%1', %2")
                                                  .arg(c.forText ? "mee" : "keszlet", c.message)
                                            : QString("(no error)");
        EXPECT_EQ(errorOf({select}), expected) << select.toStdString();
    }
    EXPECT_EQ(errorOf({"SELECT 'ok'::text AS mee, 1 AS keszlet"}), "(no error)");
    EXPECT_EQ(text->asString(), "ok");
    EXPECT_EQ(number->asFloat(), 1.0);
}

TEST_F(PgQueryTest, NumbersArriveAtTheNearestDouble)
{
    const struct
    {
        const char *expression;
        double expected;
    } cases[] = {
        {"0.1::numeric", 0.1},
        {"0.1::double precision", 0.1},
        {"1000000000000001::numeric", 1e15 + 1},
        {"(1e15 + 1)::double precision", 1e15 + 1},
        {"-123456789.123456789::numeric", -123456789.123456789},
        {"2147483647::integer", 2147483647.0},
        {"(-32768)::smallint", -32768.0},
        {"9007199254740993::bigint", 9007199254740992.0},
        {"12.75::numeric(20,4)", 12.75},
        {"0.30000000000000004::double precision", 0.30000000000000004},
        {"1e-300::double precision", 1e-300},
        {"'Infinity'::double precision", std::numeric_limits<double>::infinity()},
        {"'-Infinity'::double precision", -std::numeric_limits<double>::infinity()},
        {"('1' || repeat('0', 400))::numeric", std::numeric_limits<double>::infinity()},
    };
    PgField *keszlet = query.addFloatField("ZQuery1keszlet", "keszlet");
    for (const auto &c : cases) {
        query.close();
        query.setSql({QString("SELECT %1 AS keszlet").arg(c.expression)});
        query.open();
        EXPECT_EQ(keszlet->asFloat(), c.expected) << c.expression;
    }
    query.close();
    query.setSql({"SELECT 'NaN'::numeric AS keszlet"});
    query.open();
    EXPECT_TRUE(std::isnan(keszlet->asFloat()));
}

TEST_F(PgQueryTest, DateParameterIsSentAsADateBeforeOpenSetsIt)
{
    PgField *type = query.addStringField("t", "t", 20);
    PgField *day = query.addStringField("d", "d", 20);
    PgField *later = query.addStringField("l", "l", 20);
    int hookRuns = 0;
    query.setBeforeOpen([&](PgQuery &opened) {
        ++hookRuns;
        opened.setParamDate("datum", QDate(2008, 1, 31));
    });
    query.setSql({"SELECT pg_typeof(:datum)::text AS t, to_char(:datum, 'YYYY-MM-DD') AS d,",
                  "  (:DATUM + 1)::text AS l, ':datum' AS literal -- :datum"});
    query.open();
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(type->asString(), "date");
    EXPECT_EQ(day->asString(), "2008-01-31");
    EXPECT_EQ(later->asString(), "2008-02-01");

    query.close();
    query.setBeforeOpen([](PgQuery &opened) { opened.setParamDate("datum", QDate(1899, 12, 30)); });
    query.open();
    EXPECT_EQ(day->asString(), "1899-12-30");
}

TEST_F(PgQueryTest, FailingBeforeOpenLeavesTheQueryClosedAndSendsNothing)
{
    query.addStringField("ZQuery1nev", "nev", 100);
    query.setSql({"SELECT 'x'::text AS nev"});
    query.setBeforeOpen([](PgQuery &) { throw Error("no date"); });
    EXPECT_THROW(query.open(), Error);
    EXPECT_FALSE(query.active());
    EXPECT_FALSE(connection->connected()) << "the connection opens only after the hook";
}

TEST_F(PgQueryTest, ServerErrorsCarryTheServersText)
{
    PgServer &server = PgServer::instance();
    server.exec(database, "CREATE TABLE tetel (kod integer, nev text)");
    server.createRole("no_rights_user", "pw-no-rights");
    EXPECT_EQ(errorOf({"SELECT nev FROM nincs_ilyen"}),
              "SQL Error: ERROR:  relation \"nincs_ilyen\" does not exist\n"
              "LINE 1: SELECT nev FROM nincs_ilyen\n"
              "                        ^");
    EXPECT_TRUE(errorOf({"SELECT nincs FROM tetel"})
                    .startsWith("SQL Error: ERROR:  column \"nincs\" does not exist"));

    auto restricted = connectionTo(database, "no_rights_user", "pw-no-rights");
    query.setConnection(restricted.get());
    const QString denied = errorOf({"SELECT nev FROM tetel"});
    EXPECT_EQ(denied, "SQL Error: ERROR:  permission denied for table tetel");
    EXPECT_FALSE(denied.contains("pw-no-rights"));
    EXPECT_TRUE(restricted->connected()) << "a refused statement keeps the session";
    query.setConnection(nullptr);
}

TEST_F(PgQueryTest, ConnectionLostMidWayFailsAndTheNextOpenReconnects)
{
    query.addStringField("ZQuery1nev", "nev", 100);
    query.setSql({"SELECT current_database()::text AS nev"});
    query.open();
    query.close();
    PgServer::instance().dropConnections(database);
    const QString lost = errorOf({"SELECT current_database()::text AS nev"});
    EXPECT_TRUE(lost.startsWith("SQL Error: ")) << lost.toStdString();
    EXPECT_EQ(lost, lost.trimmed());
    EXPECT_FALSE(connection->connected());
    query.open();
    EXPECT_EQ(query.fieldByName("nev")->asString(), database);
}

TEST_F(PgQueryTest, OpensItsConnectionAndUnknownFieldNamesFail)
{
    EXPECT_FALSE(connection->connected());
    query.setSql({"SELECT 1 AS a"});
    query.open();
    EXPECT_TRUE(connection->connected());
    try {
        query.fieldByName("nev");
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(), "ZQuery1: Field 'nev' not found");
    }
}

} // namespace
} // namespace vetrana::test
