#pragma once

#include <QString>

#include <memory>

namespace vetrana {

// An exclusive lock on a lock file, held while this object lives (flock, so it ends with
// the process however that ends). The file is created with mode 0600 when missing and
// left in place on release.
class FolderLock
{
public:
    // Null when another holder has the lock. Throws Error with the system's text when the
    // file cannot be created or opened.
    static std::unique_ptr<FolderLock> tryAcquire(const QString &path);

    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    explicit FolderLock(int fd) noexcept
        : m_fd(fd)
    {
    }

    int m_fd;
};

} // namespace vetrana
