#include "tests/support/SilentListener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vetrana::test {

SilentListener::SilentListener()
    : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    // The backlog holds the connections that are never accepted.
    const int socket = static_cast<int>(m_socket);
    if (socket < 0 || ::bind(socket, generic, length) != 0 || ::listen(socket, 64) != 0
        || ::getsockname(socket, generic, &length) != 0)
        ADD_FAILURE() << "cannot listen on a local port";
    m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener()
{
    if (m_socket >= 0)
        ::close(static_cast<int>(m_socket));
}

} // namespace vetrana::test
