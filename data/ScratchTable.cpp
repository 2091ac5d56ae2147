#include "data/ScratchTable.h"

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
{
}

void ScratchRowWriter::append(const ScratchRow &row)
{
    m_table.append();
    m_table.setFieldAt(m_sajat, row.sajat);
    m_table.setFieldAt(m_nev, row.nev);
    m_table.setFieldAt(m_sor2, row.sor2);
    m_table.setFieldAt(m_sor3, row.sor3);
    m_table.setFieldAt(m_sor4, row.sor4);
    m_table.setFieldAt(m_mee, row.mee);
    m_table.setFieldAt(m_keszlet, row.keszlet);
    m_table.setFieldAt(m_keszletErtek, row.keszletErtek);
    m_table.post();
}

void appendScratchRow(LocalTable &table, const ScratchRow &row)
{
    ScratchRowWriter(table).append(row);
}

} // namespace vetrana
