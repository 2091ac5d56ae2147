#include "data/FieldErrors.h"

namespace vetrana::fielderrors {

Error fieldNotFound(const QString &dataSetName, const QString &fieldName)
{
    return Error(dataSetName + ": Field '" + fieldName + "' not found");
}

Error typeMismatch(const QString &dataSetName, const QString &fieldName, const QString &expected,
                   const QString &actual)
{
    return Error(dataSetName + ": Type mismatch for field '" + fieldName
                 + "', expecting: " + expected + " actual: " + actual);
}

} // namespace vetrana::fielderrors
