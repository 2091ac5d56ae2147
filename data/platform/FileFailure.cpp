#include "data/platform/FileFailure.h"

#include "data/platform/SystemErrorText.h"

#include <QDir>

namespace vetrana {

Error fileFailure(const QString &path, int error)
{
    return Error(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), systemErrorText(error)));
}

} // namespace vetrana
