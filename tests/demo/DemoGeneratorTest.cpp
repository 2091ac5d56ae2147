#include "report/layout/FontMetricsMeasurer.h"
#include "report/layout/ReportTemplate.h"
#include "report/layout/TextLayout.h"
#include "report/pdf/PdfExport.h"
#include "tests/support/PgServer.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using vetrana::test::PgServer;

const QString generator = QStringLiteral(VETRANA_SOURCE_DIR "/demo/generate.sql");
const QString refdate = QStringLiteral("2026-11-30");

struct PsqlResult
{
    bool ok = false;
    QString output;
    QString errors;
};

// psql as the superuser over TCP, with the statements given as arguments.
PsqlResult psql(const QString &database, const QStringList &arguments)
{
    PgServer &server = PgServer::instance();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), server.superuserPassword());
    // The generator is UTF-8 text; the server converts it to the database's encoding.
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/usr/lib/postgresql/15/bin/psql"),
                  QStringList{"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", server.host(),
                              "-p", QString::number(server.port()), "-U", server.superuser(), "-d",
                              database}
                      + arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error("psql did not finish");
    }
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError())};
}

QString query(const QString &database, const QString &sql)
{
    const PsqlResult result = psql(database, {"-c", sql});
    if (!result.ok)
        throw std::runtime_error((database + ": " + result.errors).toStdString());
    return result.output;
}

long long count(const QString &database, const QString &sql)
{
    return query(database, sql).toLongLong();
}

PsqlResult runGenerator(const QString &database, int seed, int lines)
{
    return psql(database,
                {"-v", "seed=" + QString::number(seed), "-v", "lines=" + QString::number(lines),
                 "-v", "refdate=" + refdate, "-f", generator});
}

// A new database with the trading system's tables, filled by the generator.
QString generated(int seed, int lines)
{
    const QString name = QStringLiteral("demo_s%1_l%2").arg(seed).arg(lines);
    static QStringList made;
    if (made.contains(name))
        return name;
    PgServer &server = PgServer::instance();
    server.createDatabase(name);
    server.loadSchema(name);
    const PsqlResult result = runGenerator(name, seed, lines);
    if (!result.ok)
        throw std::runtime_error(("generator failed: " + result.errors).toStdString());
    made << name;
    return name;
}

// One digest over every row of the five tables.
QString checksum(const QString &database)
{
    return query(database,
                 "SELECT md5(string_agg(t, '|')) FROM ("
                 " SELECT (SELECT string_agg(r::text, ',' ORDER BY r.kod) FROM tetel r)"
                 " UNION ALL SELECT (SELECT string_agg(r::text, ',' ORDER BY r.kod)"
                 "   FROM mennyisegi_egyseg r)"
                 " UNION ALL SELECT (SELECT string_agg(r::text, ',' ORDER BY r.kod)"
                 "   FROM raktar_nevek r)"
                 " UNION ALL SELECT (SELECT string_agg(r::text, ',' ORDER BY r.kod)"
                 "   FROM raktar_mozgas_fej r)"
                 " UNION ALL SELECT (SELECT string_agg(r::text, ',' ORDER BY r.kod)"
                 "   FROM raktar_mozgas r)) AS x(t)");
}

TEST(DemoGenerator, SameSeedGivesSameDataAndAnotherSeedOtherData)
{
    const QString first = generated(1, 3000);
    const QString again = QStringLiteral("demo_s1_l3000_again");
    PgServer::instance().createDatabase(again);
    PgServer::instance().loadSchema(again);
    ASSERT_TRUE(runGenerator(again, 1, 3000).ok);

    EXPECT_EQ(checksum(first), checksum(again));
    EXPECT_NE(checksum(first), checksum(generated(2, 3000)));
}

TEST(DemoGenerator, ScaleSetsTheNumberOfLinesAndTheItemsGrowWithIt)
{
    const int scales[] = {300, 4000, 60000};
    long long previousItems = 0;
    for (const int lines : scales) {
        SCOPED_TRACE(lines);
        const QString db = generated(3, lines);
        EXPECT_EQ(count(db, "SELECT count(*) FROM raktar_mozgas"), lines);
        EXPECT_EQ(count(db, "SELECT max(kod) FROM raktar_mozgas"), lines);
        const long long items = count(db, "SELECT count(*) FROM tetel WHERE tetel_tipus = 6");
        EXPECT_GT(items, previousItems);
        previousItems = items;
        // Every line belongs to a header and an item that exist.
        EXPECT_EQ(count(db,
                        "SELECT count(*) FROM raktar_mozgas m"
                        " LEFT JOIN raktar_mozgas_fej f ON f.kod = m.fej_kod"
                        " LEFT JOIN tetel t ON t.kod = m.tetel_kod"
                        " WHERE f.kod IS NULL OR t.kod IS NULL"),
                  0);
    }
    // About 1,500 packaging items at 300,000 lines, growing with the root of the scale.
    EXPECT_NEAR(previousItems, 1500 * 0.4472, 5);
}

TEST(DemoGenerator, LedgerHoldsEveryKindOfLine)
{
    const QString db = generated(4, 20000);
    const QString type1 = "(SELECT kod FROM raktar_nevek WHERE raktar_tipus = 1 AND kod <> 0)";
    const QString type5 = "(SELECT kod FROM raktar_nevek WHERE raktar_tipus = 5 AND kod <> 0)";
    const QString other = "(SELECT kod FROM raktar_nevek WHERE raktar_tipus NOT IN (1, 5))";
    const struct
    {
        const char *what;
        QString where;
    } kinds[] = {
        {"receipt from outside into type 1",
         "forras_raktar_kod = 0 AND cel_raktar_kod IN " + type1},
        {"receipt from outside into type 5",
         "forras_raktar_kod = 0 AND cel_raktar_kod IN " + type5},
        {"receipt from outside elsewhere", "forras_raktar_kod = 0 AND cel_raktar_kod IN " + other},
        {"transfer within type 1",
         "forras_raktar_kod IN " + type1 + " AND cel_raktar_kod IN " + type1
             + " AND forras_raktar_kod <> cel_raktar_kod"},
        {"transfer from type 1 to type 5",
         "forras_raktar_kod IN " + type1 + " AND cel_raktar_kod IN " + type5},
        {"transfer from type 5 to type 1",
         "forras_raktar_kod IN " + type5 + " AND cel_raktar_kod IN " + type1},
        {"transfer within type 5",
         "forras_raktar_kod IN " + type5 + " AND cel_raktar_kod IN " + type5},
        {"transfer from type 1 elsewhere",
         "forras_raktar_kod IN " + type1 + " AND cel_raktar_kod IN " + other},
        {"transfer into type 5 from elsewhere",
         "forras_raktar_kod IN " + other + " AND cel_raktar_kod IN " + type5},
        {"transfer between other types",
         "forras_raktar_kod IN " + other + " AND cel_raktar_kod IN " + other},
        {"issue from type 1", "forras_raktar_kod IN " + type1 + " AND cel_raktar_kod = 0"},
        {"issue from type 5", "forras_raktar_kod IN " + type5 + " AND cel_raktar_kod = 0"},
        {"line flagged 1", "csak_fobizonylat_tetel = 1"},
        {"line without a flag", "csak_fobizonylat_tetel IS NULL"},
        {"line without a source warehouse", "forras_raktar_kod IS NULL"},
        {"line of an item of another type",
         "tetel_kod IN (SELECT kod FROM tetel WHERE tetel_tipus <> 6)"},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.what);
        EXPECT_GT(count(db, "SELECT count(*) FROM raktar_mozgas WHERE " + kind.where), 0);
    }
    // Key 0 means "outside"; its row carries type 1, which the statements must not count.
    EXPECT_EQ(query(db, "SELECT raktar_tipus FROM raktar_nevek WHERE kod = 0"), "1");
    // An item of another type carries a packaging name.
    EXPECT_GT(count(db,
                    "SELECT count(*) FROM tetel a JOIN tetel b ON a.lang_0000040e = b.lang_0000040e"
                    " WHERE a.tetel_tipus = 6 AND b.tetel_tipus <> 6"),
              0);
}

TEST(DemoGenerator, ValuesLookLikeARealLedger)
{
    const QString db = generated(5, 20000);
    // About two years of working days up to the reference date.
    const QString span
        = QStringLiteral("SELECT date '%1' - min(datum) || ' ' || date '%1' - max(datum)"
                         " FROM raktar_mozgas_fej")
              .arg(refdate);
    const QStringList daysBack = query(db, span).split(' ');
    ASSERT_EQ(daysBack.size(), 2);
    EXPECT_GE(daysBack[0].toInt(), 730);
    EXPECT_LE(daysBack[0].toInt(), 732);
    EXPECT_GE(daysBack[1].toInt(), 0);
    EXPECT_LE(daysBack[1].toInt(), 7);
    EXPECT_EQ(
        count(db, "SELECT count(*) FROM raktar_mozgas_fej WHERE extract(isodow FROM datum) > 5"),
        0);
    // Whole quantities, whole forints on receipts, Hungarian names and units.
    EXPECT_EQ(count(db,
                    "SELECT count(*) FROM raktar_mozgas WHERE mennyiseg <= 0"
                    " OR mennyiseg <> trunc(mennyiseg)"
                    " OR (forras_raktar_kod = 0 AND netto_osszeg_huf <> trunc(netto_osszeg_huf))"),
              0);
    EXPECT_GT(count(db, "SELECT count(*) FROM tetel WHERE lang_0000040e LIKE 'EUR raklap%'"), 0);
    EXPECT_GT(count(db, "SELECT count(*) FROM tetel WHERE lang_0000040e LIKE 'Sörösrekesz%'"), 0);
    EXPECT_EQ(count(db,
                    "SELECT count(*) FROM tetel t LEFT JOIN mennyisegi_egyseg e"
                    " ON e.kod = t.mennyisegi_egyseg WHERE e.kod IS NULL"),
              0);
    // A EUR pallet is worth some thousand forints.
    EXPECT_EQ(query(db,
                    "SELECT bool_and(netto_osszeg_huf / mennyiseg BETWEEN 2000 AND 5000)"
                    " FROM raktar_mozgas m JOIN tetel t ON t.kod = m.tetel_kod"
                    " WHERE t.lang_0000040e = 'EUR raklap' AND m.forras_raktar_kod = 0"),
              "t");
    // Own stock per item: receipts and transfers in less what left type 1, counted
    // lines only; most items hold a positive stock.
    const QString type1 = "(SELECT kod FROM raktar_nevek WHERE raktar_tipus = 1 AND kod <> 0)";
    EXPECT_GT(query(db,
                    "SELECT avg((s > 0)::int) FROM ("
                    " SELECT tetel_kod, sum(CASE WHEN cel_raktar_kod IN "
                        + type1
                        + " THEN mennyiseg ELSE 0 END"
                          " - CASE WHEN forras_raktar_kod IN "
                        + type1
                        + " THEN mennyiseg ELSE 0 END) AS s"
                          " FROM raktar_mozgas WHERE csak_fobizonylat_tetel = 0"
                          " GROUP BY tetel_kod) x")
                  .toDouble(),
              0.9);
}

// Every unit an item uses prints whole in the report's unit column.
TEST(DemoGenerator, UnitsFitTheReportsUnitColumn)
{
    const QString db = generated(5, 20000);
    const QStringList units = query(db,
                                    "SELECT DISTINCT e.lang_0000040e FROM tetel t"
                                    " JOIN mennyisegi_egyseg e ON e.kod = t.mennyisegi_egyseg")
                                  .split('\n');
    ASSERT_GE(units.size(), 5);
    const vetrana::ReportTemplate report;
    const vetrana::ItemSpec &column = *report.item(QStringLiteral("QRDBText3"));
    const vetrana::FontMetricsMeasurer measurer(vetrana::pdfDotsPerInch);
    for (const QString &unit : units) {
        const vetrana::BoxText shown
            = vetrana::layOutBoxText(unit, column.boxMm.size(), false, column.font, measurer);
        EXPECT_EQ(shown.lines.value(0), unit);
    }
}

// Hungarian trading systems keep their books in LATIN2 too: every text has a form there.
TEST(DemoGenerator, FillsALatin2Database)
{
    PgServer &server = PgServer::instance();
    server.createDatabase(QStringLiteral("demo_latin2"), QStringLiteral("LATIN2"));
    server.loadSchema(QStringLiteral("demo_latin2"));
    const PsqlResult result = runGenerator(QStringLiteral("demo_latin2"), 7, 3000);
    ASSERT_TRUE(result.ok) << result.errors.toStdString();
    EXPECT_EQ(query(QStringLiteral("demo_latin2"), "SELECT current_setting('server_encoding')"),
              QStringLiteral("LATIN2"));
    const QString drums = "SELECT string_agg(DISTINCT sor2, '|' ORDER BY sor2) FROM tetel"
                          " WHERE lang_0000040e LIKE 'Kábeldob%'";
    EXPECT_FALSE(query(QStringLiteral("demo_latin2"), drums).isEmpty());
    EXPECT_EQ(query(QStringLiteral("demo_latin2"), drums), query(generated(7, 3000), drums));
    EXPECT_EQ(count(QStringLiteral("demo_latin2"), "SELECT count(*) FROM raktar_mozgas"),
              count(generated(7, 3000), "SELECT count(*) FROM raktar_mozgas"));
}

TEST(DemoGenerator, RunningTwiceOnOneDatabaseFailsAndKeepsTheFirstData)
{
    const QString db = generated(6, 2000);
    const QString before = checksum(db);
    const PsqlResult second = runGenerator(db, 7, 2000);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(checksum(db), before);
}

TEST(DemoGenerator, WithoutSeedOrLineCountFailsAndWritesNothing)
{
    const QString db = QStringLiteral("demo_without_parameters");
    PgServer::instance().createDatabase(db);
    PgServer::instance().loadSchema(db);
    const QStringList parameterSets[] = {{"-v", "lines=100"}, {"-v", "seed=1"}};
    for (const QStringList &parameters : parameterSets) {
        SCOPED_TRACE(parameters.join(' ').toStdString());
        const PsqlResult result = psql(db, parameters + QStringList{"-f", generator});
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.errors.contains("generate.sql: set the")) << result.errors.toStdString();
        EXPECT_EQ(
            count(db, "SELECT (SELECT count(*) FROM tetel) + (SELECT count(*) FROM raktar_mozgas)"),
            0);
    }
}

} // namespace
