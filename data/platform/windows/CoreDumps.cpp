#include "data/platform/CoreDumps.h"

#include <cstdlib>
#include <cstring>
#include <windows.h>

namespace vetrana {

namespace {

// WER_FAULT_REPORTING_FLAG_NOHEAP. MinGW's werapi.h does not build, and a system without
// WerSetFlags must still start the program: it is looked up, not linked.
constexpr DWORD reportWithoutHeap = 1;
using WerSetFlagsFunction = HRESULT(WINAPI *)(DWORD);

} // namespace

// A process cannot refuse the dump Windows Error Reporting takes when it crashes; it can keep
// its heap, where the passwords live, out of it.
void keepSecretsOutOfCoreDumps() noexcept
{
    const char *allowed = std::getenv("VETRANA_CORE_DUMPS");
    if (allowed && std::strcmp(allowed, "1") == 0)
        return;
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (const auto setFlags = reinterpret_cast<WerSetFlagsFunction>(
            reinterpret_cast<void *>(GetProcAddress(kernel, "WerSetFlags"))))
        setFlags(reportWithoutHeap);
}

} // namespace vetrana
