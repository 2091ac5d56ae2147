#pragma once

namespace vetrana {

// Waits until the socket (as libpq's PQsocket gives it) has data to read or is closed, for
// at most the timeout (-1: no limit; 0: it only looks). True when it is readable.
bool waitUntilReadable(int socket, int timeoutMs = -1);

// Waits until the socket can be written or has failed, for at most the timeout (-1: no
// limit). False when the time ran out.
bool waitUntilWritable(int socket, int timeoutMs);

// Copies what has arrived on the socket, at most size bytes, without taking it from there
// and without waiting; the number of bytes copied, 0 when none are there.
int peekAtSocket(int socket, char *buffer, int size);

// True when the connection being made on the socket has been made or refused; it only looks.
bool connectHasEnded(int socket);

// How often a wait for a connection being made looks at its socket with connectHasEnded,
// besides the socket notifier, in milliseconds; 0 where the notifier alone always tells.
int connectCheckIntervalMs();

} // namespace vetrana
