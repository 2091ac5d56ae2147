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

void appendScratchRow(LocalTable &table, const ScratchRow &row)
{
    table.append();
    table.setField(QStringLiteral("sajat"), row.sajat);
    table.setField(QStringLiteral("nev"), row.nev);
    table.setField(QStringLiteral("sor2"), row.sor2);
    table.setField(QStringLiteral("sor3"), row.sor3);
    table.setField(QStringLiteral("sor4"), row.sor4);
    table.setField(QStringLiteral("mee"), row.mee);
    table.setField(QStringLiteral("keszlet"), row.keszlet);
    table.setField(QStringLiteral("keszlet_ertek"), row.keszletErtek);
    table.post();
}

} // namespace vetrana
