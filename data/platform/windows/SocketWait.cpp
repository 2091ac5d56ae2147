#include "data/platform/SocketWait.h"

#include <winsock2.h>

namespace vetrana {

bool waitUntilReadable(int socket, int timeoutMs)
{
    WSAPOLLFD watched{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return WSAPoll(&watched, 1, timeoutMs) > 0;
}

namespace {

// select tells a refused connect in the exception set; WSAPoll did not report one before
// Windows 10 2004.
bool selectWritableOrFailed(int socket, timeval *timeout)
{
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(static_cast<SOCKET>(socket), &writable);
    FD_SET(static_cast<SOCKET>(socket), &failed);
    return select(0, nullptr, &writable, &failed, timeout) > 0;
}

} // namespace

bool waitUntilWritable(int socket, int timeoutMs)
{
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return selectWritableOrFailed(socket, timeoutMs < 0 ? nullptr : &timeout);
}

int peekAtSocket(int socket, char *buffer, int size)
{
    // libpq keeps its sockets non-blocking, so this does not wait.
    const int copied = recv(static_cast<SOCKET>(socket), buffer, size, MSG_PEEK);
    return copied > 0 ? copied : 0;
}

bool connectHasEnded(int socket)
{
    timeval now{0, 0};
    return selectWritableOrFailed(socket, &now);
}

int connectCheckIntervalMs()
{
    // Qt's event dispatcher asks Windows for the socket's events (WSAAsyncSelect) from its
    // message loop, after libpq has begun the connect. A refusal that comes before that is
    // never told: Wine clears the events that happened before it is asked, and a connect to
    // a port on the same machine is refused at once there.
    return 20;
}

} // namespace vetrana
