#pragma once

#include <cstdint>

namespace vetrana::test {

// A TCP port on 127.0.0.1 that is bound but not listening, so a connection to it is
// refused at once, and that no one else can take while the test runs.
class ClosedPort
{
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    int port() const { return m_port; }

private:
    std::intptr_t m_socket; // a file descriptor on POSIX, a SOCKET on Windows
    int m_port = 0;
};

} // namespace vetrana::test
