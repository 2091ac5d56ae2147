#include "app/cli/InterruptSignals.h"

#include "data/Error.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <gtest/gtest.h>

namespace vetrana {
namespace {

// A wait that lets events through (the databases being asked) ends soon after the signal, and
// the run's next step then throws.
TEST(InterruptSignals, ASignalEndsAWaitingEventLoopAndTheNextStepThrows)
{
    const InterruptSignals interrupts;
    EXPECT_EQ(InterruptSignals::received(), 0);
    EXPECT_NO_THROW(InterruptSignals::throwIfReceived());

    QEventLoop wait;
    QTimer::singleShot(100, [] { std::raise(SIGTERM); });
    QTimer::singleShot(10000, &wait, [&wait] { wait.exit(2); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(wait.exec(), 1);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(InterruptSignals::received(), SIGTERM);
    try {
        InterruptSignals::throwIfReceived();
        FAIL() << "no error after a signal";
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), "A futás megszakítva (SIGTERM); kimenet nem készült");
    }
}

} // namespace
} // namespace vetrana
