#include "data/stock/StockQueries.h"

#include "data/pg/PgConnection.h"
#include "data/pg/PgField.h"
#include "data/pg/PgQuery.h"
#include "tests/support/PgServer.h"

#include <QDate>

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>
#include <vector>

namespace vetrana {
namespace {

// Warehouses of the ledger: two of type 1, one of type 5, a shop of type 3, and key 0,
// which the trading system uses for "none" and which is of type 1 here to show it never counts.
constexpr int noWarehouse = 0;
constexpr int central = 1;
constexpr int depot = 2;
constexpr int foreign = 5;
constexpr int shop = 3;

// Items: two returnable packaging items, one with no unit row, one office supply.
constexpr int pallet = 10;
constexpr int crate = 11;
constexpr int unitless = 12;
constexpr int stationery = 20;

// Movement headers by date.
constexpr int jan10 = 1;
constexpr int jan20 = 2;
constexpr int jan21 = 3;
constexpr int dayZero = 4;
constexpr int dayAfterZero = 5;

const char *const ledgerBase = R"(
INSERT INTO mennyisegi_egyseg VALUES (1, 'db'), (2, 'rekesz');
INSERT INTO raktar_nevek VALUES (0, 'nincs', 1), (1, 'Központi raktár', 1), (2, 'Telephely', 1),
    (5, 'Idegen göngyöleg', 5), (3, 'Bolt', 3);
INSERT INTO tetel VALUES
    (10, 'EUR raklap', '800x1200 mm', NULL, 'fa', 1, 6),
    (11, 'Sörösrekesz', NULL, NULL, NULL, 2, 6),
    (12, 'Fa láda', NULL, NULL, NULL, 99, 6),
    (20, 'Irodaszer', NULL, NULL, NULL, 1, 2);
INSERT INTO raktar_mozgas_fej VALUES (1, '2024-01-10'), (2, '2024-01-20'), (3, '2024-01-21'),
    (4, '1899-12-30'), (5, '1899-12-31');
)";

struct Movement
{
    int item;
    double quantity;
    std::optional<int> target;
    std::optional<int> source;
    int header;
    std::optional<double> net = 0;
    std::optional<double> averagePrice = 0;
    std::optional<double> fifoValue = 0;
    std::optional<int> mainDocumentOnly = 0;
};

Movement receipt(int item, double quantity, int into, int header, double net)
{
    return {item, quantity, into, noWarehouse, header, net, 0, 0};
}

Movement transfer(int item, double quantity, int from, int to, int header, double average,
                  double fifo)
{
    return {item, quantity, to, from, header, 0, average, fifo};
}

Movement flagged(Movement movement, std::optional<int> flag)
{
    movement.mainDocumentOnly = flag;
    return movement;
}

QString sqlValue(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("NULL");
}

QString sqlValue(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("NULL");
}

QString insertText(const std::vector<Movement> &movements)
{
    QString sql;
    int key = 1000;
    for (const Movement &m : movements) {
        sql += QStringLiteral("INSERT INTO raktar_mozgas VALUES (%1, %2, %3, %4, %5, 0, 0, %6, %7, "
                              "%8, %9, %10, %11);\n")
                   .arg(key)
                   .arg(key + 5000)
                   .arg(m.item)
                   .arg(sqlValue(std::optional<double>(m.quantity)), sqlValue(m.net),
                        sqlValue(m.target), sqlValue(m.source))
                   .arg(m.header)
                   .arg(sqlValue(m.averagePrice), sqlValue(m.fifoValue),
                        sqlValue(m.mainDocumentOnly));
        ++key;
    }
    return sql;
}

struct Row
{
    QString nev;
    QString sor2;
    QString sor3;
    QString sor4;
    QString mee;
    double keszlet;
    double atlagar_osszeg;
    double fifo_osszeg;

    auto key() const
    {
        return std::tie(nev, sor2, sor3, sor4, mee, keszlet, atlagar_osszeg, fifo_osszeg);
    }
    bool operator==(const Row &other) const { return key() == other.key(); }
    bool operator<(const Row &other) const { return key() < other.key(); }
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << '{' << row.nev.toStdString() << " | " << row.sor2.toStdString() << " | "
         << row.sor3.toStdString() << " | " << row.sor4.toStdString() << " | "
         << row.mee.toStdString() << " | " << row.keszlet << " | " << row.atlagar_osszeg << " | "
         << row.fifo_osszeg << '}';
}

Row palletRow(double quantity, double average, double fifo)
{
    return {"EUR raklap", "800x1200 mm", "", "fa", "db", quantity, average, fifo};
}

Row crateRow(double quantity, double average, double fifo)
{
    return {"Sörösrekesz", "", "", "", "rekesz", quantity, average, fifo};
}

// A database of its own per test, holding the trading system's tables and the ledger's
// fixed rows.
class StockQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        m_database = QStringLiteral("stock_%1").arg(++counter);
        m_server.createDatabase(m_database);
        m_server.loadSchema(m_database);
        m_server.exec(m_database, QString::fromUtf8(ledgerBase));
    }

    void add(const std::vector<Movement> &movements)
    {
        if (!movements.empty())
            m_server.exec(m_database, insertText(movements));
    }

    PgConnection &connectAs(const QString &user, const QString &password)
    {
        m_connection.setProtocol("postgresql-8");
        m_connection.setHostName(m_server.host());
        m_connection.setPort(m_server.port());
        m_connection.setDatabase(m_database);
        m_connection.setUser(user);
        m_connection.setPassword(password);
        return m_connection;
    }

    std::vector<Row> rows(StockQuery kind, QDate date)
    {
        if (m_connection.user().isEmpty())
            connectAs(m_server.superuser(), m_server.superuserPassword());
        PgQuery query;
        configureStockQuery(query, kind);
        query.setConnection(&m_connection);
        query.setParamDate("datum", date);
        query.open();
        std::vector<Row> result;
        for (; !query.eof(); query.next())
            result.push_back(
                {query.fieldByName("nev")->asString(), query.fieldByName("sor2")->asString(),
                 query.fieldByName("sor3")->asString(), query.fieldByName("sor4")->asString(),
                 query.fieldByName("mee")->asString(), query.fieldByName("keszlet")->asFloat(),
                 query.fieldByName("atlagar_osszeg")->asFloat(),
                 query.fieldByName("fifo_osszeg")->asFloat()});
        std::sort(result.begin(), result.end());
        return result;
    }

    test::PgServer &m_server = test::PgServer::instance();
    QString m_database;
    PgConnection m_connection;
};

struct LedgerCase
{
    const char *name;
    std::vector<Movement> movements;
    QDate date;
    std::vector<Row> own;
    std::vector<Row> others;
};

void PrintTo(const LedgerCase &c, std::ostream *out)
{
    *out << c.name;
}

const QDate jan20Date(2024, 1, 20);

const LedgerCase ledgerCases[] = {
    {"receipt from outside counts at its net amount",
     {receipt(pallet, 10, central, jan10, 12500.5)},
     jan20Date,
     {palletRow(10, 12500.5, 12500.5)},
     {}},
    {"date before every movement",
     {receipt(pallet, 10, central, jan10, 10000), receipt(crate, 4, foreign, jan10, 400)},
     QDate(2024, 1, 9),
     {},
     {}},
    {"movement on the date counted, the day after not",
     {receipt(pallet, 10, central, jan20, 10000), receipt(pallet, 3, central, jan21, 3000)},
     jan20Date,
     {palletRow(10, 10000, 10000)},
     {}},
    {"receipts of 10 and issues of 10 give no row",
     {receipt(pallet, 6, central, jan10, 6000), receipt(pallet, 4, depot, jan10, 4000),
      transfer(pallet, 7, central, shop, jan10, 1000, 7000),
      transfer(pallet, 3, depot, noWarehouse, jan20, 1000, 3000)},
     jan20Date,
     {},
     {}},
    {"more issues than receipts give a negative row",
     {receipt(pallet, 4, central, jan10, 4000),
      transfer(pallet, 7, central, shop, jan20, 1000, 7000)},
     jan20Date,
     {palletRow(-3, -3000, -3000)},
     {}},
    {"transfer between two type 1 warehouses changes nothing",
     {receipt(pallet, 10, central, jan10, 10000),
      transfer(pallet, 5, central, depot, jan20, 1100, 5250)},
     jan20Date,
     {palletRow(10, 10000, 10000)},
     {}},
    {"transfer from type 1 to type 5 moves the stock between the queries",
     {transfer(pallet, 5, central, foreign, jan10, 1000, 5000)},
     jan20Date,
     {palletRow(-5, -5000, -5000)},
     {palletRow(5, 5000, 5000)}},
    {"transfer in from another type is valued at the source's prices",
     {transfer(crate, 2, shop, central, jan10, 617.285, 1234.56),
      receipt(crate, 3, central, jan10, 1234.57)},
     jan20Date,
     {crateRow(5, 2469.14, 2469.13)},
     {}},
    {"lines flagged 1 or without a flag never count",
     {receipt(pallet, 10, central, jan10, 10000),
      flagged(receipt(pallet, 7, central, jan10, 7000), 1),
      flagged(receipt(pallet, 3, central, jan10, 3000), std::nullopt),
      flagged(receipt(pallet, 1, central, jan10, 100), 2),
      flagged(transfer(pallet, 2, central, shop, jan10, 1000, 2000), 1),
      flagged(transfer(pallet, 2, central, foreign, jan10, 1000, 2000), std::nullopt),
      flagged(transfer(pallet, 4, shop, central, jan10, 1000, 4000), 1),
      flagged(receipt(crate, 8, foreign, jan10, 800), 1)},
     jan20Date,
     {palletRow(11, 10100, 10100)},
     {}},
    {"items of other types never appear",
     {receipt(stationery, 50, central, jan10, 5000), receipt(stationery, 40, foreign, jan10, 400),
      receipt(pallet, 1, central, jan10, 1000)},
     jan20Date,
     {palletRow(1, 1000, 1000)},
     {}},
    {"item without a unit row is left out",
     {receipt(unitless, 5, central, jan10, 500)},
     jan20Date,
     {},
     {}},
    {"warehouse key 0 never counts, whatever its type",
     {receipt(pallet, 10, noWarehouse, jan10, 10000),
      transfer(pallet, 4, noWarehouse, shop, jan10, 1000, 4000)},
     jan20Date,
     {},
     {}},
    {"line whose source has no value only counts as nothing",
     {Movement{pallet, 10, central, std::nullopt, jan10, 10000, 1000, 10000}},
     jan20Date,
     {},
     {}},
    {"two lines equal but for their key both count",
     {receipt(crate, 5, central, jan10, 500), receipt(crate, 5, central, jan10, 500)},
     jan20Date,
     {crateRow(10, 1000, 1000)},
     {}},
    {"type 5 warehouses count in the second query only",
     {receipt(crate, 8, foreign, jan10, 800),
      transfer(crate, 3, foreign, noWarehouse, jan20, 100, 300),
      receipt(pallet, 2, central, jan10, 2000)},
     jan20Date,
     {palletRow(2, 2000, 2000)},
     {crateRow(5, 500, 500)}},
    {"amounts without a value read as 0",
     {Movement{pallet, 4, central, noWarehouse, jan10, std::nullopt}},
     jan20Date,
     {palletRow(4, 0, 0)},
     {}},
    {"day zero gives no rows for ordinary data",
     {receipt(pallet, 10, central, jan10, 10000), receipt(crate, 4, foreign, jan10, 400)},
     QDate(1899, 12, 30),
     {},
     {}},
    {"day zero is compared as that calendar date",
     {receipt(pallet, 2, central, dayZero, 200), receipt(pallet, 3, central, dayAfterZero, 300),
      receipt(crate, 4, foreign, dayZero, 40)},
     QDate(1899, 12, 30),
     {palletRow(2, 200, 200)},
     {crateRow(4, 40, 40)}},
    {"several items and warehouses",
     {receipt(pallet, 10, central, jan10, 10000), receipt(crate, 20, depot, jan10, 2000),
      transfer(crate, 6, depot, foreign, jan20, 100, 600), receipt(pallet, 3, foreign, jan10, 90)},
     jan20Date,
     {palletRow(10, 10000, 10000), crateRow(14, 1400, 1400)},
     {palletRow(3, 90, 90), crateRow(6, 600, 600)}},
};

class LedgerCases : public StockQueriesTest, public ::testing::WithParamInterface<LedgerCase>
{
};

TEST_P(LedgerCases, StockPerItemAsOfTheDate)
{
    const LedgerCase &c = GetParam();
    add(c.movements);
    std::vector<Row> own = c.own;
    std::vector<Row> others = c.others;
    std::sort(own.begin(), own.end());
    std::sort(others.begin(), others.end());
    EXPECT_EQ(rows(StockQuery::Own, c.date), own);
    EXPECT_EQ(rows(StockQuery::Others, c.date), others);
}

INSTANTIATE_TEST_SUITE_P(Stock, LedgerCases, ::testing::ValuesIn(ledgerCases));

TEST_F(StockQueriesTest, LongTextsAreCutToTheirFieldWidths)
{
    const QString name = QString(118, u'x') + QStringLiteral("őű");
    const QString line = QString(99, u'y') + QStringLiteral("Őz");
    const QString unit = QString(18, u'u') + QStringLiteral("ŰŰŰŰŰŰŰ");
    m_server.exec(m_database,
                  QStringLiteral("INSERT INTO mennyisegi_egyseg VALUES (7, '%1');"
                                 "INSERT INTO tetel VALUES (30, '%2', '%3', '%3', '%3', 7, 6);")
                      .arg(unit, name, line));
    add({receipt(30, 3, central, jan10, 300), receipt(30, 2, foreign, jan10, 20)});

    const QString cutLine = line.left(100);
    const Row own{name.left(100), cutLine, cutLine, cutLine, unit.left(20), 3, 300, 300};
    const Row others{name.left(100), cutLine, cutLine, cutLine, unit.left(20), 2, 20, 20};
    EXPECT_EQ(rows(StockQuery::Own, jan20Date), std::vector{own});
    EXPECT_EQ(rows(StockQuery::Others, jan20Date), std::vector{others});
}

TEST_F(StockQueriesTest, RoleWithOnlySelectOnTheFiveTablesSuffices)
{
    static int counter = 0;
    const QString role = QStringLiteral("stock_reader_%1").arg(++counter);
    m_server.createRole(role, "reader-pw");
    m_server.exec(m_database,
                  QStringLiteral("GRANT SELECT ON tetel, mennyisegi_egyseg, raktar_nevek, "
                                 "raktar_mozgas, raktar_mozgas_fej TO %1;")
                      .arg(role));
    add({receipt(pallet, 10, central, jan10, 10000),
         transfer(pallet, 5, central, foreign, jan20, 1000, 5000)});
    connectAs(role, "reader-pw");
    EXPECT_EQ(rows(StockQuery::Own, jan20Date), std::vector{palletRow(5, 5000, 5000)});
    EXPECT_EQ(rows(StockQuery::Others, jan20Date), std::vector{palletRow(5, 5000, 5000)});
}

// The trading system's amount columns have been numeric, double precision and integer.
class AmountColumnTypes : public StockQueriesTest,
                          public ::testing::WithParamInterface<const char *>
{
};

TEST_P(AmountColumnTypes, GiveTheSameSums)
{
    m_server.exec(
        m_database,
        QStringLiteral("ALTER TABLE raktar_mozgas ALTER mennyiseg TYPE %1, "
                       "ALTER netto_osszeg_huf TYPE %1, ALTER netto_arbevetel_huf TYPE %1, "
                       "ALTER brutto_arbevetel_huf TYPE %1, "
                       "ALTER forras_raktar_atlagar TYPE %1, "
                       "ALTER forras_raktar_fifo_ertek TYPE %1;")
            .arg(QLatin1String(GetParam())));
    add({receipt(pallet, 10, central, jan10, 10000),
         transfer(pallet, 5, central, foreign, jan10, 1000, 5000),
         transfer(pallet, 2, central, shop, jan20, 1000, 2000),
         receipt(crate, 7, foreign, jan10, 700)});
    EXPECT_EQ(rows(StockQuery::Own, jan20Date), std::vector{palletRow(3, 3000, 3000)});
    EXPECT_EQ(rows(StockQuery::Others, jan20Date),
              (std::vector{palletRow(5, 5000, 5000), crateRow(7, 700, 700)}));
}

INSTANTIATE_TEST_SUITE_P(Stock, AmountColumnTypes,
                         ::testing::Values("numeric(15,2)", "double precision", "integer", "bigint",
                                           "real"));

TEST(StockStatement, TheTwoQueriesDifferOnlyInTheWarehouseType)
{
    const QStringList own = stockStatement(1);
    const QStringList others = stockStatement(5);
    ASSERT_EQ(own.size(), others.size());
    for (qsizetype i = 0; i < own.size(); ++i) {
        const int line = int(i) + 1;
        if (line == 12 || line == 19 || line == 26) {
            EXPECT_TRUE(own[i].contains("raktar_tipus = 1 and kod <> 0")) << line;
            QString expected = own[i];
            EXPECT_EQ(others[i], expected.replace("raktar_tipus = 1", "raktar_tipus = 5"));
        } else {
            EXPECT_EQ(own[i], others[i]) << line;
        }
    }
}

TEST(StockStatement, QueriesCarryTheirNamesAndFields)
{
    const struct
    {
        StockQuery kind;
        const char *queryName;
        std::vector<const char *> fieldObjects;
    } cases[] = {
        {StockQuery::Own,
         "ZQuery1",
         {"ZQuery1nev", "ZQuery1sor2", "ZQuery1sor3", "ZQuery1sor4", "ZQuery1mee", "ZQuery1keszlet",
          "ZQuery1atlagar_osszeg", "ZQuery1fifo_osszeg"}},
        {StockQuery::Others,
         "ZQuery2",
         {"StringField1", "StringField2", "StringField3", "StringField4", "StringField5",
          "FloatField1", "FloatField2", "FloatField3"}},
    };
    const struct
    {
        const char *name;
        PgField::Kind kind;
        int width;
    } fields[] = {
        {"nev", PgField::Kind::String, 100},         {"sor2", PgField::Kind::String, 100},
        {"sor3", PgField::Kind::String, 100},        {"sor4", PgField::Kind::String, 100},
        {"mee", PgField::Kind::String, 20},          {"keszlet", PgField::Kind::Float, 0},
        {"atlagar_osszeg", PgField::Kind::Float, 0}, {"fifo_osszeg", PgField::Kind::Float, 0},
    };
    for (const auto &c : cases) {
        PgQuery query;
        configureStockQuery(query, c.kind);
        EXPECT_EQ(query.objectName(), c.queryName);
        EXPECT_EQ(query.sql(), stockStatement(warehouseTypeOf(c.kind)));
        ASSERT_EQ(query.fields().size(), qsizetype(std::size(fields)));
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            const PgField &field = *query.fields().at(qsizetype(i));
            EXPECT_EQ(field.objectName(), c.fieldObjects[i]);
            EXPECT_EQ(field.fieldName(), fields[i].name);
            EXPECT_EQ(field.kind(), fields[i].kind);
            EXPECT_EQ(field.width(), fields[i].width);
        }
    }
}

} // namespace
} // namespace vetrana
