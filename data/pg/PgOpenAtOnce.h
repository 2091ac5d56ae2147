#pragma once

#include "data/Error.h"

#include <QDeadlineTimer>

#include <optional>
#include <vector>

namespace vetrana {

class PgConnection;

// How the opening of one connection ended.
struct PgOpenOutcome
{
    // The failure open() would have thrown.
    std::optional<Error> failure;
    // Still under way when the deadline passed, and cancelled then.
    bool cutOff = false;
};

// Opens the connections all at once, handling events while it waits, with the outcome of
// opening them in turn: as soon as one has failed and every one before it has opened, the
// ones after it are cancelled and left closed (their outcome says neither failed nor cut off).
// At the deadline every opening still under way is cancelled. Those already open are checked
// and kept.
std::vector<PgOpenOutcome> openAtOnce(const std::vector<PgConnection *> &connections,
                                      QDeadlineTimer deadline = QDeadlineTimer::Forever);

} // namespace vetrana
