#include "data/platform/CoreDumps.h"

#include <cstdlib>
#include <cstring>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace vetrana {

void keepSecretsOutOfCoreDumps() noexcept
{
    const char *allowed = std::getenv("VETRANA_CORE_DUMPS");
    if (allowed && std::strcmp(allowed, "1") == 0)
        return;
#ifdef __linux__
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

} // namespace vetrana
