#include "data/local/LocalDatabase.h"

#include "LocalFixture.h"
#include "data/Error.h"

#include <QFile>

#include <cerrno>
#include <gtest/gtest.h>

namespace vetrana {
namespace {

using LocalDatabaseTest = test::LocalFixture;

TEST_F(LocalDatabaseTest, ASecondDatabaseOnTheSameFolderIsRefusedWhileTheFirstIsOpen)
{
    LocalDatabase second;
    second.setParams({"path=" + dir.path() + "/"});
    try {
        second.open();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith("A program egy másik példánya már használja"))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(dir.path())) << e.message().toStdString();
    }
    EXPECT_FALSE(second.connected());

    table.open();
    appendNames({"még működik"});
    table.close();
    EXPECT_EQ(names("select nev from t"), QStringList{"még működi"});

    database.close();
    second.open();
    EXPECT_TRUE(second.connected());
}

TEST_F(LocalDatabaseTest, TheFolderEndsInOneSeparatorWhetherGivenWithOrWithout)
{
    for (const QString &given : {dir.path(), dir.path() + "/"}) {
        LocalDatabase db;
        db.setParams({"path=" + given});
        EXPECT_EQ(db.folder(), dir.path() + "/");
        EXPECT_EQ(db.tableFilePath("vetrana"), dir.path() + "/vetrana.db");
    }
}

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
         dir.path() + "/nincs/PARADOX.LCK: " + qt_error_string(ENOENT)},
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
