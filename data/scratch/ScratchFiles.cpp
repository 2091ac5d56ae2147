#include "data/scratch/ScratchFiles.h"

#include "data/Error.h"
#include "data/local/LocalDatabase.h"
#include "data/local/LocalTable.h"
#include "data/platform/FolderLock.h"
#include "data/platform/PrivateFolder.h"
#include "data/platform/SystemErrorText.h"
#include "data/scratch/ScratchTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace vetrana {

namespace {

const QString folderName = QStringLiteral("vetrana");

// 0 and the folder's path, or the system's error code of the failure.
int tryPrivateFolderIn(const QString &base, QString &folder)
{
    const QString path
        = QDir::isRelativePath(base) ? QString() : QDir::cleanPath(base + u'/' + folderName);
    if (const int error = makePrivateFolder(path))
        return error;
    folder = path + u'/';
    return 0;
}

void removeFiles(const QString &folder, const QStringList &names) noexcept
{
    for (const QString &name : names)
        QFile::remove(folder + name);
}

constexpr qint64 settlingMs = 1000;

bool settled(const QFileInfo &info)
{
    return info.lastModified().msecsTo(QDateTime::currentDateTime()) >= settlingMs;
}

// Deletes the scratch files while the folder's lock is held, so that no other copy takes the
// folder meanwhile; then the lock file, released first: a file still open cannot be deleted
// everywhere.
void removeUnderLock(const QString &folder, std::unique_ptr<FolderLock> lock) noexcept
{
    QStringList scratch = scratchFileNames();
    scratch.removeAll(LocalDatabase::lockFileName());
    removeFiles(folder, scratch);
    lock.reset();
    QFile::remove(folder + LocalDatabase::lockFileName());
}

// Deletes a run folder when no copy holds its lock.
void removeIfAbandoned(const QString &folder)
{
    const QString lockPath = folder + LocalDatabase::lockFileName();
    const QFileInfo lockFile(lockPath);
    if (!settled(lockFile.exists() ? lockFile : QFileInfo(folder)))
        return;
    auto lock = FolderLock::tryAcquire(lockPath);
    if (!lock)
        return;
    removeUnderLock(folder, std::move(lock));
    QDir().rmdir(folder);
}

} // namespace

QString privateFolderIn(const QString &base)
{
    QString folder;
    if (const int error = tryPrivateFolderIn(base, folder))
        throw Error(QStringLiteral("A munkafájlok mappája nem használható: %1 (%2)")
                        .arg(QDir::toNativeSeparators(QDir(base).absoluteFilePath(folderName)),
                             systemErrorText(error)));
    return folder;
}

QString scratchFolder()
{
    const QStringList bases = privateFolderBases();
    QString folder;
    for (qsizetype i = 0; i + 1 < bases.size(); ++i) {
        if (tryPrivateFolderIn(bases[i], folder) == 0)
            return folder;
    }
    return privateFolderIn(bases.value(bases.size() - 1));
}

QStringList scratchFileNames()
{
    const QString data = LocalDatabase::tableFileName(scratchTableName());
    return {LocalDatabase::lockFileName(),
            QStringLiteral("PDOXUSRS.LCK"),
            data,
            data + QStringLiteral("-journal"),
            data + QStringLiteral("-wal"),
            data + QStringLiteral("-shm"),
            workbookScratchFileName()};
}

QString workbookScratchFileName()
{
    return QStringLiteral("vetrana.xlsx");
}

void prepareScratchFiles(const QString &folder, LocalDatabase &database, LocalTable &table)
{
    database.close();
    database.setParams({QStringLiteral("path=") + folder});
    database.open();
    // The lock file just taken stays: removing it would let a third copy past the lock.
    QStringList leftovers = scratchFileNames();
    leftovers.removeAll(LocalDatabase::lockFileName());
    removeFiles(database.folder(), leftovers);
    table.createTable();
}

QString runFolderPrefix()
{
    return QStringLiteral("vetrana-report-");
}

void removeAbandonedRunFolders(const QString &scratchFolder) noexcept
{
    try {
        const QDir dir(scratchFolder);
        const QStringList runs = dir.entryList({runFolderPrefix() + QStringLiteral("??????")},
                                               QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
        for (const QString &name : runs)
            removeIfAbandoned(dir.filePath(name) + u'/');
    } catch (const std::exception &) {
        // What cannot be removed now is tried again at the next start.
    }
}

void removeScratchFiles(LocalDatabase &database) noexcept
{
    const QString folder = database.folder();
    if (auto lock = database.closeHoldingLock())
        removeUnderLock(folder, std::move(lock));
}

} // namespace vetrana
