#include "tests/support/LoopbackPort.h"

#include <gtest/gtest.h>
#include <winsock2.h>

namespace vetrana::test {

namespace {

// Qt has started Winsock in a networking program, but the tests may run before it.
SOCKET newSocket()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    return ::socket(AF_INET, SOCK_STREAM, 0);
}

} // namespace

LoopbackPort::LoopbackPort(Answer answer)
    : m_socket(static_cast<std::intptr_t>(newSocket()))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    auto *generic = reinterpret_cast<sockaddr *>(&address);
    const auto socket = static_cast<SOCKET>(m_socket);
    // A silent port's backlog holds the connections that are never accepted.
    if (socket == INVALID_SOCKET || ::bind(socket, generic, length) != 0
        || (answer == Answer::Silent && ::listen(socket, 64) != 0)
        || ::getsockname(socket, generic, &length) != 0)
        ADD_FAILURE() << "cannot bind a local port";
    m_port = ntohs(address.sin_port);
}

LoopbackPort::~LoopbackPort()
{
    if (static_cast<SOCKET>(m_socket) != INVALID_SOCKET)
        ::closesocket(static_cast<SOCKET>(m_socket));
}

} // namespace vetrana::test
