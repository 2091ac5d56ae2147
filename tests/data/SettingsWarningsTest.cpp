#include "data/settings/SettingsWarnings.h"

#include "data/settings/IniFile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

struct WarningCase
{
    const char *name;
    QByteArray ini;
    QStringList warnings;
};

void PrintTo(const WarningCase &c, std::ostream *out)
{
    *out << c.name;
}

const QString noSection = QStringLiteral(
    "Figyelmeztetés: a beállítási fájlban nincs adatbázis-szakasz (DataBase1 ... DataBase6)");

QString notASection(const char *name)
{
    return QStringLiteral("Figyelmeztetés: a [%1] szakasz nem adatbázis-szakasz "
                          "(DataBase1 ... DataBase6 lehet), kimarad")
        .arg(QString::fromUtf8(name));
}

QString unknownKey(const char *section, const char *key)
{
    return QStringLiteral("Figyelmeztetés: a [%1] szakaszban ismeretlen kulcs: %2 (Host, "
                          "Database, Protocol, User, Password, Port lehet), kimarad")
        .arg(QString::fromUtf8(section), QString::fromUtf8(key));
}

const WarningCase cases[] = {
    {"CleanFile", "[DataBase1]\nHost=a\nDatabase=b\n[database2]\nPORT=1\n", {}},
    {"OtherSectionsPassQuietly", "[DataBase1]\nDatabase=b\n[Nyomtato]\nx=1\n", {}},
    {"BlankInTheName",
     "[DataBase1]\nDatabase=a\n[DataBase 2]\nDatabase=b\n",
     {notASection("DataBase 2")}},
    {"NumberPastSix",
     "[DataBase1]\nDatabase=a\n[Database7]\nDatabase=b\n",
     {notASection("Database7")}},
    {"NoNumber", "[DataBase1]\nDatabase=a\n[Database]\nDatabase=b\n", {notASection("Database")}},
    {"HungarianName",
     "[DataBase1]\nDatabase=a\n[Adatbázis2]\nDatabase=b\n",
     {notASection("Adatbázis2")}},
    {"HungarianKey", "[DataBase1]\nAdatbazis=a\nHost=h\n", {unknownKey("DataBase1", "Adatbazis")}},
    {"TwoUnknownKeys",
     "[DataBase3]\nHots=h\nDatabase=d\nPasswd=p\n",
     {unknownKey("DataBase3", "Hots"), unknownKey("DataBase3", "Passwd")}},
    {"EmptyFile", "", {noSection}},
    {"Garbage", "\x01\x02 nem INI fájl \xff\xfe", {noSection}},
    {"OnlyMistypedSections", "[DataBase_1]\nDatabase=a\n", {notASection("DataBase_1"), noSection}},
};

class SettingsWarnings : public testing::TestWithParam<WarningCase>
{
};

TEST_P(SettingsWarnings, NameEveryMistakeThatWouldDropADatabaseSilently)
{
    EXPECT_EQ(settingsWarnings(IniFile::fromBytes(GetParam().ini)), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsWarnings, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<WarningCase> &info) {
                             return info.param.name;
                         });

// The sample shipped beside the Windows programs is a settings file as it stands, read
// without a warning, its comments and the second database's commented-out lines ignored.
TEST(SettingsSample, ShippedBesideTheProgramsReadsWithoutAWarning)
{
    const QString sample = QStringLiteral(VETRANA_SOURCE_DIR "/resources/vetrana.ini.minta");
    ASSERT_TRUE(QFile::exists(sample));
    const IniFile ini = IniFile::read(sample);
    EXPECT_EQ(settingsWarnings(ini), QStringList());
    EXPECT_EQ(ini.value("DataBase1", "Protocol"), QStringLiteral("postgresql-8"));
    EXPECT_EQ(ini.value("DataBase1", "Database"), QStringLiteral("keszlet"));
    EXPECT_EQ(ini.value("DataBase1", "Password"), QString());
    EXPECT_EQ(ini.sectionNames(), QStringList{"DataBase1"});
}

} // namespace
} // namespace vetrana
