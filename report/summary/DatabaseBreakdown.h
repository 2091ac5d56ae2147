#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vetrana {

class LocalDatabase;
class RowSource;

// A configured slot as the breakdown heads its columns, "DataBase2 (192.168.1.20 / ceg2)".
struct BreakdownSlot
{
    int n = 0;
    QString label;
};

// A quantity and a value; missing where there is nothing to show (an item a database does not
// hold, the quantity of a total).
struct BreakdownAmount
{
    std::optional<double> quantity;
    std::optional<double> value;
};

struct BreakdownLine
{
    enum class Kind { GroupCaption, Item, Subtotal, GrandTotal };

    Kind kind = Kind::Item;
    // The item's full name (without the blanks of empty parts at its end, as the workbook writes
    // it), the group's caption, or the total's label.
    QString name;
    QString mee;
    // One per slot of the breakdown, in its order.
    std::vector<BreakdownAmount> slots;
    // What the report prints on this line: the summary row, the group subtotal, the grand total.
    BreakdownAmount total;
};

// The summary's rows in their order and groups, each split by the database it came from, with
// a subtotal line per group and the grand total. The totals are the report's: running sums of
// the unrounded values in the report's order.
struct DatabaseBreakdown
{
    QList<BreakdownSlot> slots;
    std::vector<BreakdownLine> lines;
};

// The column headings: "Név", "Mee", per slot its label with ": Készlet" and ": Készlet érték",
// then the report's "Készlet" and "Készlet érték".
QStringList breakdownHeader(const DatabaseBreakdown &breakdown);

// Reads the scratch table's sums per item and slot beside the open summary, which it reads from
// its first row to its last. Throws vetrana::Error when the scratch table no longer holds the
// rows the summary was opened on (a refresh since), or cannot be read.
DatabaseBreakdown readDatabaseBreakdown(RowSource &summary, LocalDatabase &scratch,
                                        const QList<BreakdownSlot> &slots);

} // namespace vetrana
