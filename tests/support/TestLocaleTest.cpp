#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Every test binary runs under the users' locale for real: the C library's too, not only Qt's.
TEST(TestLocale, IsTheUsersForTheCLibraryToo)
{
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "hu_HU.UTF-8");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_STREQ(std::strerror(ENOENT), "Nincs ilyen fájl vagy könyvtár");
}

// glibc would quietly fall back to "C"; a test binary asked for a missing locale stops instead.
TEST(TestLocale, AMissingLocaleStopsTheTestBinary)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("xx_YY.UTF-8"));
    QProcess binary;
    binary.setProcessEnvironment(environment);
    binary.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=TestLocale.IsTheUsersForTheCLibraryToo")});
    ASSERT_TRUE(binary.waitForFinished(60000));
    EXPECT_EQ(binary.exitCode(), 1);
    EXPECT_EQ(binary.readAllStandardError(),
              "The locale xx_YY.UTF-8 is not installed; scripts/bootstrap generates it.\n");
    EXPECT_FALSE(binary.readAllStandardOutput().contains("PASSED"));
}

} // namespace
