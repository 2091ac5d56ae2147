#include "data/Error.h"
#include "data/settings/IniFile.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vetrana {
namespace {

TEST(IniFile, PipeOfThatNameIsAnErrorWithoutWaitingForAWriter)
{
    test::TempDir dir;
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("vetrana.ini")).constData(), 0600), 0);
    EXPECT_THROW(IniFile::read(dir.file("vetrana.ini")), Error);
}

} // namespace
} // namespace vetrana
