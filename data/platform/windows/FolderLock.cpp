#include "data/platform/FolderLock.h"

#include "data/platform/FileFailure.h"

#include <windows.h>

namespace vetrana {

std::unique_ptr<FolderLock> FolderLock::tryAcquire(const QString &path)
{
    // Opened without FILE_SHARE_DELETE, the file cannot be removed or replaced while held.
    const HANDLE file
        = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw fileFailure(path, static_cast<int>(GetLastError()));
    OVERLAPPED start = {};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION)
            return nullptr;
        throw fileFailure(path, static_cast<int>(error));
    }
    return std::unique_ptr<FolderLock>(new FolderLock(reinterpret_cast<std::intptr_t>(file)));
}

FolderLock::~FolderLock()
{
    CloseHandle(reinterpret_cast<HANDLE>(m_file));
}

} // namespace vetrana
