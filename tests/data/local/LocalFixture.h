#pragma once

#include "data/local/LocalDatabase.h"
#include "data/local/LocalQuery.h"
#include "data/local/LocalTable.h"
#include "tests/support/TempDir.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace vetrana::test {

// An open local database in a temporary folder, with one table "t" of a text column
// "nev" (width 10), an integer "db" and a float "ertek", created empty and closed.
class LocalFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        database.setObjectName(QStringLiteral("Database_test"));
        database.setParams({QStringLiteral("path=") + dir.path()});
        database.open();
        table.setObjectName(QStringLiteral("Table_test"));
        table.setDatabase(&database);
        table.setTableName(QStringLiteral("t"));
        table.setColumns({{QStringLiteral("nev"), LocalFieldType::String, 10, {}},
                          {QStringLiteral("db"), LocalFieldType::Integer, 0, {}},
                          {QStringLiteral("ertek"), LocalFieldType::Float, 0, {}}});
        table.createTable();
        query.setObjectName(QStringLiteral("Query_test"));
        query.setDatabase(&database);
    }

    // Writes rows of names only into the open table.
    void appendNames(const QStringList &names)
    {
        for (const QString &name : names) {
            table.append();
            table.setField(QStringLiteral("nev"), name);
            table.post();
        }
    }

    // Runs a statement and returns the text column "nev" of every row.
    QStringList names(const QString &sql)
    {
        query.close();
        query.setSql({sql});
        query.open();
        QStringList result;
        for (query.first(); !query.eof(); query.next())
            result << query.asString(QStringLiteral("nev"));
        return result;
    }

    TempDir dir;
    LocalDatabase database;
    LocalTable table;
    LocalQuery query;
};

} // namespace vetrana::test
