#include "tests/support/ClosedPort.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vetrana::test {

ClosedPort::ClosedPort()
    : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    if (m_socket < 0 || ::bind(static_cast<int>(m_socket), generic, length) != 0
        || ::getsockname(static_cast<int>(m_socket), generic, &length) != 0)
        ADD_FAILURE() << "cannot bind a local port";
    m_port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort()
{
    if (m_socket >= 0)
        ::close(static_cast<int>(m_socket));
}

} // namespace vetrana::test
