/*
 * Gives the scratch file tests a temporary folder and a Copy, the set of database, table and query
 * that one running program would hold. Building a Copy only configures it: a test first calls
 * prepareScratchFiles(), then uses write() and names().
 */
#pragma once

#include "data/local/LocalDatabase.h"
#include "data/local/LocalQuery.h"
#include "data/local/LocalTable.h"
#include "data/scratch/ScratchTable.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

namespace vetrana {

// Database_temp and Table_temp of one running copy of the program.
struct Copy
{
    Copy()
    {
        configureScratchDatabase(database);
        configureScratchTable(table, database);
        query.setDatabase(&database);
    }

    void write(const QStringList &names)
    {
        // Opened and closed in each call, so nothing stays open between calls unless a row fails
        // to post.
        table.open();
        for (const QString &name : names) {
            table.append();
            table.setField("sajat", 1);
            table.setField("nev", name);
            table.post();
        }
        table.close();
    }

    QStringList names()
    {
        // The query may still be open from the last call.
        query.close();
        query.setSql({"select nev from vetrana order by rowid"});
        query.open();
        QStringList result;
        for (; !query.eof(); query.next())
            result << query.asString("nev");
        return result;
    }

    // Declared first and so destroyed last, after the table and the query that use it.
    LocalDatabase database;
    LocalTable table;
    LocalQuery query;
};

class ScratchFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary)); }

    QString folder() const { return dir.path() + "/"; }
    bool exists(const QString &name) const { return QFile::exists(folder() + name); }

    test::TempDir dir;
};

} // namespace vetrana
