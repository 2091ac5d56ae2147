#include "PgTestDatabase.h"
#include "data/Error.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgField.h"
#include "data/pg/PgQuery.h"
#include "data/pg/PgTextCodec.h"

#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

const QString hungarian = QStringLiteral("őű ŐŰ árvíztűrő tükörfúrógép");

// Reads every "nev" of table t through the layer, in the order of "kod".
QStringList namesIn(PgConnection &connection)
{
    PgQuery query;
    query.setObjectName("ZQuery1");
    query.setConnection(&connection);
    PgField *nev = query.addStringField("ZQuery1nev", "nev", 100);
    query.setSql({"SELECT nev FROM t ORDER BY kod"});
    query.open();
    QStringList names;
    for (; !query.eof(); query.next())
        names << nev->asString();
    return names;
}

TEST(PgEncoding, TextsAreDecodedByTheClientEncodingOfTheDatabase)
{
    for (const char *encoding : {"UTF8", "LATIN2", "WIN1250"}) {
        const QString database = freshDatabase(encoding);
        PgServer::instance().exec(database,
                                  "CREATE TABLE t (kod int, nev varchar(200));"
                                  "INSERT INTO t VALUES (1, '"
                                      + hungarian + "')");
        auto connection = connectionTo(database);
        EXPECT_EQ(namesIn(*connection), QStringList{hungarian}) << encoding;
        EXPECT_EQ(connection->codec().clientEncoding(), encoding);
    }
}

TEST(PgEncoding, SqlAsciiTextsAreUtf8WhereValidAndWindows1250Otherwise)
{
    const QString database = freshDatabase("SQL_ASCII");
    // ő ű Ő Ű in Windows-1250 are F5 FB D5 DB; the second row is the same in UTF-8.
    PgServer::instance().execBytes(database,
                                   "CREATE TABLE t (kod int, nev text);"
                                   "INSERT INTO t VALUES (1, 'r\xF5zs\xFB \xD5\xDB'),"
                                   " (2, 'r\xC5\x91zs\xC5\xB1 \xC5\x90\xC5\xB0'), (3, 'plain')");
    auto connection = connectionTo(database);
    const QString expected = QStringLiteral("rőzsű ŐŰ");
    EXPECT_EQ(namesIn(*connection), (QStringList{expected, expected, "plain"}));
}

TEST(PgEncoding, UnreadableClientEncodingIsRefusedWithAClearMessage)
{
    auto connection = connectionTo(freshDatabase("MULE_INTERNAL"));
    try {
        connection->open();
        ADD_FAILURE() << "texts of MULE_INTERNAL cannot be decoded here";
    } catch (const Error &error) {
        EXPECT_EQ(error.message(),
                  "SQL Error: the client encoding MULE_INTERNAL cannot be read by this program");
    }
    EXPECT_FALSE(connection->connected());
}

TEST(PgEncoding, ALetterTheClientEncodingLacksIsRefusedNotSentAsALookAlike)
{
    const struct
    {
        const char *encoding;
        QString text;
    } lacking[] = {
        {"LATIN2", QStringLiteral("ā")},
        {"WIN1250", QStringLiteral("ā")},
        {"WIN1250", QStringLiteral("Жук")},
        {"SQL_ASCII", QString(QChar(0xD834))}, // half a surrogate pair
    };
    for (const auto &c : lacking)
        EXPECT_EQ(PgTextCodec(c.encoding).encode(c.text), std::nullopt) << c.encoding;
    EXPECT_EQ(PgTextCodec("WIN1250").encode(QStringLiteral("tűzőgép")), "t\xFBz\xF5g\xE9p");
}

TEST(PgEncoding, StatementIsSentInTheClientEncoding)
{
    const QString database = freshDatabase("LATIN2");
    PgServer::instance().exec(database,
                              "CREATE TABLE t (kod int, nev varchar(200));"
                              "INSERT INTO t VALUES (1, 'tűzőgép'), (2, 'láda')");
    auto connection = connectionTo(database);
    const PgResult found = connection->execute("SELECT kod FROM t WHERE nev = 'tűzőgép'", {});
    ASSERT_EQ(found.rowCount(), 1);
    EXPECT_EQ(found.value(0, 0), "1");

    try {
        connection->execute("SELECT kod FROM t WHERE nev = 'Жук'", {});
        ADD_FAILURE() << "a letter LATIN2 cannot carry was sent";
    } catch (const Error &error) {
        EXPECT_TRUE(error.message().startsWith("SQL Error: ")) << error.message().toStdString();
    }
    EXPECT_TRUE(connection->connected());
}

} // namespace
} // namespace vetrana::test
