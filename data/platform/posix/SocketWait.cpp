#include "data/platform/SocketWait.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace vetrana {

namespace {

// True when poll reports any of the events for the socket within the timeout.
bool pollFor(int socket, short events, int timeoutMs)
{
    pollfd watched{socket, events, 0};
    int ready;
    while ((ready = poll(&watched, 1, timeoutMs)) < 0 && errno == EINTR) { }
    return ready > 0;
}

} // namespace

bool waitUntilReadable(int socket, int timeoutMs)
{
    return pollFor(socket, POLLIN, timeoutMs);
}

bool waitUntilWritable(int socket, int timeoutMs)
{
    return pollFor(socket, POLLOUT, timeoutMs);
}

int peekAtSocket(int socket, char *buffer, int size)
{
    ssize_t copied;
    while ((copied = recv(socket, buffer, size_t(size), MSG_PEEK | MSG_DONTWAIT)) < 0
           && errno == EINTR) { }
    return copied > 0 ? int(copied) : 0;
}

bool connectHasEnded(int socket)
{
    // A refused connect is told as POLLERR or POLLHUP, which poll reports unasked.
    return pollFor(socket, POLLOUT, 0);
}

int connectCheckIntervalMs()
{
    // The socket notifier is woken by a refused connect as by a made one.
    return 0;
}

} // namespace vetrana
