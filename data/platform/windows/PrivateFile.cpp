#include "data/platform/PrivateFile.h"

#include "data/platform/FileFailure.h"

#include <windows.h>

namespace vetrana {

// The file takes the access rights of its folder, which the private folder gives to this
// user alone.
void createPrivateFileIfMissing(const QString &path)
{
    const HANDLE file
        = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                      0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS)
            return;
        throw fileFailure(path, static_cast<int>(error));
    }
    CloseHandle(file);
}

} // namespace vetrana
