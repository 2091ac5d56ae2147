#include "tests/support/TempDir.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

using vetrana::test::TempDir;

// Without a display the demo says how to run it and starts nothing: no build folder,
// no server folder, no settings file.
TEST(DemoScript, WithoutADisplayExplainsHowToRunItAndStartsNothing)
{
    const TempDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString());
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
    environment.insert(QStringLiteral("VETRANA_BUILD_DIR"), home.file(QStringLiteral("build")));

    QProcess demo;
    demo.setProcessEnvironment(environment);
    demo.start(QStringLiteral(VETRANA_SOURCE_DIR "/scripts/demo"), {});
    ASSERT_TRUE(demo.waitForFinished(600000));
    const QString errors = QString::fromLocal8Bit(demo.readAllStandardError());

    EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("no display"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("xvfb-run -a scripts/demo")))
        << errors.toStdString();
    EXPECT_EQ(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

} // namespace
