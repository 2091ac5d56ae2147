#pragma once

#include <QByteArray>
#include <QDate>

#include <optional>

namespace vetrana {

// One bound statement parameter: a PostgreSQL type and its value as text (none for NULL).
struct PgParameter
{
    // 0 lets the server infer the type.
    unsigned typeOid = 0;
    std::optional<QByteArray> text;

    // A date without time of day, sent as type date; an invalid date is sent as NULL.
    static PgParameter date(QDate value);
    static PgParameter null() { return {}; }
};

} // namespace vetrana
