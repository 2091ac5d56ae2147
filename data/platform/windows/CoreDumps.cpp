#include "data/platform/CoreDumps.h"

#include <cstdlib>
#include <cstring>
#include <werapi.h>
#include <windows.h>

namespace vetrana {

namespace {

// WER_FAULT_REPORTING_FLAG_NOHEAP, which MinGW's werapi.h lacks.
constexpr DWORD reportWithoutHeap = 1;

} // namespace

// A process cannot refuse the dump Windows Error Reporting takes when it crashes; it can keep
// its heap, where the passwords live, out of it.
void keepSecretsOutOfCoreDumps() noexcept
{
    const char *allowed = std::getenv("VETRANA_CORE_DUMPS");
    if (allowed && std::strcmp(allowed, "1") == 0)
        return;
    WerSetFlags(reportWithoutHeap);
}

} // namespace vetrana
