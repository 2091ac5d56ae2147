#include "data/platform/CoreDumps.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace vetrana {
namespace {

TEST(CoreDumps, TheProcessIsNotDumpableUnlessTheEnvironmentAsks)
{
    ASSERT_EQ(::setenv("VETRANA_CORE_DUMPS", "1", 1), 0);
    keepSecretsOutOfCoreDumps();
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 1);
    for (const char *value : {"", "0", "yes"}) {
        ASSERT_EQ(::setenv("VETRANA_CORE_DUMPS", value, 1), 0);
        keepSecretsOutOfCoreDumps();
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0) << '"' << value << '"';
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    ::unsetenv("VETRANA_CORE_DUMPS");
    keepSecretsOutOfCoreDumps();
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE), 0);
    ::prctl(PR_SET_DUMPABLE, 1);
}

} // namespace
} // namespace vetrana
