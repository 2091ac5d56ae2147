#pragma once

#include <QString>

#include <vector>

namespace vetrana {

class RowSource;

// A quantity or value of the summary that is infinite or not a number (a double-precision
// column of the server can hold both): the report prints it blank, and the totals it enters
// too.
struct NonFiniteValue
{
    // The item's full name, without the blanks of empty parts at its end.
    QString item;
    // "keszlet" or "keszlet_ertek".
    QString field;
    double value = 0;
};

// Every such value of the rows, read from the first to the last.
std::vector<NonFiniteValue> nonFiniteValues(RowSource &rows);

// "„Láda”: keszlet = végtelen" and the like, for a warning.
QString describe(const NonFiniteValue &value);

} // namespace vetrana
