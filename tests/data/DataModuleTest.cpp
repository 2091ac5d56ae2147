#include "data/Error.h"
#include "data/IconList.h"
#include "data/data.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgFailureCause.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/PgServer.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace vetrana {
namespace {

const QString database = QStringLiteral("dm_stock");
const QString user = QStringLiteral("dm_reader");
const QString password = QStringLiteral("Tit'ok \"9f3\"=;x");

struct Slot
{
    int number;
    QString host = test::PgServer::instance().host();
    QString port = QString::number(test::PgServer::instance().port());
    QString database = vetrana::database;
    QString protocol = QStringLiteral("postgresql-8");
    QString user = vetrana::user;
    QString password = vetrana::password;
};

QByteArray sectionText(const Slot &slot)
{
    QString text = QStringLiteral("[DataBase%1]\n").arg(slot.number);
    const auto key = [&text](const char *name, const QString &value) {
        if (!value.isNull())
            text += QLatin1String(name) + u'=' + value + u'\n';
    };
    key("Host", slot.host);
    key("Port", slot.port);
    key("Database", slot.database);
    key("Protocol", slot.protocol);
    key("User", slot.user);
    // Quoted, so its own quotes and blanks survive the reading.
    key("Password", slot.password.isNull() ? QString() : u'"' + slot.password + u'"');
    return text.toUtf8();
}

class DataModuleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static const bool created = [] {
            test::PgServer &server = test::PgServer::instance();
            server.createDatabase(database);
            server.createRole(user, password);
            return true;
        }();
        ASSERT_TRUE(created);
    }

    // A data module reading the given settings file, its load messages collected.
    std::unique_ptr<TDM> module(const QByteArray &ini)
    {
        m_dir.write("vetrana.ini", ini);
        return moduleWithoutFile();
    }
    std::unique_ptr<TDM> moduleWithoutFile()
    {
        auto dm = std::make_unique<TDM>(m_dir.path());
        dm->setLoadErrorBox([this](const QString &text, const QString &caption) {
            m_boxes.append(caption + u'|' + text);
        });
        return dm;
    }

    // The message DataModuleCreate ends with; empty when it ran to its end.
    static QString createError(TDM &dm)
    {
        try {
            dm.DataModuleCreate();
        } catch (const Error &e) {
            return e.message();
        }
        return {};
    }

    static void expectUntouched(const PgConnection &connection)
    {
        EXPECT_FALSE(connection.connected()) << connection.objectName().toStdString();
        EXPECT_EQ(connection.protocol(), QString()) << connection.objectName().toStdString();
        EXPECT_EQ(connection.database(), QString()) << connection.objectName().toStdString();
        EXPECT_EQ(connection.port(), 0) << connection.objectName().toStdString();
    }

    test::TempDir m_dir;
    QStringList m_boxes;
};

TEST_F(DataModuleTest, OwnsItsNamedParts)
{
    const auto dm = moduleWithoutFile();
    for (int n = 1; n <= 6; ++n) {
        const QString name = QStringLiteral("ZConnection%1").arg(n);
        EXPECT_EQ(dm->findChild<PgConnection *>(name), dm->connection(n));
        ASSERT_NE(dm->connection(n), nullptr);
        EXPECT_EQ(dm->connection(n)->objectName(), name);
    }
    EXPECT_EQ(dm->connection(0), nullptr);
    EXPECT_EQ(dm->connection(7), nullptr);
    EXPECT_EQ(dm->findChild<IconList *>("ImageListActionIcons"), dm->ImageListActionIcons);
    EXPECT_EQ(dm->ImageListActionIcons->path(2), ":/icons/printer.png");
    EXPECT_EQ(dm->ImageListActionIcons->path(6), ":/icons/help.png");
    EXPECT_EQ(dm->ImageListActionIcons->path(7), ":/icons/refresh.png");
    EXPECT_EQ(dm->ImageListActionIcons->path(9), ":/icons/power.png");
    EXPECT_EQ(dm->ImageListActionIcons->path(3), QString());
    EXPECT_THROW(dm->MainTables[0], std::out_of_range);
    EXPECT_THROW(dm->MainTables[7], std::out_of_range);
}

TEST_F(DataModuleTest, ReadsEachSlotFromItsSection)
{
    const auto dm = module("[DataBase7]\nDatabase=seven\n"
                           "[DataBase]\nDatabase=none\n"
                           "[DataBase6]\nHost=h6\nDatabase=d6\nProtocol=p6\nUser=u6\nPassword=w6\n"
                           "Port=6\nOther=x\n"
                           "[DataBase1]\nPort=1\nPassword=w1\nUser=u1\nProtocol=p1\nDatabase=d1\n"
                           "Host=h1\n");
    EXPECT_TRUE(dm->ReadIniFile());
    for (const int n : {1, 6}) {
        const TMainTable &slot = dm->MainTables[n];
        const QString suffix = QString::number(n);
        EXPECT_EQ(slot.Host, "h" + suffix);
        EXPECT_EQ(slot.Database, "d" + suffix);
        EXPECT_EQ(slot.Protocol, "p" + suffix);
        EXPECT_EQ(slot.User, "u" + suffix);
        EXPECT_EQ(slot.Password, "w" + suffix);
        EXPECT_EQ(slot.Port, suffix);
        EXPECT_TRUE(slot.configured());
    }
    for (const int n : {2, 3, 4, 5}) {
        const TMainTable &slot = dm->MainTables[n];
        EXPECT_FALSE(slot.configured());
        EXPECT_TRUE(slot.Host.isEmpty() && slot.Protocol.isEmpty() && slot.User.isEmpty()
                    && slot.Password.isEmpty() && slot.Port.isEmpty());
    }
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(DataModuleTest, NoSettingsFileConfiguresNothingAndSaysNothing)
{
    const auto dm = moduleWithoutFile();
    EXPECT_TRUE(dm->ReadIniFile());
    EXPECT_EQ(createError(*dm), QString());
    for (int n = 1; n <= 6; ++n) {
        EXPECT_FALSE(dm->MainTables[n].configured());
        expectUntouched(*dm->connection(n));
    }
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(DataModuleTest, UnreadableSettingsFileIsReportedAndStartUpGoesOn)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("vetrana.ini"));
    const auto dm = moduleWithoutFile();
    EXPECT_FALSE(dm->ReadIniFile());
    const QString expected = QStringLiteral("Betöltés hiba|") + m_dir.path()
        + QStringLiteral("/vetrana.ini fájl betöltése megszakadt!");
    EXPECT_EQ(m_boxes, QStringList{expected});

    m_boxes.clear();
    EXPECT_EQ(createError(*dm), QString());
    EXPECT_EQ(m_boxes, QStringList{expected});
    for (int n = 1; n <= 6; ++n)
        expectUntouched(*dm->connection(n));
}

// Read by the rules of the settings file, the value would end at the NUL and the slot would
// silently point elsewhere; it is a load error instead, and the slots before it keep theirs.
TEST_F(DataModuleTest, NulInsideAValueIsALoadError)
{
    const auto dm = module(sectionText({.number = 1})
                           + QByteArray("[DataBase2]\nDatabase=keszlet\0_2\n", 32));
    EXPECT_FALSE(dm->ReadIniFile());
    EXPECT_EQ(m_boxes,
              QStringList{QStringLiteral("Betöltés hiba|") + m_dir.path()
                          + QStringLiteral("/vetrana.ini fájl betöltése megszakadt!")});
    EXPECT_TRUE(dm->MainTables[1].configured());
    EXPECT_FALSE(dm->MainTables[2].configured());
}

TEST_F(DataModuleTest, OnlyTheThirdSlotIsConfiguredAndOpened)
{
    const auto dm = module(sectionText({.number = 3}));
    EXPECT_EQ(createError(*dm), QString());
    const PgConnection &third = *dm->connection(3);
    EXPECT_TRUE(third.connected());
    EXPECT_EQ(third.database(), database);
    EXPECT_EQ(third.user(), user);
    EXPECT_EQ(third.password(), password);
    EXPECT_EQ(third.protocol(), "postgresql-8");
    for (const int n : {1, 2, 4, 5, 6})
        expectUntouched(*dm->connection(n));
}

TEST_F(DataModuleTest, NamesInAnotherLetterCaseAreRead)
{
    const test::PgServer &server = test::PgServer::instance();
    const QByteArray ini = QStringLiteral("[dAtAbAsE2]\nHOST=%1\nport=%2\ndatabase=%3\n"
                                          "PROTOCOL=postgresql\nuser=%4\npassWORD=\"%5\"\n")
                               .arg(server.host())
                               .arg(server.port())
                               .arg(database, user, password)
                               .toUtf8();
    const auto dm = module(ini);
    EXPECT_EQ(createError(*dm), QString());
    EXPECT_TRUE(dm->connection(2)->connected());
}

TEST_F(DataModuleTest, SectionWithoutDatabaseConfiguresNothing)
{
    const auto dm = module(sectionText({.number = 1, .port = "not a port", .database = {}}));
    EXPECT_EQ(createError(*dm), QString());
    EXPECT_FALSE(dm->MainTables[1].configured());
    EXPECT_EQ(dm->MainTables[1].Host, test::PgServer::instance().host());
    for (int n = 1; n <= 6; ++n)
        expectUntouched(*dm->connection(n));
}

// The server's socket under the default port's name in a folder of its own, so that
// a connection to that folder on port 5432 reaches the test server.
class DefaultPortTest : public DataModuleTest,
                        public ::testing::WithParamInterface<std::pair<const char *, bool>>
{
};

TEST_P(DefaultPortTest, PortTextReachesTheServer)
{
    const auto [portText, reachesServer] = GetParam();
    const test::PgServer &server = test::PgServer::instance();
    if (server.socketDir().isEmpty())
        GTEST_SKIP() << "the server was given in the environment; its socket is elsewhere";
    test::TempDir socketFolder;
    const QString socket
        = QStringLiteral("%1/.s.PGSQL.%2").arg(server.socketDir()).arg(server.port());
    ASSERT_TRUE(QFile::link(socket, socketFolder.file(".s.PGSQL.5432")));

    const auto dm
        = module(sectionText({.number = 1, .host = socketFolder.path(), .port = portText}));
    const QString error = createError(*dm);
    EXPECT_EQ(dm->connection(1)->connected(), reachesServer) << error.toStdString();
    EXPECT_EQ(error.isEmpty(), reachesServer) << error.toStdString();
    if (!reachesServer) {
        EXPECT_TRUE(error.startsWith("SQL Error: ")) << error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, DefaultPortTest,
                         ::testing::Values(std::pair{"0", true}, std::pair{"5432", true},
                                           std::pair{"$1538", true}, std::pair{"0x1538", true},
                                           std::pair{"5433", false}));

TEST_F(DataModuleTest, MissingPortStopsTheStepAndLeavesLaterSlotsUnconfigured)
{
    const auto dm = module(sectionText({.number = 1, .port = {}}) + sectionText({.number = 2}));
    EXPECT_EQ(createError(*dm), "'' is not a valid integer value");

    const PgConnection &first = *dm->connection(1);
    EXPECT_FALSE(first.connected());
    EXPECT_EQ(first.database(), database);
    EXPECT_EQ(first.hostName(), test::PgServer::instance().host());
    EXPECT_EQ(first.protocol(), "postgresql-8");
    EXPECT_EQ(first.user(), user);
    EXPECT_EQ(first.port(), 0);

    PgConnection &second = *dm->connection(2);
    EXPECT_TRUE(dm->MainTables[2].configured());
    expectUntouched(second);
    try {
        second.open();
        ADD_FAILURE() << "a connection without protocol opened";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "Requested database driver was not found");
    }
}

TEST_F(DataModuleTest, ProtocolNamesAreComparedExactly)
{
    const struct
    {
        const char *protocol;
        bool known;
    } cases[] = {
        {"postgresql-8", true},  {"postgresql", true},  {"postgresql-7", true},
        {"PostgreSQL-8", false}, {"POSTGRESQL", false}, {"postgresql-9", false},
        {"mysql", false},        {"", false},
    };
    for (const auto &c : cases) {
        const auto dm = module(sectionText({.number = 4, .protocol = c.protocol}));
        const QString error = createError(*dm);
        const QString unknown = "Requested database driver was not found.\nAdatbázis: DataBase4 ("
            + test::PgServer::instance().host() + " / " + database + ')';
        EXPECT_EQ(error, c.known ? QString() : unknown) << c.protocol;
        EXPECT_EQ(dm->connection(4)->connected(), c.known) << c.protocol;
    }
}

TEST_F(DataModuleTest, ClosedPortStopsTheStepAndIsTriedAgainLater)
{
    const test::ClosedPort closed;
    const auto dm = module(sectionText({.number = 1, .port = QString::number(closed.port())})
                           + sectionText({.number = 2}));
    const QString error = createError(*dm);
    EXPECT_TRUE(error.startsWith("SQL Error: ")) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::number(closed.port()))) << error.toStdString();
    EXPECT_EQ(error, error.trimmed());
    EXPECT_FALSE(dm->connection(1)->connected());
    EXPECT_EQ(dm->connection(1)->port(), closed.port());
    expectUntouched(*dm->connection(2));

    EXPECT_EQ(error.section(u'\n', -1),
              "Adatbázis: DataBase1 (" + test::PgServer::instance().host() + " / " + database
                  + ')');
    try {
        dm->connection(1)->open();
        ADD_FAILURE() << "a closed port accepted a connection";
    } catch (const Error &e) {
        EXPECT_EQ(errorBoxText(e.message()) + u'\n' + e.cause(), error.section(u'\n', 0, -2));
        EXPECT_EQ(e.cause(), causeText(PgFailureCause::Unreachable));
    }
}

TEST_F(DataModuleTest, SlotsBeforeTheFirstFailingOneStayOpenThoseAfterItUnconfigured)
{
    const test::ClosedPort closed;
    const auto dm
        = module(sectionText({.number = 1}) + sectionText({.number = 2})
                 + sectionText({.number = 3, .port = QString::number(closed.port())})
                 + sectionText({.number = 4}) + sectionText({.number = 5, .protocol = "nincs"}));
    const QString error = createError(*dm);
    // Slot 5 fails first, at once, but slot 3 comes before it.
    EXPECT_TRUE(error.startsWith("SQL Error: ")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("Adatbázis: DataBase3 (" + test::PgServer::instance().host() + " / "
                               + database + ')'))
        << error.toStdString();
    EXPECT_TRUE(dm->connection(1)->connected());
    EXPECT_TRUE(dm->connection(2)->connected());
    EXPECT_FALSE(dm->connection(3)->connected());
    EXPECT_EQ(dm->connection(3)->port(), closed.port());
    expectUntouched(*dm->connection(4));
    expectUntouched(*dm->connection(5));
}

// Slot 2 would keep start-up waiting for its connect time-out; once slot 1 has failed it
// would never have been tried, so the failure is told at once.
TEST_F(DataModuleTest, TheFirstFailingSlotIsToldAtOnceAndTheSlowerOnesAfterItCancelled)
{
    const test::ClosedPort closed;
    const test::SilentListener silent;
    const auto dm = module(sectionText({.number = 1, .port = QString::number(closed.port())})
                           + sectionText({.number = 2, .port = QString::number(silent.port())})
                           + sectionText({.number = 3}));
    QElapsedTimer took;
    took.start();
    const QString error = createError(*dm);
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_TRUE(error.startsWith("SQL Error: ")) << error.toStdString();
    EXPECT_EQ(error.section(u'\n', -2, -2), causeText(PgFailureCause::Unreachable));
    EXPECT_TRUE(error.endsWith("Adatbázis: DataBase1 (" + test::PgServer::instance().host() + " / "
                               + database + ')'))
        << error.toStdString();
    expectUntouched(*dm->connection(2));
    expectUntouched(*dm->connection(3));
}

// An opening still under way at the deadline is cancelled and named; nothing is thrown for it.
TEST_F(DataModuleTest, TheOpeningDeadlineCutsOffASlotThatDoesNotAnswer)
{
    const test::SilentListener silent;
    const auto dm = module(sectionText({.number = 1})
                           + sectionText({.number = 2, .port = QString::number(silent.port())}));
    qputenv("PGCONNECT_TIMEOUT", "0");
    dm->setOpeningDeadline(QDeadlineTimer(300));
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(createError(*dm), QString());
    qunsetenv("PGCONNECT_TIMEOUT");
    EXPECT_LT(took.elapsed(), 1300);
    EXPECT_EQ(dm->cutOffSlots(), std::vector<int>{2});
    EXPECT_TRUE(dm->connection(1)->connected());
    EXPECT_FALSE(dm->connection(2)->connected());
}

TEST_F(DataModuleTest, WrongPasswordIsRefusedWithoutShowingIt)
{
    const QString wrong = QStringLiteral("Wr0ng-Pa55-7781");
    const auto dm = module(sectionText({.number = 5, .password = wrong}));
    try {
        dm->DataModuleCreate();
        ADD_FAILURE() << "a wrong password was accepted";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith("SQL Error: ")) << e.what();
        EXPECT_TRUE(e.message().contains("password authentication failed")) << e.what();
        EXPECT_FALSE(e.message().contains(wrong)) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(wrong)) << e.what();
    }
    EXPECT_FALSE(dm->connection(5)->connected());
}

} // namespace
} // namespace vetrana
