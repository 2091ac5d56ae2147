#include "LocalFixture.h"
#include "data/Error.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"
#include "data/platform/SystemErrorText.h"

#include <QFile>

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vetrana {
namespace {

using LocalDatabaseTest = test::LocalFixture;
using LocalTableTest = test::LocalFixture;

TEST_F(LocalTableTest, TheDataFileIsTheFolderAndTheTableNameAndOnlyTheUserReadsIt)
{
    const QString file = dir.path() + "/t.db";
    EXPECT_EQ(database.tableFilePath("t"), file);
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The system's texts here are those of POSIX.
TEST_F(LocalDatabaseTest, AFolderThatCannotBeUsedFailsWithTheSystemsText)
{
    const QString file = dir.write("fajl", "x");
    const struct
    {
        QStringList params;
        QString message;
    } cases[] = {
        {{"path=" + file + "/sub/"}, file + "/sub/PARADOX.LCK: " + qt_error_string(ENOTDIR)},
        {{"path=" + dir.path() + "/nincs/"},
         dir.path() + "/nincs/PARADOX.LCK: " + systemErrorText(ENOENT)},
        {{}, "Temp_data: No folder given (parameter \"path=\")"},
    };
    for (const auto &c : cases) {
        LocalDatabase db;
        db.setDatabaseName("Temp_data");
        db.setParams(c.params);
        try {
            db.open();
            ADD_FAILURE() << "no error";
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_FALSE(db.connected());
    }
}
} // namespace
} // namespace vetrana
