#pragma once

#include <cstdint>

namespace vetrana::test {

// A TCP port on 127.0.0.1 that takes connections and never says a word, as a server that
// hangs before its greeting: the system completes each connect, nobody reads or answers.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    int port() const { return m_port; }

private:
    std::intptr_t m_socket; // a file descriptor on POSIX, a SOCKET on Windows
    int m_port = 0;
};

} // namespace vetrana::test
