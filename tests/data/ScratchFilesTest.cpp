#include "data/scratch/ScratchFiles.h"

#include "ScratchFilesFixture.h"
#include "data/Error.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

TEST_F(ScratchFilesTest, TheTextColumnsKeepTheirWidthsInCharacters)
{
    const QString hungarian = QString("árvíztűrő tükörfúrógép ").repeated(6);
    Copy copy;
    prepareScratchFiles(folder(), copy.database, copy.table);
    copy.table.open();
    copy.table.append();
    for (const char *column : {"nev", "sor2", "sor3", "sor4", "mee"})
        copy.table.setField(column, hungarian);
    copy.table.post();
    copy.table.close();

    copy.query.setSql({"select nev, sor2, sor3, sor4, mee from vetrana"});
    copy.query.open();
    const struct
    {
        const char *column;
        int width;
    } widths[] = {{"nev", 100}, {"sor2", 100}, {"sor3", 100}, {"sor4", 20}, {"mee", 10}};
    for (const auto &w : widths)
        EXPECT_EQ(copy.query.asString(w.column), hungarian.left(w.width)) << w.column;
}

TEST_F(ScratchFilesTest, PreparingAgainStartsAnEmptyTableAndKeepsTheLock)
{
    Copy copy;
    prepareScratchFiles(folder(), copy.database, copy.table);
    copy.write({"a"});
    prepareScratchFiles(dir.path(), copy.database, copy.table);
    EXPECT_TRUE(copy.names().isEmpty());
    EXPECT_EQ(copy.database.tableFilePath("vetrana"), folder() + "vetrana.db");
}

// As at the close after a print: the table and the summary's query are open on the database.
// Windows deletes no file that is still open, so the removal closes them first.
TEST_F(ScratchFilesTest, RemovingClosesTheDatabaseAndDeletesEveryScratchFile)
{
    Copy copy;
    prepareScratchFiles(folder(), copy.database, copy.table);
    copy.write({"a"});
    copy.table.open();
    EXPECT_EQ(copy.names(), QStringList{"a"});
    dir.write("PDOXUSRS.LCK", "");
    dir.write("vetrana.db-journal", "");

    removeScratchFiles(copy.database);

    for (const QString &name : scratchFileNames())
        EXPECT_FALSE(exists(name)) << name.toStdString();
    EXPECT_FALSE(copy.database.connected());
    EXPECT_FALSE(copy.table.active());
    EXPECT_FALSE(copy.query.active());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The lock is released: the next start prepares the folder afresh.
    Copy next;
    prepareScratchFiles(folder(), next.database, next.table);
    EXPECT_TRUE(next.names().isEmpty());
}

TEST_F(ScratchFilesTest, ASecondCopyOnTheSameFolderFailsBeforeDeletingAnythingAndTheFirstGoesOn)
{
    Copy first;
    prepareScratchFiles(folder(), first.database, first.table);
    first.write({"első példány"});

    dir.write("PDOXUSRS.LCK", "the first copy's");
    Copy second;
    try {
        prepareScratchFiles(folder(), second.database, second.table);
        FAIL() << "the second copy prepared its files";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith("A program egy másik példánya már használja"))
            << e.message().toStdString();
    }
    EXPECT_FALSE(second.database.connected());
    EXPECT_TRUE(exists("PDOXUSRS.LCK"));
    try {
        second.write({"második példány"});
        FAIL() << "the second copy wrote";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith("A program egy másik példánya már használja"))
            << "the second copy's print says why, not that the database is not open: "
            << e.message().toStdString();
    }

    EXPECT_EQ(first.names(), QStringList{"első példány"});
    first.write({"tovább"});
    EXPECT_EQ(first.names(), (QStringList{"első példány", "tovább"}));

    // The copy that failed removes nothing; once the first copy has closed, the next one
    // starts afresh.
    removeScratchFiles(second.database);
    EXPECT_EQ(first.names(), (QStringList{"első példány", "tovább"}));
    removeScratchFiles(first.database);
    EXPECT_FALSE(exists("PDOXUSRS.LCK"));
    prepareScratchFiles(folder(), second.database, second.table);
    EXPECT_TRUE(second.names().isEmpty());
}

} // namespace
} // namespace vetrana
