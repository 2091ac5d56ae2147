#pragma once

#include "data/Error.h"

#include <QString>

namespace vetrana::localerrors {

// The local engine's own messages, each built here only. Those about unknown fields and
// type mismatches are shared with the libpq layer (data/FieldErrors.h).
Error folderInUse(const QString &folder);
Error noFolder(const QString &databaseName);
Error databaseNotOpen(const QString &databaseName);
Error noDatabase(const QString &componentName);
Error closedDataSet(const QString &componentName);
Error openDataSet(const QString &componentName);
Error notEditing(const QString &componentName);
Error noCurrentRow(const QString &componentName);

} // namespace vetrana::localerrors
