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

} // namespace vetrana
