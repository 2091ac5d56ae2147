#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace vetrana {

// An exclusive lock on a lock file, held while this object lives and ended by the system
// with the process however that ends (flock on POSIX, LockFileEx on Windows). The file is
// created open to this user alone when missing and left in place on release.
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
    // A file descriptor on POSIX, a HANDLE on Windows.
    explicit FolderLock(std::intptr_t file) noexcept
        : m_file(file)
    {
    }

    std::intptr_t m_file;
};

} // namespace vetrana
