#include "data/platform/SocketWait.h"

#include <winsock2.h>

namespace vetrana {

bool waitUntilReadable(int socket, int timeoutMs)
{
    WSAPOLLFD watched{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return WSAPoll(&watched, 1, timeoutMs) > 0;
}

} // namespace vetrana
