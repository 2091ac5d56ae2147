#include "data/settings/IniFile.h"

#include "data/Error.h"
#include "data/platform/StopSignals.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace vetrana {
namespace {

struct IniCase
{
    const char *name;
    QByteArray bytes;
    const char *section;
    const char *key;
    QString expected;
};

void PrintTo(const IniCase &c, std::ostream *out)
{
    *out << c.name;
}

const QString longValue = QString(2100, u'a');
const QString longHungarian = QString(2000, u'x') + QString(100, u'ő');

// Text as Notepad saves it as "Unicode": UTF-16 with a byte-order mark.
QByteArray utf16(const QString &text, QStringConverter::Encoding order)
{
    const QByteArray mark
        = order == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return mark + QStringEncoder(order).encode(text);
}

const QString unicodeIni = QStringLiteral("[DataBase1]\r\nHost=db1\r\nUser=Kovács Ődön 𝄞\r\n");

const IniCase iniCases[] = {
    {"plain", "[DataBase1]\nHost=db1\n", "DataBase1", "Host", "db1"},
    {"key in other case", "[DataBase1]\nhOsT=db1\n", "DataBase1", "Host", "db1"},
    {"section in other case", "[database1]\nHost=db1\n", "DataBase1", "Host", "db1"},
    {"blanks around value", "[DataBase1]\nHost = \t db1  \t\n", "DataBase1", "Host", "db1"},
    {"blanks inside value kept", "[DataBase1]\nUser= a  b \n", "DataBase1", "User", "a  b"},
    {"blanks around key and section", "  [ DataBase1 ]  \n  Host  =db1\n", "DataBase1", "Host",
     "db1"},
    {"double quotes dropped", "[DataBase1]\nPassword=\" se;cret \"\n", "DataBase1", "Password",
     " se;cret "},
    {"single quotes dropped", "[DataBase1]\nPassword=' x '\n", "DataBase1", "Password", " x "},
    {"unpaired quotes kept", "[DataBase1]\nPassword=\"x'\n", "DataBase1", "Password", "\"x'"},
    {"lone quote kept", "[DataBase1]\nPassword=\"\n", "DataBase1", "Password", "\""},
    {"empty quotes give empty", "[DataBase1]\nPassword=\"\"\n", "DataBase1", "Password", ""},
    {"only the outer pair dropped", "[DataBase1]\nPassword=\"\"a\"\"\n", "DataBase1", "Password",
     "\"a\""},
    {"second equals sign in value", "[DataBase1]\nPassword=a=b\n", "DataBase1", "Password", "a=b"},
    {"long value cut", "[DataBase1]\nHost=" + longValue.toUtf8() + "\n", "DataBase1", "Host",
     longValue.left(2047)},
    {"long quoted value cut after the quotes go",
     "[DataBase1]\nHost=\"" + longValue.toUtf8() + "\"\n", "DataBase1", "Host",
     longValue.left(2047)},
    {"long value counted in characters", "[DataBase1]\nHost=" + longHungarian.toUtf8() + "\n",
     "DataBase1", "Host", longHungarian.left(2047)},
    {"value of exactly the limit kept", "[DataBase1]\nHost=" + longValue.left(2047).toUtf8(),
     "DataBase1", "Host", longValue.left(2047)},
    {"accented key in other case", "[DataBase1]\nŐRZŐ=x\n", "DataBase1", "őrző", "x"},
    {"first key of a name wins", "[DataBase1]\nHost=first\nHOST=second\n", "DataBase1", "Host",
     "first"},
    {"first section of a name wins", "[DataBase1]\nHost=first\n[DATABASE1]\nHost=second\n",
     "DataBase1", "Host", "first"},
    {"key only in the repeated section not read",
     "[DataBase1]\nHost=first\n[DataBase1]\nUser=second\n", "DataBase1", "User", ""},
    {"comment line", "[DataBase1]\n;Host=commented\nHost=db1\n", "DataBase1", "Host", "db1"},
    {"indented comment line", "[DataBase1]\n  ;Host=commented\n", "DataBase1", "Host", ""},
    {"semicolon inside a value kept", "[DataBase1]\nHost=db1 ; not a comment\n", "DataBase1",
     "Host", "db1 ; not a comment"},
    {"line without equals ignored", "[DataBase1]\nHost\nHost=db1\n", "DataBase1", "Host", "db1"},
    {"keys before any section ignored", "Host=none\n[DataBase1]\n", "DataBase1", "Host", ""},
    {"key of another section not read", "[DataBase2]\nHost=db2\n[DataBase1]\n", "DataBase1", "Host",
     ""},
    {"missing key", "[DataBase1]\nUser=u\n", "DataBase1", "Host", ""},
    {"missing section", "[Other]\nHost=x\n", "DataBase1", "Host", ""},
    {"empty value", "[DataBase1]\nHost=\n", "DataBase1", "Host", ""},
    {"empty file", "", "DataBase1", "Host", ""},
    {"CRLF line ends", "[DataBase1]\r\nHost=db1\r\nUser=u\r\n", "DataBase1", "Host", "db1"},
    {"CRLF, last line without an end", "[DataBase1]\r\nHost=db1", "DataBase1", "Host", "db1"},
    {"UTF-8 byte-order mark skipped", "\xEF\xBB\xBF[DataBase1]\nHost=db1\n", "DataBase1", "Host",
     "db1"},
    {"UTF-8 text", "[DataBase1]\nUser=Kovács Ődön\n", "DataBase1", "User",
     QStringLiteral("Kovács Ődön")},
    {"UTF-16 little-endian with its mark", utf16(unicodeIni, QStringConverter::Utf16LE),
     "DataBase1", "User", QStringLiteral("Kovács Ődön 𝄞")},
    {"UTF-16 big-endian with its mark", utf16(unicodeIni, QStringConverter::Utf16BE), "DataBase1",
     "Host", "db1"},
    {"UTF-16 with its mark, first key", utf16(unicodeIni, QStringConverter::Utf16LE), "DataBase1",
     "Host", "db1"},
    {"Windows-1250 text",
     "[DataBase1]\nUser=Kov\xE1"
     "cs \xD5"
     "d\xF6n \xFB\xDB\n",
     "DataBase1", "User", QStringLiteral("Kovács Ődön űŰ")},
};

class IniFileCases : public ::testing::TestWithParam<IniCase>
{
};

TEST_P(IniFileCases, ReadsValueByPrivateProfileRules)
{
    const IniCase &c = GetParam();
    test::TempDir dir;
    const IniFile ini = IniFile::read(dir.write("vetrana.ini", c.bytes));
    EXPECT_EQ(ini.value(c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, IniFileCases, ::testing::ValuesIn(iniCases));

TEST(IniFile, ANulInsideAValueIsAnErrorWhenThatValueIsRead)
{
    const IniFile ini = IniFile::fromBytes(
        QByteArray("[DataBase1]\nHost=db1\nDatabase=kesz\0let\n[Other]\nX=a\0b\n", 53));
    EXPECT_EQ(ini.value("DataBase1", "Host"), "db1");
    EXPECT_THROW(ini.value("DataBase1", "Database"), Error);
    EXPECT_THROW(ini.value("other", "x"), Error);
}

TEST(IniFile, SectionsAndKeysAreListedAsWrittenFirstOfEachName)
{
    const IniFile ini = IniFile::fromBytes("[DataBase 2]\nAdatbazis=k\n[database1]\nHost=a\n"
                                           "host=b\nPort=1\n[DATABASE1]\nUser=u\n");
    EXPECT_EQ(ini.sectionNames(), QStringList({"DataBase 2", "database1"}));
    EXPECT_EQ(ini.keysOf("DataBase1"), QStringList({"Host", "Port"}));
    EXPECT_EQ(ini.keysOf("DataBase3"), QStringList());
}

TEST(IniFile, ManySectionsAndKeysKeepTheFirstOfEachName)
{
    QByteArray bytes;
    for (int n = 0; n < 100000; ++n)
        bytes += "[s" + QByteArray::number(n) + "]\nk=" + QByteArray::number(n) + "\nK=again\n";
    bytes += "[S99999]\nk=late\n[last]\n";
    for (int n = 0; n < 100000; ++n)
        bytes += "key" + QByteArray::number(n) + "=" + QByteArray::number(n) + "\nKEY0=late\n";
    const IniFile ini = IniFile::fromBytes(bytes);
    EXPECT_EQ(ini.sectionNames().size(), 100001);
    EXPECT_EQ(ini.value("s0", "k"), "0");
    EXPECT_EQ(ini.value("s99999", "K"), "99999");
    EXPECT_EQ(ini.keysOf("s5"), QStringList({"k"}));
    EXPECT_EQ(ini.value("last", "key0"), "0");
    EXPECT_EQ(ini.value("last", "Key99999"), "99999");
    EXPECT_EQ(ini.keysOf("last").size(), 100000);
}

// In a process of its own: the signal stays noted for the rest of the process.
TEST(IniFile, AStopSignalEndsTheReadingOfALargeFile)
{
    QByteArray bytes;
    for (int n = 0; n < 10000; ++n)
        bytes += "[s" + QByteArray::number(n) + "]\n";
    EXPECT_EXIT(
        {
            installStopSignals();
            std::raise(SIGTERM);
            try {
                IniFile::fromBytes(bytes);
            } catch (const Error &e) {
                std::fputs(e.message().toUtf8().constData(), stderr);
                std::exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "olvasása megszakítva \\(SIGTERM\\)");
}

// The file is made sparse, so its size costs no disk.
QString fileOfSize(const test::TempDir &dir, qint64 size)
{
    const QString path = dir.file("vetrana.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.write("[DataBase1]\nHost=db1\n") > 0);
    EXPECT_TRUE(file.resize(size));
    return path;
}

TEST(IniFile, FileOfTheLargestSizeIsRead)
{
    test::TempDir dir;
    const IniFile ini = IniFile::read(fileOfSize(dir, IniFile::MaxFileSize));
    EXPECT_EQ(ini.keysOf("DataBase1").size(), 1);
}

TEST(IniFile, LargerFileIsAnErrorNamingItWithoutReadingIt)
{
    test::TempDir dir;
    for (const qint64 size : {IniFile::MaxFileSize + 1, qint64(3) << 30}) {
        const QString path = fileOfSize(dir, size);
        try {
            IniFile::read(path);
            ADD_FAILURE() << size << " bytes were read";
        } catch (const Error &error) {
            EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(path)))
                << error.message().toStdString();
        }
    }
}

TEST(IniFile, MissingFileReadsAsEmpty)
{
    test::TempDir dir;
    EXPECT_EQ(IniFile::read(dir.file("vetrana.ini")).value("DataBase1", "Host"), QString());
}

// The message names the file as the system writes paths (backslashes on Windows).
TEST(IniFile, FolderOfThatNameIsAnErrorNamingTheNativePath)
{
    test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("vetrana.ini"));
    try {
        IniFile::read(dir.file("vetrana.ini"));
        FAIL() << "a folder was read as the settings file";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(dir.file("vetrana.ini"))))
            << e.message().toStdString();
    }
}

TEST(IniFile, FileWithoutReadPermissionIsAnError)
{
    test::TempDir dir;
    const QString path = dir.write("vetrana.ini", "[DataBase1]\nHost=db1\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads files without read permission (root)";
    EXPECT_THROW(IniFile::read(path), Error);
}

} // namespace
} // namespace vetrana
