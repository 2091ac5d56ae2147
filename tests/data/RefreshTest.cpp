#include "data/stock/Refresh.h"

#include "data/Error.h"
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalQuery.h"
#include "data/local/LocalTable.h"
#include "data/local/LocalTransaction.h"
#include "data/local/SqliteConnection.h"
#include "data/pg/PgConnection.h"
#include "data/pg/PgField.h"
#include "data/pg/PgQuery.h"
#include "data/pg/PgResult.h"
#include "data/scratch/ScratchFiles.h"
#include "data/scratch/ScratchTable.h"
#include "data/stock/StockFetch.h"
#include "data/stock/StockQueries.h"
#include "tests/support/FakePgServer.h"
#include "tests/support/PgServer.h"
#include "tests/support/TempDir.h"

#include <QDate>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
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

// "Type5Fails" holds ledger B, but its warehouse list fails any statement that asks for
// warehouses of type 5 (ZQuery2's), as a permission the role lacks would.
const char *const failingForType5 = R"(
ALTER TABLE raktar_nevek RENAME TO raktar_nevek_adat;
CREATE FUNCTION csak_sajat() RETURNS integer LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF current_query() LIKE '%raktar_tipus = 5%' THEN
        RAISE EXCEPTION 'permission denied for table raktar_nevek';
    END IF;
    RETURN 0;
END $$;
CREATE VIEW raktar_nevek AS
    SELECT kod, nev, raktar_tipus + csak_sajat() AS raktar_tipus FROM raktar_nevek_adat;
)";
// ZQuery1's statement takes a while (a tenth of a second for each warehouse it looks at), so
// that ZQuery2's can run beside it on a second connection.
const char *const slowOwnStock = R"(
ALTER TABLE raktar_nevek RENAME TO raktar_nevek_adat;
CREATE FUNCTION lassu() RETURNS integer LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF current_query() LIKE '%raktar_tipus = 1%' THEN
        PERFORM pg_sleep(0.1);
    END IF;
    RETURN 0;
END $$;
CREATE VIEW raktar_nevek AS
    SELECT kod, nev, raktar_tipus + lassu() AS raktar_tipus FROM raktar_nevek_adat;
)";
// Both: ZQuery1's statement takes a while and ZQuery2's fails, on the second connection while
// ZQuery1's still works.
const char *const slowOwnFailingOthers = R"(
ALTER TABLE raktar_nevek RENAME TO raktar_nevek_adat;
CREATE FUNCTION lassu_vagy_tiltott() RETURNS integer LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    IF current_query() LIKE '%raktar_tipus = 5%' THEN
        RAISE EXCEPTION 'permission denied for table raktar_nevek';
    END IF;
    PERFORM pg_sleep(0.1);
    RETURN 0;
END $$;
CREATE VIEW raktar_nevek AS
    SELECT kod, nev, raktar_tipus + lassu_vagy_tiltott() AS raktar_tipus FROM raktar_nevek_adat;
)";
// Five of A's pallets move from its own warehouse to the one for others' packaging.
const char *const transferOfA = R"(
INSERT INTO raktar_mozgas_fej VALUES (2, '2024-01-20');
INSERT INTO raktar_mozgas VALUES (3, 3, 10, 5, 0, 0, 0, 5, 1, 2, 1250.05, 6250.25, 0);
)";

// Two own items in A: its sor4-long crates also stand in the own warehouse.
const char *const cratesOwnedByA = R"(
INSERT INTO raktar_mozgas VALUES (3, 3, 11, 2, 200, 0, 0, 1, 0, 1, 0, 0, 0);
)";

const QString databaseA = QStringLiteral("refresh_a");
const QString databaseB = QStringLiteral("refresh_b");
const QString bareDatabase = QStringLiteral("refresh_bare");
const QString type5FailsDatabase = QStringLiteral("refresh_type5_fails");
const QString snapshotDatabase = QStringLiteral("refresh_snapshot");
const QString twoOwnItemsDatabase = QStringLiteral("refresh_two_own_items");
const QString slowOwnDatabase = QStringLiteral("refresh_slow_own");
const QString slowOwnFailingOthersDatabase = QStringLiteral("refresh_slow_own_failing_others");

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
        static bool made = false;
        if (std::exchange(made, true))
            return;
        test::PgServer &server = test::PgServer::instance();
        for (const auto &[name, ledger] : {std::pair{databaseA, ledgerA},
                                           {databaseB, ledgerB},
                                           {type5FailsDatabase, ledgerB},
                                           {snapshotDatabase, ledgerA},
                                           {twoOwnItemsDatabase, ledgerA},
                                           {slowOwnDatabase, ledgerA},
                                           {slowOwnFailingOthersDatabase, ledgerB}}) {
            server.createDatabase(name);
            server.loadSchema(name);
            server.exec(name, QString::fromUtf8(ledger));
        }
        server.exec(type5FailsDatabase, QString::fromUtf8(failingForType5));
        server.exec(twoOwnItemsDatabase, QString::fromUtf8(cratesOwnedByA));
        for (const QString &slow : {snapshotDatabase, slowOwnDatabase})
            server.exec(slow, QString::fromUtf8(slowOwnStock));
        server.exec(slowOwnFailingOthersDatabase, QString::fromUtf8(slowOwnFailingOthers));
        // A login that may hold one connection at a time.
        server.exec(databaseA,
                    "CREATE ROLE vetrana_egy LOGIN PASSWORD 'egy' CONNECTION LIMIT 1;"
                    " GRANT SELECT ON ALL TABLES IN SCHEMA public TO vetrana_egy");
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

// Each row keeps the slot of its database, for the breakdown by database; the slots between
// configured ones count as they are numbered.
TEST_F(RefreshTest, EachRowKeepsTheSlotItWasReadFrom)
{
    configure(2, databaseA);
    configure(5, databaseB);
    refresh();
    LocalQuery query;
    query.setDatabase(&database);
    query.setSql({"select nev, sajat, adatbazis from vetrana order by rowid"});
    query.open();
    std::vector<std::tuple<QString, int, int>> slots;
    for (; !query.eof(); query.next())
        slots.emplace_back(query.asString("nev"), query.asInteger("sajat"),
                           query.asInteger("adatbazis"));
    EXPECT_EQ(slots,
              (std::vector<std::tuple<QString, int, int>>{
                  {"EUR raklap", 1, 2}, {"Sörösrekesz", -1, 2}, {"EUR raklap", 1, 5}}));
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

// A statement may send as many rows as the limit and no more; the rows of the slot that sent
// too many are not kept, those before it are.
TEST_F(RefreshTest, AStatementWithMoreRowsThanTheLimitFailsItsSlot)
{
    configure(1, databaseB);
    configure(2, twoOwnItemsDatabase);
    const struct
    {
        qint64 limit;
        const char *failure;
    } cases[] = {
        {2, ""},
        {1,
         "ZQuery1: az adatbázis több mint 1 sort küldött, ennél többet egy lekérdezés nem "
         "adhat.\nAdatbázis: DataBase2 ("},
    };
    for (const auto &c : cases) {
        StockFetch fetch(dataModule, ownStock, othersStock);
        fetch.setRowLimit(c.limit);
        QString failure;
        try {
            refreshScratchTable(table, fetch);
        } catch (const Error &e) {
            failure = e.message();
        }
        const QString expected = QString::fromUtf8(c.failure);
        EXPECT_EQ(failure.left(expected.size()), expected) << c.limit;
        EXPECT_EQ(failure.isEmpty(), expected.isEmpty()) << c.limit;
        EXPECT_EQ(rows().size(), failure.isEmpty() ? 4u : 1u) << c.limit;
    }
}

// Where the server lets it, ZQuery2's statement runs on a second connection in the first one's
// snapshot; where it does not, both run on the first, and the rows are the same.
TEST_F(RefreshTest, BothStatementsRunOnTwoConnectionsOrOnOneWhereTheServerCannot)
{
    const ScratchRow fakeOwn[] = {{qint64(1), {}, "Rekesz 1", "sor2", "", "", "db", 1, 100},
                                  {qint64(1), {}, "Rekesz 2", "sor2", "", "", "db", 1, 100}};
    const std::vector<ScratchRow> fromFake{
        fakeOwn[0],
        fakeOwn[1],
        {qint64(-1), {}, "Rekesz 1", "sor2", "", "", "db", 1, 100},
        {qint64(-1), {}, "Rekesz 2", "sor2", "", "", "db", 1, 100}};
    enum class Server { Real, OneConnectionPerLogin, CannotExport, PoolOfOne };
    const struct
    {
        const char *name;
        Server server;
        bool oneConnectionAskedFor;
        int connections;
    } cases[] = {
        {"a real server", Server::Real, false, 2},
        {"one connection asked for", Server::Real, true, 1},
        {"too many connections for the login", Server::OneConnectionPerLogin, false, 1},
        {"a server that cannot export its snapshot (a standby)", Server::CannotExport, false, 1},
        {"a pooler whose second connection waits for the first", Server::PoolOfOne, false, 1},
    };
    for (const auto &c : cases) {
        std::optional<test::FakePgServer> fake;
        configure(1, c.server == Server::Real ? slowOwnDatabase : databaseA);
        PgConnection &connection = *dataModule.connection(1);
        if (c.server == Server::OneConnectionPerLogin) {
            connection.setUser("vetrana_egy");
            connection.setPassword("egy");
        } else if (c.server != Server::Real) {
            fake.emplace(c.server == Server::CannotExport ? "refuse-export" : "pool-of-one");
            connection.setHostName("127.0.0.1");
            connection.setPort(fake->port());
        }
        StockFetch fetch(dataModule, ownStock, othersStock);
        fetch.setOneConnectionPerDatabase(c.oneConnectionAskedFor);
        EXPECT_TRUE(refreshScratchTable(table, fetch)) << c.name;
        EXPECT_EQ(fetch.progress(1).connections, c.connections) << c.name;
        EXPECT_EQ(rows(), fake ? fromFake : (std::vector{palletsOfA, cratesOfA})) << c.name;
        connection.close();
    }
}

// What a slot of an equivalence case reads, and where it fails if it does.
// Slow: ZQuery1's statement takes long enough for ZQuery2's to run beside it on a second
// connection.
enum class SlotSetup {
    LedgerA,
    LedgerB,
    SlowLedgerA,
    FailsOwn,
    FailsOthers,
    SlowFailsOthers,
    Refused,
    NoDriver
};

bool fails(SlotSetup setup)
{
    return setup != SlotSetup::LedgerA && setup != SlotSetup::LedgerB
        && setup != SlotSetup::SlowLedgerA;
}

struct EquivalenceCase
{
    const char *name;
    std::vector<std::pair<int, SlotSetup>> slots;
};

// The case's name, not its bytes, in the test's name.
void PrintTo(const EquivalenceCase &c, std::ostream *out)
{
    *out << c.name;
}

// The outcome of a refresh: the rows in the table and the message it ended with.
struct Outcome
{
    std::vector<ScratchRow> rows;
    QString failure;
    QString cause;
};

class RefreshEquivalenceTest : public RefreshTest,
                               public ::testing::WithParamInterface<EquivalenceCase>
{
protected:
    void setUp(int n, SlotSetup setup)
    {
        switch (setup) {
        case SlotSetup::LedgerA:
            configure(n, databaseA);
            break;
        case SlotSetup::LedgerB:
            configure(n, databaseB);
            break;
        case SlotSetup::SlowLedgerA:
            configure(n, slowOwnDatabase);
            break;
        case SlotSetup::SlowFailsOthers:
            configure(n, slowOwnFailingOthersDatabase);
            break;
        case SlotSetup::FailsOwn:
            configure(n, bareDatabase);
            break;
        case SlotSetup::FailsOthers:
            configure(n, type5FailsDatabase);
            break;
        case SlotSetup::Refused:
            configure(n, databaseA);
            dataModule.connection(n)->setPort(1);
            break;
        case SlotSetup::NoDriver:
            configure(n, databaseA);
            dataModule.connection(n)->setProtocol(QString());
            break;
        }
    }

    // Asking the databases in turn, each query opened on each connection, as the refresh
    // once did: the order of outcomes the refresh must keep.
    void refreshInTurn()
    {
        table.close();
        table.emptyTable();
        table.open();
        LocalTransaction rows(database, LocalTransaction::Unfinished::Keep);
        for (int n = MainTableSlots::First; n <= MainTableSlots::Last; ++n) {
            if (!dataModule.MainTables[n].configured())
                continue;
            for (auto [stock, sajat] : {std::pair{&ownStock, 1}, {&othersStock, -1}}) {
                stock->close();
                stock->setConnection(dataModule.connection(n));
                stock->open();
                for (stock->first(); !stock->eof(); stock->next())
                    appendScratchRow(table,
                                     {sajat, stock->fieldByName("nev")->asString(),
                                      stock->fieldByName("sor2")->asString(),
                                      stock->fieldByName("sor3")->asString(),
                                      stock->fieldByName("sor4")->asString(),
                                      stock->fieldByName("mee")->asString(),
                                      stock->fieldByName("keszlet")->asFloat(),
                                      stock->fieldByName("atlagar_osszeg")->asFloat()});
            }
        }
        rows.commit();
        table.close();
    }

    Outcome outcomeOf(const std::function<void()> &run)
    {
        Outcome outcome;
        try {
            run();
        } catch (const Error &e) {
            outcome.failure = e.message();
            outcome.cause = e.cause();
        }
        outcome.rows = rows();
        return outcome;
    }
};

TEST_P(RefreshEquivalenceTest, AskingAllAtOnceEndsAsAskingInTurn)
{
    for (const auto &[n, setup] : GetParam().slots)
        setUp(n, setup);
    const Outcome inTurn = outcomeOf([this] { refreshInTurn(); });
    const Outcome atOnce = outcomeOf([this] { refresh(); });

    EXPECT_EQ(atOnce.rows, inTurn.rows);
    if (inTurn.failure.isEmpty()) {
        EXPECT_EQ(atOnce.failure, QString());
        return;
    }
    // The same message and cause, and the slot that failed first named on a line below them.
    const QString causeLine = inTurn.cause.isEmpty() ? QString() : u'\n' + inTurn.cause;
    EXPECT_EQ(atOnce.failure.section(u'\n', 0, -2), errorBoxText(inTurn.failure) + causeLine);
    int failing = 0;
    for (const auto &[n, setup] : GetParam().slots) {
        if (fails(setup)) {
            failing = n;
            break;
        }
    }
    EXPECT_TRUE(atOnce.failure.section(u'\n', -1).startsWith(
        QStringLiteral("Adatbázis: DataBase%1 (").arg(failing)))
        << atOnce.failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RefreshEquivalenceTest,
    ::testing::Values(
        EquivalenceCase{
            "all_answer",
            {{1, SlotSetup::LedgerA}, {3, SlotSetup::LedgerB}, {6, SlotSetup::LedgerA}}},
        EquivalenceCase{"first_slot_refused", {{1, SlotSetup::Refused}, {2, SlotSetup::LedgerA}}},
        EquivalenceCase{
            "own_stock_fails_in_the_middle",
            {{1, SlotSetup::LedgerA}, {2, SlotSetup::FailsOwn}, {4, SlotSetup::LedgerB}}},
        EquivalenceCase{
            "others_stock_fails_after_own_rows",
            {{2, SlotSetup::LedgerA}, {3, SlotSetup::FailsOthers}, {5, SlotSetup::LedgerB}}},
        EquivalenceCase{
            "the_earlier_of_two_failures_counts",
            {{1, SlotSetup::LedgerB}, {2, SlotSetup::FailsOthers}, {3, SlotSetup::Refused}}},
        EquivalenceCase{"a_later_slot_failing_first_does_not_count",
                        {{1, SlotSetup::FailsOthers}, {2, SlotSetup::NoDriver}}},
        EquivalenceCase{
            "no_driver_in_the_last_slot",
            {{1, SlotSetup::LedgerA}, {2, SlotSetup::LedgerB}, {6, SlotSetup::NoDriver}}},
        EquivalenceCase{"on_two_connections",
                        {{1, SlotSetup::SlowLedgerA}, {2, SlotSetup::SlowLedgerA}}},
        EquivalenceCase{"others_stock_fails_on_the_second_connection_while_own_still_runs",
                        {{1, SlotSetup::SlowLedgerA},
                         {2, SlotSetup::SlowFailsOthers},
                         {3, SlotSetup::LedgerB}}},
        EquivalenceCase{"a_later_slot_failing_on_its_second_connection_does_not_count",
                        {{1, SlotSetup::FailsOthers}, {2, SlotSetup::SlowFailsOthers}}}),
    [](const ::testing::TestParamInfo<EquivalenceCase> &info) { return info.param.name; });

TEST_F(RefreshTest, BothStatementsOfADatabaseSeeOneSnapshot)
{
    configure(1, snapshotDatabase);
    StockFetch fetch(dataModule, ownStock, othersStock);
    bool transferred = false;
    // Once the first rows are in (ZQuery2's, on the second connection, while ZQuery1's statement
    // still works), another session books a transfer from the own warehouse to the one for
    // others' packaging.
    QObject::connect(&fetch, &StockFetch::slotChanged, [&](int n) {
        if (!transferred && fetch.progress(n).rows > 0) {
            transferred = true;
            test::PgServer::instance().exec(snapshotDatabase, QString::fromUtf8(transferOfA));
        }
    });
    ASSERT_TRUE(refreshScratchTable(table, fetch));
    ASSERT_TRUE(transferred);
    EXPECT_EQ(fetch.progress(1).connections, 2);
    // Neither counted twice (5 more for others while own still has 10) nor lost.
    EXPECT_EQ(rows(), (std::vector{palletsOfA, cratesOfA}));

    refresh();
    std::vector<ScratchRow> after = rows();
    std::sort(after.begin() + 1, after.end(),
              [](const ScratchRow &a, const ScratchRow &b) { return a.nev < b.nev; });
    const ScratchRow ownAfter
        = {qint64(1), {}, "EUR raklap", "800x1200 mm", "", "fa", "db", 5, 6250.25};
    const ScratchRow othersAfter
        = {qint64(-1), {}, "EUR raklap", "800x1200 mm", "", "fa", "db", 5, 6250.25};
    EXPECT_EQ(after, (std::vector{ownAfter, othersAfter, cratesOfA}));
}

// The work done beside the wait starts once every database has its first stock statement; a
// cancel from there still writes nothing.
TEST_F(RefreshTest, EveryDatabaseIsAskedOnceBeforeTheWorkBesideTheWait)
{
    configure(1, databaseA);
    configure(2, databaseB);
    const std::vector<ScratchRow> expected{palletsOfA, cratesOfA, palletsOfB};
    for (const bool cancelThere : {false, true}) {
        StockFetch fetch(dataModule, ownStock, othersStock);
        int asked = 0;
        QObject::connect(&fetch, &StockFetch::allAsked, [&] {
            ++asked;
            for (const int n : fetch.configuredSlots())
                EXPECT_NE(fetch.progress(n).state, SlotState::Connecting) << n;
            if (cancelThere)
                fetch.cancel();
        });
        EXPECT_EQ(refreshScratchTable(table, fetch), !cancelThere);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(rows(), expected);
    }
}

TEST_F(RefreshTest, ConnectionsEndedByTheServerMeanwhileAreOpenedAnew)
{
    configure(1, databaseA);
    configure(2, databaseB);
    refresh();
    // What a restart of the server does to the sessions it had.
    test::PgServer &server = test::PgServer::instance();
    server.dropConnections(databaseA);
    server.dropConnections(databaseB);
    server.exec("postgres",
                "DO $$ BEGIN WHILE EXISTS (SELECT FROM pg_stat_activity WHERE datname"
                " IN ('refresh_a', 'refresh_b')) LOOP PERFORM pg_sleep(0.01); END LOOP;"
                " END $$");
    refresh();
    EXPECT_EQ(rows(), (std::vector{palletsOfA, cratesOfA, palletsOfB}));
}

TEST_F(RefreshTest, CancellingWritesNothingAndEndsTheWaitForAStoppedServerAtOnce)
{
    configure(1, databaseB);
    configure(2, databaseA);
    refresh();
    const std::vector<ScratchRow> before = rows();

    // The server process of slot 2's session stops as soon as the session is asked.
    PgConnection &second = *dataModule.connection(2);
    const PgResult pid = second.execute("SELECT pg_backend_pid()", {});
    const pid_t backend = pid_t(pid.value(0, 0).toByteArray().toInt());
    StockFetch fetch(dataModule, ownStock, othersStock);
    QObject::connect(&fetch, &StockFetch::slotChanged, [&](int n) {
        if (n == 2 && fetch.progress(2).state == SlotState::Asking)
            ::kill(backend, SIGSTOP);
    });
    QTimer::singleShot(500, &fetch, &StockFetch::cancel);
    QElapsedTimer waited;
    waited.start();
    const bool done = refreshScratchTable(table, fetch);
    const qint64 ms = waited.elapsed();
    ::kill(backend, SIGCONT);

    EXPECT_FALSE(done);
    EXPECT_LT(ms, 10000) << "cancelling waited for the stopped server";
    EXPECT_EQ(fetch.progress(2).state, SlotState::Cancelled);
    EXPECT_FALSE(second.connected());
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(table.active());

    // The next refresh opens the connection anew and works.
    refresh();
    EXPECT_EQ(rows(), (std::vector{palletsOfB, palletsOfA, cratesOfA}));
}

} // namespace
} // namespace vetrana
