#pragma once

#include <QObject>
#include <QString>

namespace vetrana {

// The signals that ask a run to stop: SIGINT, SIGTERM and SIGHUP on POSIX; Ctrl+C, Ctrl+Break
// and a closed console on Windows. Once the handlers are installed, the first such signal is
// noted instead of ending the process, so the run can end its own way; the same signal again
// takes the system's default action.

// Installs the handlers. Called first thing in main, before the application object exists, so
// a signal during start-up is noted too; calling it again does nothing.
void installStopSignals() noexcept;

// The first signal received, 0 while none.
int stopSignalReceived() noexcept;

// The signal's name as the system calls it ("SIGHUP").
QString stopSignalName(int signal);

// Tells the event loop of a noted signal: received is emitted once the loop runs, at once if
// the signal came before this object was made. Installs the handlers if main did not.
class StopSignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit StopSignalNotifier(QObject *parent = nullptr);

Q_SIGNALS:
    void received(int signal);
};

} // namespace vetrana
