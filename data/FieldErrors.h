#pragma once

#include "data/Error.h"

#include <QString>

namespace vetrana::fielderrors {

// The messages about a data set's fields, alike for the PostgreSQL and the SQLite layer and
// the summary, each built here only.
Error fieldNotFound(const QString &dataSetName, const QString &fieldName);
Error typeMismatch(const QString &dataSetName, const QString &fieldName, const QString &expected,
                   const QString &actual);

} // namespace vetrana::fielderrors
