#include "app/cli/InterruptSignals.h"

#include "data/Error.h"
#include "data/platform/StopSignals.h"

#include <QCoreApplication>

namespace vetrana {

InterruptSignals::InterruptSignals(QObject *parent)
    : QObject(parent)
{
    connect(new StopSignalNotifier(this), &StopSignalNotifier::received, this,
            [] { QCoreApplication::exit(1); });
}

int InterruptSignals::received() noexcept
{
    return stopSignalReceived();
}

void InterruptSignals::throwIfReceived()
{
    if (const int signal = stopSignalReceived())
        throw Error(QStringLiteral("A futás megszakítva (%1); kimenet nem készült")
                        .arg(stopSignalName(signal)));
}

} // namespace vetrana
