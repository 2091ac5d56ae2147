#pragma once

#include <QObject>

namespace vetrana {

// SIGINT, SIGTERM and SIGHUP while vetrana-report runs: the first one is noted, and the run
// ends at its next step with its scratch folder removed and no output written; a wait on the
// databases that lets events through ends at once. A second signal ends the program outright
// (the next run removes what it left).
class InterruptSignals : public QObject
{
    Q_OBJECT

public:
    explicit InterruptSignals(QObject *parent = nullptr);

    // The signal received, 0 while none.
    static int received() noexcept;
    // Throws Error naming the signal once one was received.
    static void throwIfReceived();
};

} // namespace vetrana
