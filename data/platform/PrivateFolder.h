#pragma once

#include <QString>
#include <QStringList>

namespace vetrana {

// The folders a per-user private folder is looked for in, best first: the user's runtime
// folder, then the user's cache folder (XDG) on POSIX; the user's local application data
// folder on Windows. Folders that are not set are left out.
QStringList privateFolderBases();

// Makes the folder at an absolute path, and its missing parents, open to this user alone;
// a folder already there must be a folder of this user, not a link, and is closed to
// everyone else when it was open wider. 0 or the system's error code (for qt_error_string).
int makePrivateFolder(const QString &path);

} // namespace vetrana
