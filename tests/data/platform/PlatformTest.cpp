#include "data/Error.h"
#include "data/platform/FolderLock.h"
#include "data/platform/PrivateFile.h"
#include "data/platform/PrivateFolder.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

TEST(FolderLock, IsHeldByOneHolderAtATimeAndFreedWithIt)
{
    test::TempDir dir;
    const QString path = dir.file("PARADOX.LCK");
    auto first = FolderLock::tryAcquire(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(FolderLock::tryAcquire(path));
    first.reset();
    EXPECT_TRUE(FolderLock::tryAcquire(path));
    EXPECT_TRUE(QFileInfo::exists(path)) << "the lock file stays";
}

TEST(FolderLock, AFileInAMissingFolderFailsWithItsPath)
{
    test::TempDir dir;
    const QString path = dir.file("nincs/PARADOX.LCK");
    try {
        FolderLock::tryAcquire(path);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith(QDir::toNativeSeparators(path) + ": "))
            << e.message().toStdString();
    }
}

TEST(PrivateFile, IsCreatedEmptyOnceAndAFileThereIsKept)
{
    test::TempDir dir;
    const QString path = dir.file("vetrana.db");
    createPrivateFileIfMissing(path);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    const QString kept = dir.write("kept.db", "tartalom");
    createPrivateFileIfMissing(kept);
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "tartalom");
}

TEST(PrivateFolder, IsMadeWithItsParentsAndMadeAgainWithoutHarm)
{
    test::TempDir dir;
    const QString path = dir.file("a/b/vetrana");
    EXPECT_EQ(makePrivateFolder(path), 0);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(makePrivateFolder(path), 0);
    QFile probe(path + "/probe");
    EXPECT_TRUE(probe.open(QIODevice::WriteOnly)) << "the user can write there";
}

TEST(PrivateFolder, AFileARelativePathAndAPathBelowAFileAreRefused)
{
    test::TempDir dir;
    const QString file = dir.write("fajl", "x");
    EXPECT_NE(makePrivateFolder(file), 0);
    EXPECT_NE(makePrivateFolder(file + "/vetrana"), 0);
    EXPECT_NE(makePrivateFolder(QStringLiteral("relative/vetrana")), 0);
    EXPECT_NE(makePrivateFolder(QString()), 0);
}

TEST(PrivateFolder, ItsBasesAreAbsoluteFolders)
{
    const QStringList bases = privateFolderBases();
    ASSERT_FALSE(bases.isEmpty());
    for (const QString &base : bases)
        EXPECT_TRUE(QDir::isAbsolutePath(base)) << base.toStdString();
}

} // namespace
} // namespace vetrana
