#include "data/local/LocalTable.h"

#include "LocalFixture.h"
#include "data/Error.h"
#include "data/local/LocalTransaction.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

using LocalTableTest = test::LocalFixture;

struct CutCase
{
    const char *name;
    QString given;
    QString stored;
};

void PrintTo(const CutCase &c, std::ostream *out)
{
    *out << c.name;
}

const CutCase cutCases[] = {
    {"short text kept", "EUR raklap", "EUR raklap"},
    {"empty text kept", "", ""},
    {"cut to ten characters", "sörösrekesz 20", "sörösrekes"},
    {"accented letters count one each", "őűőűőűőűőűő", "őűőűőűőűőű"},
    {"a decomposed letter is not split", "abcdefghio\u030bxyz", "abcdefghio\u030b"},
    {"a surrogate pair is not split", "abcdefghi\U0001F4E6z", "abcdefghi\U0001F4E6"},
    {"trailing blanks kept within the width", "fa láda   ", "fa láda   "},
};

class TextWidth : public test::LocalFixture, public ::testing::WithParamInterface<CutCase>
{
};

TEST_P(TextWidth, TextIsCutToTheColumnWidthInCharacters)
{
    table.open();
    appendNames({GetParam().given});
    table.close();
    EXPECT_EQ(names("select nev from t"), QStringList{GetParam().stored});
}

// The same text given in UTF-8 is stored the same, cut or not.
TEST_P(TextWidth, TextGivenInUtf8IsStoredAsTheText)
{
    table.open();
    table.append();
    table.setUtf8FieldAt(table.fieldIndex("nev"), GetParam().given.toUtf8());
    table.post();
    table.close();
    EXPECT_EQ(names("select nev from t"), QStringList{GetParam().stored});
}

INSTANTIATE_TEST_SUITE_P(Cases, TextWidth, ::testing::ValuesIn(cutCases));

// Bytes that are not a text's UTF-8 unchanged are stored as decoding them reads them.
TEST_F(LocalTableTest, BytesThatAreNoPlainUtf8AreStoredAsTheirDecodedText)
{
    const QByteArray cases[] = {"ab\xFF"
                                "cd",
                                "\xEF\xBB\xBF"
                                "láda",
                                "\xC3",
                                "\xED\xA0\x80"
                                "x"};
    table.open();
    for (const QByteArray &bytes : cases) {
        table.append();
        table.setUtf8FieldAt(table.fieldIndex("nev"), bytes);
        table.post();
    }
    table.close();
    QStringList decoded;
    for (const QByteArray &bytes : cases)
        decoded << QString::fromUtf8(bytes);
    EXPECT_EQ(names("select nev from t order by rowid"), decoded);
}

// Rows stand in the order of their positions, whatever order they were written in; a row
// without one goes last. Removing from a position keeps the rows before it.
TEST_F(LocalTableTest, RowsStandInTheOrderOfTheirPositions)
{
    table.open();
    for (const auto &[name, position] : {std::pair{"c", 30}, {"a", 10}, {"b", 20}, {"last", 0}}) {
        table.append();
        if (position > 0)
            table.setRowPosition(position);
        table.setField("nev", QString::fromLatin1(name));
        table.post();
    }
    EXPECT_EQ(names("select nev from t order by rowid"), (QStringList{"a", "b", "c", "last"}));
    table.removeRowsFrom(20);
    table.close();
    EXPECT_EQ(names("select nev from t order by rowid"), QStringList{"a"});
}

TEST_F(LocalTableTest, ColumnsNotSetAreNullAndNumbersKeepTheirType)
{
    table.open();
    table.append();
    table.setField("nev", QString("láda"));
    table.post();
    table.append();
    table.setField("db", 7);
    table.setField("ertek", 2.5);
    table.post();
    table.append();
    table.setField("ertek", -3);
    table.post();
    table.close();

    query.setSql({"select nev, db, ertek from t order by rowid"});
    query.open();
    ASSERT_EQ(query.recordCount(), 3);
    EXPECT_EQ(query.value("nev"), QVariant(QString("láda")));
    EXPECT_TRUE(query.isNull("db"));
    EXPECT_TRUE(query.isNull("ertek"));
    EXPECT_EQ(query.asString("db"), QString());
    EXPECT_EQ(query.asFloat("ertek"), 0.0);
    query.next();
    EXPECT_TRUE(query.isNull("nev"));
    EXPECT_EQ(query.value("db"), QVariant(qint64(7)));
    EXPECT_EQ(query.value("ertek"), QVariant(2.5));
    query.next();
    // An integer set in a float column is stored as a float.
    EXPECT_EQ(query.value("ertek").typeId(), QMetaType::Double);
    EXPECT_EQ(query.asFloat("ertek"), -3.0);
}

TEST_F(LocalTableTest, ARowBegunAndNotPostedIsDroppedWhenTheTableCloses)
{
    table.open();
    appendNames({"megírt"});
    table.append();
    table.setField("nev", QString("félbehagyott"));
    table.close();
    table.open();
    table.close();
    EXPECT_EQ(names("select nev from t"), QStringList{"megírt"});
}

TEST_F(LocalTableTest, AppendingWhileARowIsBegunPostsThatRowFirst)
{
    table.open();
    table.append();
    table.setField("nev", QString("első"));
    appendNames({"második"});
    table.close();
    EXPECT_EQ(names("select nev from t order by rowid"), (QStringList{"első", "második"}));
}

TEST_F(LocalTableTest, EmptyingRemovesRowsAndKeepsColumns)
{
    table.open();
    appendNames({"a", "b"});
    table.close();
    table.emptyTable();
    EXPECT_TRUE(names("select nev from t").isEmpty());
    table.open();
    appendNames({"c"});
    table.close();
    EXPECT_EQ(names("select nev from t"), QStringList{"c"});
}

TEST_F(LocalTableTest, CreatingReplacesTheTableOfThatNameAndLeavesItClosedAndEmpty)
{
    table.open();
    appendNames({"régi"});
    table.setColumns(
        {{"nev", LocalFieldType::String, 10, {}}, {"uj", LocalFieldType::Float, 0, {}}});
    table.createTable();
    EXPECT_FALSE(table.active());
    query.setSql({"select nev, uj from t"});
    query.open();
    EXPECT_EQ(query.recordCount(), 0);
    EXPECT_EQ(query.fieldNames(), (QStringList{"nev", "uj"}));
}

struct MisuseCase
{
    const char *name;
    std::function<void(LocalTable &)> action;
    QString message;
};

void PrintTo(const MisuseCase &c, std::ostream *out)
{
    *out << c.name;
}

const MisuseCase misuseCases[] = {
    {"unknown column", [](LocalTable &t) { t.setField("nincs", QString("x")); },
     "Table_test: Field 'nincs' not found"},
    {"text into an integer column", [](LocalTable &t) { t.setField("db", QString("7")); },
     "Table_test: Type mismatch for field 'db', expecting: Integer actual: String"},
    {"double into an integer column", [](LocalTable &t) { t.setField("db", 1.5); },
     "Table_test: Type mismatch for field 'db', expecting: Integer actual: Float"},
    {"number into a text column", [](LocalTable &t) { t.setField("nev", 1); },
     "Table_test: Type mismatch for field 'nev', expecting: String actual: Integer"},
    {"setting without a begun row",
     [](LocalTable &t) {
         t.close();
         t.open();
         t.setField("nev", QString("x"));
     },
     "Table_test: Dataset not in edit or insert mode"},
    {"appending to a closed table",
     [](LocalTable &t) {
         t.close();
         t.append();
     },
     "Table_test: Cannot perform this operation on a closed dataset"},
    {"emptying an open table", [](LocalTable &t) { t.emptyTable(); },
     "Table_test: Cannot perform this operation on an open dataset"},
};

class TableMisuse : public test::LocalFixture, public ::testing::WithParamInterface<MisuseCase>
{
};

TEST_P(TableMisuse, FailsWithAMessageAndWritesNothing)
{
    table.open();
    table.append();
    try {
        GetParam().action(table);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), GetParam().message);
    }
    table.close();
    EXPECT_TRUE(names("select nev from t").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TableMisuse, ::testing::ValuesIn(misuseCases));

TEST_F(LocalTableTest, ATransactionKeepsOrDropsTheRowsWrittenBeforeAFailure)
{
    const struct
    {
        LocalTransaction::Unfinished unfinished;
        QStringList left;
    } cases[] = {
        {LocalTransaction::Unfinished::Keep, {"a", "b"}},
        {LocalTransaction::Unfinished::RollBack, {}},
    };
    for (const auto &c : cases) {
        table.emptyTable();
        table.open();
        try {
            LocalTransaction transaction(database, c.unfinished);
            appendNames({"a", "b"});
            table.append();
            table.setField("nincs", 1);
            transaction.commit();
        } catch (const Error &) {
        }
        table.close();
        EXPECT_EQ(names("select nev from t order by rowid"), c.left);
    }
}

TEST_F(LocalTableTest, ACommittedTransactionIsInTheFileForTheNextOpening)
{
    table.open();
    {
        LocalTransaction transaction(database);
        appendNames({"a", "b"});
        transaction.commit();
    }
    table.close();
    database.close();
    database.open();
    // A new opening sees the tables it opens; the file holds the rows.
    table.open();
    table.close();
    EXPECT_EQ(names("select nev from t order by rowid"), (QStringList{"a", "b"}));
}

TEST_F(LocalTableTest, ClosingTheDatabaseClosesItsTablesAndQueries)
{
    table.open();
    appendNames({"a"});
    query.setSql({"select nev from t"});
    query.open();
    database.close();
    EXPECT_FALSE(database.connected());
    EXPECT_FALSE(table.active());
    EXPECT_FALSE(query.active());
}

} // namespace
} // namespace vetrana
