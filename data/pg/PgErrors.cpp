#include "data/pg/PgErrors.h"

namespace vetrana::pgerrors {

Error driverNotFound()
{
    return Error(QStringLiteral("Requested database driver was not found"));
}

Error sqlError(const QString &text)
{
    return Error("SQL Error: " + text.trimmed());
}

Error fieldNotFound(const QString &queryName, const QString &fieldName)
{
    return Error(queryName + ": Field '" + fieldName + "' not found");
}

Error typeMismatch(const QString &queryName, const QString &fieldName, const QString &expected,
                   const QString &actual)
{
    return Error(queryName + ": Type mismatch for field '" + fieldName + "', expecting: " + expected
                 + " actual: " + actual);
}

} // namespace vetrana::pgerrors
