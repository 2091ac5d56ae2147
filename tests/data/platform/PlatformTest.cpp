#include "data/Error.h"
#include "data/platform/FolderLock.h"
#include "data/platform/PrivateFile.h"
#include "data/platform/PrivateFolder.h"
#include "data/platform/TextConverter.h"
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

struct EncodedText
{
    const char *encoding;
    QString text;
    QByteArray bytes;
};

TEST(TextConverter, TurnsTextsIntoTheBytesOfTheEncodingAndBack)
{
    const EncodedText cases[] = {
        {"windows-1250", QStringLiteral("Kovács Ődön űŰ šŠ"),
         "Kov\xE1"
         "cs \xD5"
         "d\xF6n \xFB\xDB \x9A\x8A"},
        {"ISO-8859-2", QStringLiteral("Kovács Ődön űŰ šŠ"),
         "Kov\xE1"
         "cs \xD5"
         "d\xF6n \xFB\xDB \xB9\xA9"},
        {"Shift_JIS", QStringLiteral("日本"), "\x93\xFA\x96\x7B"},
        {"UTF-8", QStringLiteral("ő 𝄞"), "\xC5\x91 \xF0\x9D\x84\x9E"},
    };
    for (const EncodedText &c : cases) {
        const TextConverter converter(c.encoding);
        ASSERT_TRUE(converter.isValid()) << c.encoding;
        EXPECT_EQ(converter.encode(c.text), c.bytes) << c.encoding;
        EXPECT_EQ(converter.decode(c.bytes), c.text) << c.encoding;
        EXPECT_EQ(converter.encode(QString()), QByteArray()) << c.encoding;
        EXPECT_EQ(converter.decode(QByteArray()), QString()) << c.encoding;
    }
}

TEST(TextConverter, AByteOrderMarkIsDroppedAtTheStartOnlyAsQtDropsIt)
{
    const TextConverter utf8("UTF-8");
    EXPECT_EQ(utf8.decode("\xEF\xBB\xBF"
                          "abc"),
              QStringLiteral("abc"));
    EXPECT_EQ(utf8.decode("\xEF\xBB\xBF"), QString());
    EXPECT_EQ(utf8.decode("a\xEF\xBB\xBF"), QStringLiteral("a\uFEFF"));
}

TEST(TextConverter, AnEncodingWithoutAConverterHereIsNotValid)
{
    EXPECT_FALSE(TextConverter("x-no-such-encoding").isValid());
    EXPECT_FALSE(TextConverter().isValid());
}

} // namespace
} // namespace vetrana
