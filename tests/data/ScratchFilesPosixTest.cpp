/*
 * Checks how the scratch files are prepared, locked, cleaned up and placed on a POSIX system. The
 * tests leave files behind as a killed run would, call the function concerned and look at what is
 * left on disk. Another copy of the program is played by the flock command, since a lock has to be
 * seen from a second process. Tests that change a limit, a signal or the environment of the
 * process put it back at the end.
 */
#include "ScratchFilesFixture.h"
#include "data/Error.h"
#include "data/scratch/ScratchFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>

namespace vetrana {
namespace {

// Uses lstat(), so a link would be reported as itself and not as its target. A missing path gives
// 0, which matches none of the modes the tests expect. The mask keeps the permission bits and
// drops the file type.
unsigned modeOf(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

TEST_F(ScratchFilesTest, PreparingDeletesWhatAnEarlierRunLeftAndCreatesTheEmptyTable)
{
    for (const QString &name : scratchFileNames())
        dir.write(name, "left by a run that ended without closing its window");
    Copy copy;
    prepareScratchFiles(folder(), copy.database, copy.table);

    for (const char *name :
         {"PDOXUSRS.LCK", "vetrana.db-journal", "vetrana.db-wal", "vetrana.db-shm"})
        EXPECT_FALSE(exists(name)) << name;
    // The engine's lock file is the live lock of this copy now.
    EXPECT_TRUE(exists("PARADOX.LCK"));
    // Readable and writable by the owner alone.
    EXPECT_EQ(modeOf(folder() + "vetrana.db"), 0600u);
    EXPECT_TRUE(copy.database.connected());
    EXPECT_FALSE(copy.table.active());

    copy.query.setSql({"select * from vetrana"});
    copy.query.open();
    EXPECT_EQ(copy.query.recordCount(), 0);
    EXPECT_EQ(copy.query.fieldNames(),
              (QStringList{"sajat", "kod", "nev", "sor2", "sor3", "sor4", "keszlet",
                           "keszlet_ertek", "mee", "adatbazis"}));
}

TEST_F(ScratchFilesTest, TheLockHoldsAgainstAnotherProcessWhileTheDatabaseIsOpen)
{
    Copy copy;
    prepareScratchFiles(folder(), copy.database, copy.table);
    // flock ends with 75 only when the lock is held by someone else, which tells that apart from
    // its other failures. If it gets the lock, it runs the command true and ends with 0.
    const QStringList tryLock
        = {"--nonblock", "--conflict-exit-code", "75", folder() + "PARADOX.LCK", "true"};
    EXPECT_EQ(QProcess::execute("flock", tryLock), 75);
    // Closing the database has to release the lock, not just the database file.
    copy.database.close();
    EXPECT_EQ(QProcess::execute("flock", tryLock), 0);
}

// A run folder as a run of vetrana-report leaves it: the scratch files and the lock file,
// all last changed some seconds ago unless told otherwise.
QString runFolder(const test::TempDir &dir, const QString &name, bool withLock = true,
                  int ageSeconds = 5)
{
    const QString folder = dir.path() + "/" + name + "/";
    QDir().mkpath(folder);
    QStringList files = {"vetrana.db", "vetrana.db-journal"};
    if (withLock)
        files << "PARADOX.LCK";
    // The age is taken off the present time, so 0 gives a folder that looks just made.
    const QDateTime then = QDateTime::currentDateTime().addSecs(-ageSeconds);
    for (const QString &file : files) {
        dir.write(name + "/" + file, "rows of a killed run");
        QFile f(folder + file);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(then, QFileDevice::FileModificationTime);
    }
    // The folder's own time is set last, because creating files in it moves that time to the
    // present.
    const struct timeval times[2] = {{then.toSecsSinceEpoch(), 0}, {then.toSecsSinceEpoch(), 0}};
    ::utimes(QFile::encodeName(folder).constData(), times);
    return folder;
}

TEST_F(ScratchFilesTest, RunFoldersThatNoRunningCopyHoldsAreRemoved)
{
    const QString killed = runFolder(dir, "vetrana-report-a1B2c3");
    const QString killedBeforeItsLock = runFolder(dir, "vetrana-report-d4E5f6", false);
    // With age 0 this looks like a run that is only starting, so it must stay although nobody
    // holds its lock.
    const QString justMade = runFolder(dir, "vetrana-report-g7H8i9", true, 0);
    const QString withAFileOfTheUser = runFolder(dir, "vetrana-report-j0K1l2");
    dir.write("vetrana-report-j0K1l2/jegyzet.txt", "the user's own");
    // Five characters follow the prefix where the other folders have six, so the name does not
    // count as a run folder.
    const QString otherName = runFolder(dir, "vetrana-report-short");
    const QString running = runFolder(dir, "vetrana-report-m3N4o5");
    Copy copy;
    // This copy holds the lock in the test's own process, while the folder after it is held by
    // another process. Both must be left alone.
    prepareScratchFiles(running, copy.database, copy.table);
    const QString heldElsewhere = runFolder(dir, "vetrana-report-p6Q7r8");
    QProcess holder;
    holder.start("flock", {heldElsewhere + "PARADOX.LCK", "sleep", "30"});
    ASSERT_TRUE(holder.waitForStarted());
    // waitForStarted() tells that the command runs, not that it has the lock yet; the pause gives
    // it time to take it.
    QThread::msleep(200);

    removeAbandonedRunFolders(dir.path());

    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(killedBeforeItsLock));
    EXPECT_TRUE(QFileInfo::exists(justMade + "vetrana.db"));
    // The scratch files go, but the user's file stays and its folder with it.
    EXPECT_EQ(QDir(withAFileOfTheUser).entryList(QDir::Files), QStringList{"jegyzet.txt"});
    EXPECT_TRUE(QFileInfo::exists(otherName + "vetrana.db"));
    EXPECT_TRUE(QFileInfo::exists(running + "vetrana.db"));
    EXPECT_TRUE(copy.database.connected());
    EXPECT_TRUE(QFileInfo::exists(heldElsewhere + "vetrana.db"));
    holder.kill();
    holder.waitForFinished();
}

// A full disk, here a file-size limit, names the file that could not grow.
TEST_F(ScratchFilesTest, AScratchTableThatCannotGrowNamesItsFile)
{
    Copy copy;
    prepareScratchFiles(folder(), copy.database, copy.table);
    struct rlimit saved = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write that goes over the limit
    // fail with an error, which can then be reported as one.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Each row holds a name of 100 characters, so 64 KiB is used up after at most about 655 rows,
    // long before the loop ends.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        for (int i = 0; i < 100000; ++i)
            copy.write({QString(100, u'x')});
    } catch (const Error &e) {
        message = e.message();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Comes after the limit is lifted, so no write can raise the signal with its default action
    // back in force.
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_TRUE(message.startsWith(folder() + "vetrana.db: ")) << message.toStdString();
}

TEST_F(ScratchFilesTest, AScratchFileThatCannotBeReplacedFailsThePreparationWithAMessage)
{
    // A folder of that name can be neither deleted as a file nor opened as a database.
    QDir(dir.path()).mkdir("vetrana.db");
    Copy copy;
    try {
        prepareScratchFiles(folder(), copy.database, copy.table);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "unable to open database: " + folder() + "vetrana.db");
    }
    EXPECT_FALSE(copy.table.active());
}

TEST_F(ScratchFilesTest, AFolderThatCannotBeMadeFailsWithTheSystemsText)
{
    // A plain file stands where the parent folder should be, so the system answers ENOTDIR.
    const QString file = dir.write("fajl", "x");
    try {
        privateFolderIn(file);
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(),
                  "A munkafájlok mappája nem használható: " + file + "/vetrana ("
                      + qt_error_string(ENOTDIR) + ")");
    }

    Copy copy;
    try {
        prepareScratchFiles(file + "/vetrana/", copy.database, copy.table);
        FAIL() << "no error";
    } catch (const Error &e) {
        // The message names the lock file, not the database: the lock comes first, and without it
        // the database is not opened.
        EXPECT_EQ(e.message(), file + "/vetrana/PARADOX.LCK: " + qt_error_string(ENOTDIR));
    }
    EXPECT_FALSE(copy.database.connected());
}

TEST_F(ScratchFilesTest, ThePrivateFolderIsTheUsersAloneAndEndsInASeparator)
{
    const QString base = dir.path() + "/cache/deeper";
    // The base folder does not exist yet either, so its missing parents have to be made as well.
    EXPECT_EQ(privateFolderIn(base), base + "/vetrana/");
    EXPECT_EQ(modeOf(base + "/vetrana"), 0700u);

    // Opens the folder to everybody. The next call must narrow it to 0700 again, not accept it as
    // found.
    ASSERT_EQ(::chmod(QFile::encodeName(base + "/vetrana").constData(), 0777), 0);
    EXPECT_EQ(privateFolderIn(base), base + "/vetrana/");
    EXPECT_EQ(modeOf(base + "/vetrana"), 0700u);

    // A link in its place could lead anywhere: refused.
    const QString linked = dir.path() + "/linked";
    QDir().mkpath(linked);
    // The target is the valid private folder with the right mode, so the refusal can only come
    // from its being a link.
    ASSERT_TRUE(QFile::link(base + "/vetrana", linked + "/vetrana"));
    EXPECT_THROW(privateFolderIn(linked), Error);
}

TEST_F(ScratchFilesTest, TheScratchFolderIsInTheRuntimeFolderElseInTheCache)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QString runtime = dir.path() + "/run";
    const QString cache = dir.path() + "/cache";
    // Only the runtime folder is made; the cache folder is missing until scratchFolder() needs it.
    QDir().mkpath(runtime);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    EXPECT_EQ(scratchFolder(), runtime + "/vetrana/");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(scratchFolder(), cache + "/vetrana/");
    // The variable is set but names a plain file, so being set is not enough: the cache has to be
    // used here too.
    qputenv("XDG_RUNTIME_DIR", dir.write("not-a-folder", "x").toUtf8());
    EXPECT_EQ(scratchFolder(), cache + "/vetrana/");

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("XDG_CACHE_HOME", savedCache);
}

} // namespace
} // namespace vetrana
