#include "data/platform/StopSignals.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <gtest/gtest.h>

namespace vetrana {
namespace {

// A signal noted before anyone listens is told once the event loop runs, and one that comes
// while it waits wakes it at once: nothing polls.
TEST(StopSignals, ASignalIsNotedAndToldToTheWaitingEventLoop)
{
    installStopSignals();
    EXPECT_EQ(stopSignalReceived(), 0);
    std::raise(SIGTERM);
    EXPECT_EQ(stopSignalReceived(), SIGTERM);

    const StopSignalNotifier notifier;
    QEventLoop wait;
    QObject::connect(&notifier, &StopSignalNotifier::received, &wait,
                     [&wait](int signal) { wait.exit(signal); });
    QTimer::singleShot(10000, &wait, [&wait] { wait.exit(-1); });
    EXPECT_EQ(wait.exec(), SIGTERM);

    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(50, [] { std::raise(SIGINT); });
    EXPECT_EQ(wait.exec(), SIGTERM) << "the first signal stays the one received";
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(StopSignals, EverySignalIsNamedAsTheSystemNamesIt)
{
    EXPECT_EQ(stopSignalName(SIGINT), "SIGINT");
    EXPECT_EQ(stopSignalName(SIGTERM), "SIGTERM");
#ifdef SIGHUP
    EXPECT_EQ(stopSignalName(SIGHUP), "SIGHUP");
#endif
#ifdef SIGBREAK
    EXPECT_EQ(stopSignalName(SIGBREAK), "SIGBREAK");
#endif
}

} // namespace
} // namespace vetrana
