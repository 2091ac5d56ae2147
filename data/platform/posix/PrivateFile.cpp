#include "data/platform/PrivateFile.h"

#include "data/platform/FileFailure.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vetrana {

void createPrivateFileIfMissing(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd
        = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return;
        throw fileFailure(path, errno);
    }
    const int modeResult = ::fchmod(fd, 0600);
    const int error = errno;
    ::close(fd);
    if (modeResult != 0)
        throw fileFailure(path, error);
}

} // namespace vetrana
