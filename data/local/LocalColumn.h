#pragma once

#include <QList>
#include <QString>

namespace vetrana {

enum class LocalFieldType { Integer, Float, String };

// One column of a local table: integers are 32-bit, floats double precision, and a text
// keeps at most width characters (any length with width 0). The display format is for
// the readers of the column; the table stores values unformatted.
struct LocalColumn
{
    QString name;
    LocalFieldType type = LocalFieldType::String;
    int width = 0;
    QString displayFormat;
};

using LocalColumns = QList<LocalColumn>;

} // namespace vetrana
