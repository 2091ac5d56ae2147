#pragma once

#include "data/Error.h"

#include <QString>

namespace vetrana::pgerrors {

// The layer's messages, each built here only.
Error driverNotFound();
// "SQL Error: " and the server's or client library's text without blanks at either end.
Error sqlError(const QString &text);

} // namespace vetrana::pgerrors
