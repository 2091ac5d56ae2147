#pragma once

#include "data/Error.h"

#include <optional>
#include <vector>

namespace vetrana {

class PgConnection;

// Opens the connections all at once and waits, handling events, until each is open or has
// failed; the waiting is that of the slowest one. For each connection in order, the failure
// open() would have thrown, if any. Those already open are checked and kept.
std::vector<std::optional<Error>> openAtOnce(const std::vector<PgConnection *> &connections);

} // namespace vetrana
