#pragma once

#include "data/Error.h"

#include <QString>

namespace vetrana {

// A file the platform could not create, lock or write: its path in the system's separators
// and the system's reason for the error code (errno on POSIX, GetLastError() on Windows).
Error fileFailure(const QString &path, int error);

} // namespace vetrana
