#include "app/cli/InterruptSignals.h"

#include "data/Error.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

namespace vetrana {

namespace {

volatile std::sig_atomic_t receivedSignal = 0;

#ifdef SIGHUP
constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int watched[] = {SIGINT, SIGTERM};
#endif

extern "C" void noteSignal(int signal)
{
    receivedSignal = signal;
    std::signal(signal, SIG_DFL);
}

QString signalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    default:
        return QStringLiteral("%1. jel").arg(signal);
    }
}

} // namespace

InterruptSignals::InterruptSignals(QObject *parent)
    : QObject(parent)
    , m_watch(new QTimer(this))
{
    for (const int signal : watched)
        std::signal(signal, noteSignal);
    // A handler may do next to nothing, so the event loop looks at what it noted.
    m_watch->setInterval(50);
    connect(m_watch, &QTimer::timeout, this, [] {
        if (receivedSignal != 0)
            QCoreApplication::exit(1);
    });
    m_watch->start();
}

InterruptSignals::~InterruptSignals()
{
    for (const int signal : watched)
        std::signal(signal, SIG_DFL);
}

int InterruptSignals::received() noexcept
{
    return receivedSignal;
}

void InterruptSignals::throwIfReceived()
{
    if (const int signal = receivedSignal)
        throw Error(QStringLiteral("A futás megszakítva (%1); kimenet nem készült")
                        .arg(signalName(signal)));
}

} // namespace vetrana
