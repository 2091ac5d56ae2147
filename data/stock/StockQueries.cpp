/*
 * Builds the SQL and the field list of the two stock queries from one template. The queries differ
 * in the warehouse type and in the names of their objects, so configureStockQuery() takes the type
 * from warehouseTypeOf(), has stockStatement() put it into the template, and then adds the same
 * fields to either query. The template's text, the line numbers beside it and the field table
 * depend on each other and must be changed together.
 */
#include "data/stock/StockQueries.h"

#include "data/pg/PgQuery.h"

#include <array>

namespace vetrana {

namespace {

// The stock statement for the warehouses of type 1; the three subselects that pick the
// warehouses by type are the only lines that change for another type.
// clang-format off
const std::array<const char *, 33> ownStockLines = {
    "SELECT tetel.lang_0000040e as nev, tetel.sor2 as sor2, tetel.sor3 as sor3, tetel.sor4 as sor4,",
    "   mennyisegi_egyseg.lang_0000040e as mee, raktar_mozgas.mennyiseg as keszlet,",
    "   raktar_mozgas.osszeg as atlagar_osszeg, raktar_mozgas.fifo_ar as fifo_osszeg",
    "   FROM tetel",
    "    INNER JOIN mennyisegi_egyseg ON tetel.mennyisegi_egyseg = mennyisegi_egyseg.kod",
    "    INNER JOIN",
    "      (SELECT cel.tetel_kod, SUM(cel.mennyiseg) as mennyiseg, MAX(raktar_mozgas_fej.datum), SUM(cel.atlagar) as osszeg, SUM(cel.fifo_ar) as fifo_ar",
    "        FROM",
    "         ((SELECT kod as rkmozg_kod, raktar_mozgas_bizonylat, tetel_kod, mennyiseg, netto_osszeg_huf, netto_osszeg_huf as atlagar, netto_osszeg_huf as fifo_ar,",
    "                  netto_arbevetel_huf, brutto_arbevetel_huf, cel_raktar_kod, forras_raktar_kod, fej_kod",
    "             FROM raktar_mozgas a",
    "             WHERE (cel_raktar_kod in (select kod from raktar_nevek where raktar_tipus = 1 and kod <> 0))",
    "                AND (forras_raktar_kod = 0)",
    "                AND (not(csak_fobizonylat_tetel = 1)) )",
    "           UNION",
    "          (SELECT kod as rkmozg_kod, raktar_mozgas_bizonylat, tetel_kod, mennyiseg, netto_osszeg_huf, forras_raktar_atlagar*mennyiseg as atlagar, forras_raktar_fifo_ertek as fifo_ar,",
    "                  netto_arbevetel_huf, brutto_arbevetel_huf, cel_raktar_kod, forras_raktar_kod, fej_kod",
    "             FROM raktar_mozgas a",
    "             WHERE (cel_raktar_kod in (select kod from raktar_nevek where raktar_tipus = 1 and kod <> 0))",
    "                AND (forras_raktar_kod <> 0)",
    "                AND (not(csak_fobizonylat_tetel = 1)) )",
    "           UNION",
    "          (SELECT kod as rkmozg_kod, raktar_mozgas_bizonylat, tetel_kod, mennyiseg*-1 as mennyiseg, netto_osszeg_huf, forras_raktar_atlagar*mennyiseg*-1 as atlagar, forras_raktar_fifo_ertek*-1 as fifo_ar,",
    "                  netto_arbevetel_huf, brutto_arbevetel_huf, cel_raktar_kod, forras_raktar_kod, fej_kod",
    "             FROM raktar_mozgas b",
    "             WHERE (forras_raktar_kod in (select kod from raktar_nevek where raktar_tipus = 1 and kod <> 0))",
    "               AND (not(csak_fobizonylat_tetel = 1)) )",
    "               ) as cel, raktar_mozgas_fej",
    "    WHERE cel.fej_kod = raktar_mozgas_fej.kod",
    "       and raktar_mozgas_fej.datum <= :datum",
    "    GROUP BY cel.tetel_kod) AS raktar_mozgas ON (raktar_mozgas.tetel_kod = tetel.kod)",
    "         AND (raktar_mozgas.mennyiseg <> 0)",
    "   WHERE tetel_tipus = 6",
};
// clang-format on

// 1-based numbers of the lines that name the warehouse type.
constexpr std::array<int, 3> warehouseTypeLines = {12, 19, 26};

// Must match the template's spelling to the letter: where it is not found, the replacement changes
// nothing and reports nothing, and the line keeps type 1.
constexpr char ownTypeCondition[] = "raktar_tipus = 1";

// The persistent fields in their order; a width of 0 marks a double-precision number.
struct StockField
{
    const char *name;
    int width;
};
// The names are the column aliases of the template's outer SELECT, in the same order, so an alias
// renamed there has to be renamed here.
constexpr StockField stockFields[] = {
    {"nev", 100}, {"sor2", 100},  {"sor3", 100},         {"sor4", 100},
    {"mee", 20},  {"keszlet", 0}, {"atlagar_osszeg", 0}, {"fifo_osszeg", 0},
};

QString queryName(StockQuery kind)
{
    return kind == StockQuery::Own ? QStringLiteral("ZQuery1") : QStringLiteral("ZQuery2");
}

// ZQuery1's fields are named after the query and the field; ZQuery2's by kind and number.
QString fieldObjectName(StockQuery kind, const StockField &field, int numberOfItsKind)
{
    // The number is not used for ZQuery1: its field nev becomes ZQuery1nev.
    if (kind == StockQuery::Own)
        return queryName(kind) + QLatin1String(field.name);
    // Strings and numbers are counted apart, so mee, the fifth string, is StringField5, and
    // keszlet, the first number, is FloatField1.
    return (field.width > 0 ? QStringLiteral("StringField%1") : QStringLiteral("FloatField%1"))
        .arg(numberOfItsKind);
}

} // namespace

int warehouseTypeOf(StockQuery kind)
{
    return kind == StockQuery::Own ? 1 : 5;
}

// The statement adds up movements to :datum inclusive: arrivals without a source warehouse at
// their own value, arrivals from a warehouse at the source's average and FIFO values, and
// departures with the sign turned. A move of 5 between two warehouses of the type therefore counts
// as +5 and -5 and leaves the quantity as it was. Items whose quantity sums to 0 are left out.
QStringList stockStatement(int warehouseType)
{
    const QString typeCondition = QStringLiteral("raktar_tipus = %1").arg(warehouseType);
    QStringList lines;
    for (const char *line : ownStockLines)
        lines.append(QString::fromLatin1(line));
    for (const int number : warehouseTypeLines)
        lines[number - 1].replace(QLatin1String(ownTypeCondition), typeCondition);
    return lines;
}

void configureStockQuery(PgQuery &query, StockQuery kind)
{
    query.setObjectName(queryName(kind));
    query.setSql(stockStatement(warehouseTypeOf(kind)));
    // Raised before use, so the numbering of each kind starts at 1; a query ends up with five
    // string fields and three float fields.
    int strings = 0;
    int floats = 0;
    for (const StockField &field : stockFields) {
        const QString name = QLatin1String(field.name);
        if (field.width > 0)
            query.addStringField(fieldObjectName(kind, field, ++strings), name, field.width);
        else
            query.addFloatField(fieldObjectName(kind, field, ++floats), name);
    }
}

} // namespace vetrana
