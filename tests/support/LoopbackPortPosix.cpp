#include "tests/support/LoopbackPort.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vetrana::test {

LoopbackPort::LoopbackPort(Answer answer)
    : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    const int socket = static_cast<int>(m_socket);
    // A silent port's backlog holds the connections that are never accepted.
    if (socket < 0 || ::bind(socket, generic, length) != 0
        || (answer == Answer::Silent && ::listen(socket, 64) != 0)
        || ::getsockname(socket, generic, &length) != 0)
        ADD_FAILURE() << "cannot bind a local port";
    // getsockname has filled in the chosen port in network byte order. If binding failed, the
    // field is still 0.
    m_port = ntohs(address.sin_port);
}

LoopbackPort::~LoopbackPort()
{
    if (m_socket >= 0)
        ::close(static_cast<int>(m_socket));
}

} // namespace vetrana::test
