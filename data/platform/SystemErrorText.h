#pragma once

#include <QString>

namespace vetrana {

// The system's own text for an error code (errno on POSIX, GetLastError() on Windows), in the
// user's language: the C library's on POSIX, where Qt's qt_error_string() has English texts
// of its own for a few codes (a full disk among them).
QString systemErrorText(int error);

} // namespace vetrana
