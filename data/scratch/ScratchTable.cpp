/*
 * Defines the scratch table's name and columns, sets up the database and table objects for it, and
 * writes rows into it. The column names stand both in the list that defines the table and in the
 * writer that looks up their indexes, so a renamed column must change in both. Every way of
 * writing a row ends in the append() that takes the texts as an array, where the row is begun,
 * filled and posted.
 */
#include "data/scratch/ScratchTable.h"

#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"

namespace vetrana {

QString scratchTableName()
{
    return QStringLiteral("vetrana");
}

LocalColumns scratchColumns()
{
    const QString wholeNumber = QStringLiteral("###,###,###,###,###,##0");
    using enum LocalFieldType;
    return {
        {QStringLiteral("sajat"), Integer, 0, {}},
        {QStringLiteral("kod"), Integer, 0, {}},
        {QStringLiteral("nev"), String, 100, {}},
        {QStringLiteral("sor2"), String, 100, {}},
        {QStringLiteral("sor3"), String, 100, {}},
        {QStringLiteral("sor4"), String, 20, {}},
        {QStringLiteral("keszlet"), Float, 0, wholeNumber},
        {QStringLiteral("keszlet_ertek"), Float, 0, wholeNumber},
        {QStringLiteral("mee"), String, 10, {}},
        {QStringLiteral("adatbazis"), Integer, 0, {}},
    };
}

void configureScratchDatabase(LocalDatabase &database)
{
    database.setObjectName(QStringLiteral("Database_temp"));
    database.setDatabaseName(QStringLiteral("Temp_data"));
    database.setDriverName(QStringLiteral("STANDARD"));
}

void configureScratchTable(LocalTable &table, LocalDatabase &database)
{
    table.setObjectName(QStringLiteral("Table_temp"));
    table.setDatabase(&database);
    table.setTableName(scratchTableName());
    table.setColumns(scratchColumns());
}

// The table is held by reference and must outlive the writer. The indexes are taken here once, so
// they hold only while the table's columns stay as they are.
ScratchRowWriter::ScratchRowWriter(LocalTable &table)
    : m_table(table)
    , m_sajat(table.fieldIndex(QStringLiteral("sajat")))
    , m_nev(table.fieldIndex(QStringLiteral("nev")))
    , m_sor2(table.fieldIndex(QStringLiteral("sor2")))
    , m_sor3(table.fieldIndex(QStringLiteral("sor3")))
    , m_sor4(table.fieldIndex(QStringLiteral("sor4")))
    , m_mee(table.fieldIndex(QStringLiteral("mee")))
    , m_keszlet(table.fieldIndex(QStringLiteral("keszlet")))
    , m_keszletErtek(table.fieldIndex(QStringLiteral("keszlet_ertek")))
    , m_adatbazis(table.fieldIndex(QStringLiteral("adatbazis")))
{
}

void ScratchRowWriter::append(const ScratchRow &row)
{
    append(row.sajat, {row.nev, row.sor2, row.sor3, row.sor4, row.mee}, row.keszlet,
           row.keszletErtek, row.adatbazis);
}

void ScratchRowWriter::append(int sajat, const std::array<ScratchText, 5> &texts, double keszlet,
                              double keszletErtek, int adatbazis, std::optional<qint64> position)
{
    m_table.append();
    // Set between append() and post(), so that the position goes to the row just begun.
    if (position)
        m_table.setRowPosition(*position);
    m_table.setFieldAt(m_sajat, sajat);
    // Matched to texts by index: texts[0] goes to nev and texts[4] to mee. A change of order here
    // must be made in the callers' arrays too.
    const int columns[] = {m_nev, m_sor2, m_sor3, m_sor4, m_mee};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Bytes are handed on as they are, without making a QString of them first.
        if (const auto *utf8 = std::get_if<QByteArrayView>(&texts[i]))
            m_table.setUtf8FieldAt(columns[i], *utf8);
        else
            m_table.setFieldAt(columns[i], std::get<QString>(texts[i]));
    }
    m_table.setFieldAt(m_keszlet, keszlet);
    m_table.setFieldAt(m_keszletErtek, keszletErtek);
    m_table.setFieldAt(m_adatbazis, adatbazis);
    m_table.post();
}

// Looks up the nine columns anew on each call, which is why a caller with many rows keeps one
// ScratchRowWriter instead.
void appendScratchRow(LocalTable &table, const ScratchRow &row)
{
    ScratchRowWriter(table).append(row);
}

} // namespace vetrana
