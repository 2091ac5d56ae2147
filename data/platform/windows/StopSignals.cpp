#include "data/platform/StopSignals.h"

#include <QWinEventNotifier>

#include <csignal>
#include <windows.h>

namespace vetrana {

namespace {

struct Watched
{
    int signal;
    const char *name;
};
constexpr Watched watched[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGBREAK, "SIGBREAK"}};

volatile std::sig_atomic_t receivedSignal = 0;
// The handler sets the event (the console runs it on a thread of its own); the event loop
// waits on it, as it waits on a pipe on POSIX.
HANDLE signalEvent = nullptr;

extern "C" void noteSignal(int signal)
{
    if (receivedSignal == 0)
        receivedSignal = signal;
    SetEvent(signalEvent);
}

} // namespace

void installStopSignals() noexcept
{
    if (signalEvent || !(signalEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr)))
        return;
    // The C library resets each handler to the default action when it runs: the same signal
    // again ends the program.
    for (const Watched &w : watched)
        std::signal(w.signal, noteSignal);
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
    return QStringLiteral("%1").arg(signal);
}

StopSignalNotifier::StopSignalNotifier(QObject *parent)
    : QObject(parent)
{
    installStopSignals();
    auto *notifier = new QWinEventNotifier(signalEvent, this);
    connect(notifier, &QWinEventNotifier::activated, this, [this] {
        ResetEvent(signalEvent);
        Q_EMIT received(receivedSignal);
    });
}

} // namespace vetrana
