#include "data/platform/FolderLock.h"

#include "data/platform/FileFailure.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vetrana {

namespace {

// Another holder may remove the file after we opened it and before we locked it; a lock
// on a file that is no longer at the path guards nothing, so we try again.
constexpr int attempts = 100;

bool stillAtPath(int fd, const QByteArray &path)
{
    struct stat opened = {};
    struct stat current = {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &current) == 0
        && opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

} // namespace

std::unique_ptr<FolderLock> FolderLock::tryAcquire(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            throw fileFailure(path, errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return nullptr;
            throw fileFailure(path, error);
        }
        if (stillAtPath(fd, native))
            return std::unique_ptr<FolderLock>(new FolderLock(fd));
        ::close(fd);
    }
    return nullptr;
}

FolderLock::~FolderLock()
{
    ::close(static_cast<int>(m_file));
}

} // namespace vetrana
