#include "data/local/LocalDatabase.h"

#include "LocalFixture.h"
#include "data/Error.h"

#include <QDir>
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
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(dir.path())))
            << e.message().toStdString();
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

} // namespace
} // namespace vetrana
