#pragma once

#include <QString>

namespace vetrana {

// An exclusive lock on a lock file, held while this object lives (flock, so it ends with
// the process however that ends). The file is created with mode 0600 when missing and
// left in place on release.
class FolderLock
{
public:
    // Throws Error with the given message when another holder has the lock, and with the
    // system's text when the file cannot be created or opened.
    FolderLock(const QString &path, const QString &busyMessage);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace vetrana
