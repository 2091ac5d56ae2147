#include "data/Refresh.h"

#include "data/Error.h"
#include "data/ScratchFiles.h"
#include "data/ScratchTable.h"
#include "data/StockQueries.h"
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalQuery.h"
#include "data/local/LocalTable.h"
#include "data/local/SqliteConnection.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgQuery.h"
#include "tests/support/PgServer.h"
#include "tests/support/TempDir.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace vetrana {
namespace {

// Two trading databases. "A" holds 10 pallets in a type 1 warehouse and 4 crates of
// others in a type 5 one; the crate's unit and fourth line are longer than the scratch
// table keeps. "B" holds 5 pallets of the same item. "Bare" has none of the tables.
const char *const ledgerA = R"(
INSERT INTO mennyisegi_egyseg VALUES (1, 'db'), (2, 'raklaphelyek');
INSERT INTO raktar_nevek VALUES (0, 'nincs', 1), (1, 'Központi raktár', 1),
    (5, 'Idegen göngyöleg', 5);
INSERT INTO tetel VALUES (10, 'EUR raklap', '800x1200 mm', NULL, 'fa', 1, 6),
    (11, 'Sörösrekesz', NULL, NULL, 'huszonöt karakter hosszú!', 2, 6);
INSERT INTO raktar_mozgas_fej VALUES (1, '2024-01-10');
INSERT INTO raktar_mozgas VALUES
    (1, 1, 10, 10, 12500.5, 0, 0, 1, 0, 1, 0, 0, 0),
    (2, 2, 11, 4, 400, 0, 0, 5, 0, 1, 0, 0, 0);
)";
const char *const ledgerB = R"(
INSERT INTO mennyisegi_egyseg VALUES (1, 'db');
INSERT INTO raktar_nevek VALUES (0, 'nincs', 1), (1, 'Telephely', 1);
INSERT INTO tetel VALUES (10, 'EUR raklap', '800x1200 mm', NULL, 'fa', 1, 6);
INSERT INTO raktar_mozgas_fej VALUES (1, '2024-01-15');
INSERT INTO raktar_mozgas VALUES (1, 1, 10, 5, 6000, 0, 0, 1, 0, 1, 0, 0, 0);
)";

const QString databaseA = QStringLiteral("refresh_a");
const QString databaseB = QStringLiteral("refresh_b");
const QString bareDatabase = QStringLiteral("refresh_bare");

struct ScratchRow
{
    QVariant sajat;
    QVariant kod;
    QString nev;
    QString sor2;
    QString sor3;
    QString sor4;
    QString mee;
    double keszlet;
    double keszlet_ertek;

    auto key() const
    {
        return std::tie(sajat, kod, nev, sor2, sor3, sor4, mee, keszlet, keszlet_ertek);
    }
    bool operator==(const ScratchRow &other) const { return key() == other.key(); }
};

void PrintTo(const ScratchRow &row, std::ostream *out)
{
    *out << '{' << row.sajat.toString().toStdString() << " | "
         << (row.kod.isNull() ? "NULL" : row.kod.toString().toStdString()) << " | "
         << row.nev.toStdString() << " | " << row.sor2.toStdString() << " | "
         << row.sor3.toStdString() << " | " << row.sor4.toStdString() << " | "
         << row.mee.toStdString() << " | " << row.keszlet << " | " << row.keszlet_ertek << '}';
}

const ScratchRow palletsOfA
    = {qint64(1), {}, "EUR raklap", "800x1200 mm", "", "fa", "db", 10, 12500.5};
const ScratchRow cratesOfA
    = {qint64(-1), {}, "Sörösrekesz", "", "", "huszonöt karakter ho", "raklaphely", 4, 400};
const ScratchRow palletsOfB = {qint64(1), {}, "EUR raklap", "800x1200 mm", "", "fa", "db", 5, 6000};

class RefreshTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        test::PgServer &server = test::PgServer::instance();
        for (const auto &[name, ledger] : {std::pair{databaseA, ledgerA}, {databaseB, ledgerB}}) {
            server.createDatabase(name);
            server.loadSchema(name);
            server.exec(name, QString::fromUtf8(ledger));
        }
        server.createDatabase(bareDatabase);
    }

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        configureScratchDatabase(database);
        configureScratchTable(table, database);
        prepareScratchFiles(dir.path(), database, table);
        for (auto [query, kind] :
             {std::pair{&ownStock, StockQuery::Own}, {&othersStock, StockQuery::Others}}) {
            configureStockQuery(*query, kind);
            query->setParamDate("datum", QDate(2024, 1, 31));
        }
    }

    // Slot n reads the database of that name on the test server.
    void configure(int n, const QString &name)
    {
        const test::PgServer &server = test::PgServer::instance();
        dataModule.MainTables[n].Database = name;
        dataModule.MainTables[n].Host = server.host();
        dataModule.MainTables[n].User = server.superuser();
        PgConnection *connection = dataModule.connection(n);
        connection->close();
        connection->setProtocol("postgresql-8");
        connection->setHostName(server.host());
        connection->setPort(server.port());
        connection->setDatabase(name);
        connection->setUser(server.superuser());
        connection->setPassword(server.superuserPassword());
    }

    void refresh() { refreshScratchTable(table, ownStock, othersStock, dataModule); }

    // The scratch table's rows in the order they were written.
    std::vector<ScratchRow> rows()
    {
        LocalQuery query;
        query.setDatabase(&database);
        query.setSql({"select sajat, kod, nev, sor2, sor3, sor4, mee, keszlet, keszlet_ertek",
                      "  from vetrana order by rowid"});
        query.open();
        std::vector<ScratchRow> result;
        for (; !query.eof(); query.next())
            result.push_back({query.value("sajat"), query.value("kod"), query.asString("nev"),
                              query.asString("sor2"), query.asString("sor3"),
                              query.asString("sor4"), query.asString("mee"),
                              query.asFloat("keszlet"), query.asFloat("keszlet_ertek")});
        return result;
    }

    test::TempDir dir;
    test::TempDir executableFolder;
    TDM dataModule{executableFolder.path()};
    LocalDatabase database;
    LocalTable table;
    PgQuery ownStock;
    PgQuery othersStock;
};

TEST_F(RefreshTest, TheSameItemFromTwoDatabasesGivesTwoRowsInSlotOrder)
{
    configure(1, databaseA);
    configure(2, databaseB);
    refresh();
    EXPECT_EQ(rows(), (std::vector{palletsOfA, cratesOfA, palletsOfB}));
    EXPECT_FALSE(table.active());
    // Both stock queries stay open on the last slot read.
    EXPECT_TRUE(ownStock.active());
    EXPECT_TRUE(othersStock.active());
    EXPECT_EQ(ownStock.connection(), dataModule.connection(2));
    EXPECT_EQ(othersStock.connection(), dataModule.connection(2));
}

TEST_F(RefreshTest, RowsNeverAccumulateFromOneRefreshToTheNext)
{
    configure(2, databaseA);
    refresh();
    refresh();
    EXPECT_EQ(rows(), (std::vector{palletsOfA, cratesOfA}));
}

TEST_F(RefreshTest, WithNoSlotConfiguredTheTableIsLeftEmpty)
{
    configure(1, databaseA);
    refresh();
    dataModule.MainTables[1].Database.clear();
    refresh();
    EXPECT_TRUE(rows().empty());
}

TEST_F(RefreshTest, ASlotWithHostAndUserButNoDatabaseIsSkipped)
{
    configure(1, "nincs_ilyen_adatbazis");
    dataModule.MainTables[1].Database.clear();
    configure(6, databaseB);
    refresh();
    EXPECT_EQ(rows(), std::vector{palletsOfB});
}

TEST_F(RefreshTest, AFailingSlotKeepsTheRowsWrittenBeforeItUntilTheNextRefresh)
{
    configure(1, databaseA);
    configure(2, bareDatabase);
    try {
        refresh();
        FAIL() << "the refresh did not fail";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().startsWith("SQL Error: ")) << e.message().toStdString();
    }
    EXPECT_TRUE(table.active());
    EXPECT_FALSE(database.connection().inTransaction());
    EXPECT_EQ(rows(), (std::vector{palletsOfA, cratesOfA}));

    configure(2, databaseB);
    refresh();
    EXPECT_FALSE(table.active());
    EXPECT_EQ(rows(), (std::vector{palletsOfA, cratesOfA, palletsOfB}));
}

TEST_F(RefreshTest, AnUnreachableSlotFailsTheRefreshAndTheNextRefreshStartsClean)
{
    configure(1, databaseB);
    configure(3, databaseA);
    dataModule.connection(3)->setPort(1);
    EXPECT_THROW(refresh(), Error);
    EXPECT_EQ(rows(), std::vector{palletsOfB});

    dataModule.MainTables[3].Database.clear();
    refresh();
    EXPECT_EQ(rows(), std::vector{palletsOfB});
}

} // namespace
} // namespace vetrana
