#pragma once

#include "data/Error.h"
#include "data/pg/PgFailureCause.h"

#include <QString>

namespace vetrana::pgerrors {

// The layer's messages, each built here only.
Error driverNotFound();
// "SQL Error: " and the server's or client library's text without blanks at either end,
// with the cause's sentence beside it.
Error sqlError(const QString &text, PgFailureCause cause = PgFailureCause::Unknown);

} // namespace vetrana::pgerrors
