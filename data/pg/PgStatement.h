#pragma once

#include <QString>
#include <QStringList>

namespace vetrana {

// A statement whose ":name" parameter tokens are turned into libpq's $1, $2...
// Literals, quoted names, comments and "::" casts are left as they stand; a name used
// twice is one parameter.
struct PgStatement
{
    QString text;
    // The parameter names in the order of their numbers.
    QStringList parameterNames;

    static PgStatement fromNamedParameters(const QString &sql);
};

} // namespace vetrana
