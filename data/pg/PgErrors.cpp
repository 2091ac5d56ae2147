#include "data/pg/PgErrors.h"

namespace vetrana::pgerrors {

Error driverNotFound()
{
    return Error(QStringLiteral("Requested database driver was not found"));
}

Error sqlError(const QString &text, PgFailureCause cause)
{
    return Error("SQL Error: " + text.trimmed(), causeText(cause));
}

} // namespace vetrana::pgerrors
