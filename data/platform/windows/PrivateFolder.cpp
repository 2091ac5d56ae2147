#include "data/platform/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <aclapi.h> // first: it brings windows.h, which sddl.h needs
#include <memory>
#include <sddl.h>

namespace vetrana {

namespace {

const wchar_t *native(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

struct LocalFree
{
    void operator()(void *memory) const noexcept { ::LocalFree(memory); }
};

// The user this process runs as, as an SDDL string ("S-1-5-21-..."), empty when unknown.
QString currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    const auto buffer = std::make_unique<char[]>(size);
    wchar_t *text = nullptr;
    if (GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.get())->User.Sid, &text);
    CloseHandle(token);
    const std::unique_ptr<wchar_t, LocalFree> owned(text);
    return text ? QString::fromWCharArray(text) : QString();
}

// Full control for this user alone, passed on to what the folder holds; nothing inherited.
std::unique_ptr<void, LocalFree> privateDescriptor()
{
    const QString sddl = QStringLiteral("O:%1D:P(A;OICI;FA;;;%1)").arg(currentUserSid());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(native(sddl), SDDL_REVISION_1, &descriptor,
                                                         nullptr);
    return std::unique_ptr<void, LocalFree>(descriptor);
}

// 0 or the system's error code; missing parents are made too, each private.
int makeDirectory(const QString &path, SECURITY_ATTRIBUTES &attributes)
{
    if (CreateDirectoryW(native(path), &attributes) || GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    if (GetLastError() != ERROR_PATH_NOT_FOUND)
        return static_cast<int>(GetLastError());
    const QString parent = QFileInfo(path).path();
    if (parent == path)
        return ERROR_PATH_NOT_FOUND;
    if (const int error = makeDirectory(parent, attributes))
        return error;
    if (CreateDirectoryW(native(path), &attributes) || GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    return static_cast<int>(GetLastError());
}

bool ownedByCurrentUser(const QString &path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native(path), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;
    const std::unique_ptr<void, LocalFree> owned(descriptor);
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(owner, &text))
        return false;
    const std::unique_ptr<wchar_t, LocalFree> ownedText(text);
    return QString::fromWCharArray(text) == currentUserSid();
}

// 0 when the path is a folder of this user, not a link, whose access is then set to this
// user's alone; otherwise the system's error code that tells why it is refused.
int makePrivate(const QString &path, PSECURITY_DESCRIPTOR descriptor)
{
    const DWORD attributes = GetFileAttributesW(native(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return static_cast<int>(GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ERROR_DIRECTORY;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !ownedByCurrentUser(path))
        return ERROR_ACCESS_DENIED;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
    std::wstring name = native(path);
    return static_cast<int>(
        SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, acl, nullptr));
}

} // namespace

QStringList privateFolderBases()
{
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    return {local.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            : QDir::fromNativeSeparators(local)};
}

int makePrivateFolder(const QString &path)
{
    if (QDir::isRelativePath(path))
        return ERROR_PATH_NOT_FOUND;
    const auto descriptor = privateDescriptor();
    if (!descriptor)
        return static_cast<int>(GetLastError());
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    if (const int error = makeDirectory(path, attributes))
        return error;
    return makePrivate(path, descriptor.get());
}

} // namespace vetrana
