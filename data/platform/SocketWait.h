#pragma once

namespace vetrana {

// Waits until the socket (as libpq's PQsocket gives it) has data to read or is closed, for
// at most the timeout (-1: no limit; 0: it only looks). True when it is readable.
bool waitUntilReadable(int socket, int timeoutMs = -1);

} // namespace vetrana
