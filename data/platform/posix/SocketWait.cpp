#include "data/platform/SocketWait.h"

#include <cerrno>
#include <poll.h>

namespace vetrana {

bool waitUntilReadable(int socket, int timeoutMs)
{
    pollfd watched{socket, POLLIN, 0};
    int ready;
    while ((ready = poll(&watched, 1, timeoutMs)) < 0 && errno == EINTR) { }
    return ready > 0;
}

} // namespace vetrana
