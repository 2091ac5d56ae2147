#pragma once

#include <QString>
#include <QStringList>

namespace vetrana {

class LocalDatabase;
class LocalTable;

// The folder of the scratch files, in place of the Windows directory: a folder "vetrana"
// of the user's own in the first of the private folder bases where it can be made (the
// runtime folder, else the cache folder on POSIX; the local application data folder on
// Windows). Ends in "/". Throws Error with the system's message text
// when no such folder can be found or made.
QString scratchFolder();
// The same below a given folder: base + "/vetrana/".
QString privateFolderIn(const QString &base);

// The files deleted at show and at close, in this order: the engine's lock files, the
// scratch table's data file and SQLite's side files of it, and the workbook being built.
QStringList scratchFileNames();
// Where a workbook is built before it is saved at its place.
QString workbookScratchFileName();

// The first step of the main window's show handler: (re)opens the database on the folder
// and creates the empty, closed scratch table there, after deleting what an earlier run
// left. The database holds the folder's lock file from its opening on, so a second copy of
// the program on the same folder fails here with a message before it deletes anything,
// and the first copy goes on working.
void prepareScratchFiles(const QString &folder, LocalDatabase &database, LocalTable &table);
// The close handler: closes the database (and every table and query on it), deletes the
// scratch files of its folder while still holding the folder's lock, then releases the lock
// and deletes its file. Windows deletes no file that is open, so nothing may stay open.
// Failures are ignored; nothing is done when the database is closed.
void removeScratchFiles(LocalDatabase &database) noexcept;

// A run of vetrana-report keeps its scratch files in a folder of its own inside the scratch
// folder, named this prefix and six random characters, and holds that folder's lock while it
// runs.
QString runFolderPrefix();
// Removes the run folders that a run killed outright (or a power cut) left behind: those whose
// lock no running copy holds. A run takes its lock within microseconds of making its folder,
// so a folder whose lock file (or the folder itself, without one) is younger than a second is
// left alone. Only the scratch files and the lock file are deleted, then the empty folder; a
// folder holding anything else stays. Failures are ignored.
void removeAbandonedRunFolders(const QString &scratchFolder) noexcept;

} // namespace vetrana
