#pragma once

#include <functional>

namespace vetrana {

// Runs one event handler's body. An error that leaves it ends the body and is shown in the
// standard error box, so no exception ever reaches Qt's event loop. True when the body ran to
// its end.
bool runHandler(const std::function<void()> &body);

} // namespace vetrana
