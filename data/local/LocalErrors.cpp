#include "data/local/LocalErrors.h"

#include <QDir>

namespace vetrana::localerrors {

Error folderInUse(const QString &folder)
{
    return Error(QStringLiteral("A program egy másik példánya már használja a munkafájlokat "
                                "ebben a mappában: %1\nElőbb zárja be azt a példányt")
                     .arg(QDir::toNativeSeparators(folder)));
}

Error noFolder(const QString &databaseName)
{
    return Error(QStringLiteral("%1: No folder given (parameter \"path=\")").arg(databaseName));
}

Error databaseNotOpen(const QString &databaseName)
{
    return Error(QStringLiteral("%1: Database is not open").arg(databaseName));
}

Error noDatabase(const QString &componentName)
{
    return Error(QStringLiteral("%1: No database").arg(componentName));
}

Error closedDataSet(const QString &componentName)
{
    return Error(
        QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(componentName));
}

Error openDataSet(const QString &componentName)
{
    return Error(
        QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(componentName));
}

Error notEditing(const QString &componentName)
{
    return Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(componentName));
}

Error noCurrentRow(const QString &componentName)
{
    return Error(QStringLiteral("%1: No current record").arg(componentName));
}

} // namespace vetrana::localerrors
