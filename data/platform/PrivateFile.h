#pragma once

#include <QString>

namespace vetrana {

// Creates an empty file open to this user alone when nothing is at the path (a link there is
// left alone); SQLite would create it with the umask's mode. Throws Error with the path and
// the system's text when it can be neither created nor found.
void createPrivateFileIfMissing(const QString &path);

} // namespace vetrana
