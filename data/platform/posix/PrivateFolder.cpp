#include "data/platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vetrana {

namespace {

// 0 or the errno of the failure; missing parents are made too, each private.
int makeDirectory(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const QString parent = QFileInfo(path).path();
    if (parent == path)
        return ENOENT;
    if (const int error = makeDirectory(parent))
        return error;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// 0 when the path is a directory of this user, not a link, open to nobody else (its mode is
// narrowed to 0700 when it is wider); otherwise the errno that tells why it is refused.
int makePrivate(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(native.constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if (info.st_uid != ::geteuid())
        return EPERM;
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return errno;
    return 0;
}

} // namespace

QStringList privateFolderBases()
{
    QStringList bases;
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        bases << runtime;
    bases << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return bases;
}

int makePrivateFolder(const QString &path)
{
    if (QDir::isRelativePath(path))
        return ENOENT;
    if (const int error = makeDirectory(path))
        return error;
    return makePrivate(path);
}

} // namespace vetrana
