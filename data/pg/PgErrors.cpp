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

} // namespace vetrana::pgerrors
