#pragma once

#include "data/local/LocalColumn.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace vetrana {

class LocalDatabase;
class LocalTable;

// The scratch table: one row per stock row per database, marked 1 (own packaging) or -1
// (packaging of others). Its data file is "vetrana.db" in the scratch folder.
QString scratchTableName();
// sajat, kod, nev, sor2, sor3, sor4, keszlet, keszlet_ertek, mee, in this order, and then
// adatbazis, the slot whose database the row came from. The summary never reads adatbazis;
// the per-database breakdown does.
LocalColumns scratchColumns();

// One row as a refresh writes it; its kod stays empty.
struct ScratchRow
{
    int sajat = 1;
    QString nev;
    QString sor2;
    QString sor3;
    QString sor4;
    QString mee;
    double keszlet = 0;
    double keszletErtek = 0;
    // The slot of the database the row came from.
    int adatbazis = 1;
};

// A text of a row being written: a text, or UTF-8 bytes valid until the row is written.
using ScratchText = std::variant<QString, QByteArrayView>;

// Writes rows into the open scratch table, its columns found by their names once.
class ScratchRowWriter
{
public:
    explicit ScratchRowWriter(LocalTable &table);

    // Begins a row, sets its columns in the refresh's order and writes it.
    void append(const ScratchRow &row);
    // The same with the texts nev, sor2, sor3, sor4 and mee given either way, and perhaps
    // the row's position among the table's rows (LocalTable::setRowPosition()).
    void append(int sajat, const std::array<ScratchText, 5> &texts, double keszlet,
                double keszletErtek, int adatbazis, std::optional<qint64> position = std::nullopt);

private:
    LocalTable &m_table;
    int m_sajat;
    int m_nev;
    int m_sor2;
    int m_sor3;
    int m_sor4;
    int m_mee;
    int m_keszlet;
    int m_keszletErtek;
    int m_adatbazis;
};

// One row the same way, for a caller that writes a few.
void appendScratchRow(LocalTable &table, const ScratchRow &row);

// Makes the database Database_temp: "Temp_data", driver "STANDARD"; its folder is set when
// the scratch files are prepared.
void configureScratchDatabase(LocalDatabase &database);
// Makes the table Table_temp on that database, with the scratch columns.
void configureScratchTable(LocalTable &table, LocalDatabase &database);

} // namespace vetrana
