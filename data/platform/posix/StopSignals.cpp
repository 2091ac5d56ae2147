#include "data/platform/StopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vetrana {

namespace {

struct Watched
{
    int signal;
    const char *name;
};
constexpr Watched watched[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

volatile std::sig_atomic_t receivedSignal = 0;
// The handler writes a byte into the pipe; the event loop watches its other end, so a signal
// wakes it at once without anyone looking every few milliseconds.
int signalPipe[2] = {-1, -1};

extern "C" void noteSignal(int signal)
{
    const int savedErrno = errno;
    if (receivedSignal == 0)
        receivedSignal = signal;
    const char byte = 1;
    // A full pipe already wakes the loop.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

void drain(int fd)
{
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) { }
}

} // namespace

void installStopSignals() noexcept
{
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // A second signal of the same kind takes the default action: the way out of a run that
    // does not end.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const Watched &w : watched)
        ::sigaction(w.signal, &action, nullptr);
}

int stopSignalReceived() noexcept
{
    return receivedSignal;
}

QString stopSignalName(int signal)
{
    for (const Watched &w : watched)
        if (w.signal == signal)
            return QString::fromLatin1(w.name);
    return QStringLiteral("SIG%1").arg(QString::fromLatin1(sigabbrev_np(signal)));
}

StopSignalNotifier::StopSignalNotifier(QObject *parent)
    : QObject(parent)
{
    installStopSignals();
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        drain(signalPipe[0]);
        Q_EMIT received(receivedSignal);
    });
}

} // namespace vetrana
