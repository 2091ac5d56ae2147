#pragma once

#include <cstdint>

namespace vetrana::test {

// A TCP port on 127.0.0.1 that no one else can take while the test runs.
class LoopbackPort
{
public:
    // Refuse: bound but not listening, so a connection to it is refused at once. Silent:
    // takes connections and never says a word, as a server that hangs before its greeting:
    // the system completes each connect, nobody reads or answers.
    enum class Answer { Refuse, Silent };

    explicit LoopbackPort(Answer answer);
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort &) = delete;
    LoopbackPort &operator=(const LoopbackPort &) = delete;

    int port() const { return m_port; }

private:
    std::intptr_t m_socket; // a file descriptor on POSIX, a SOCKET on Windows
    int m_port = 0;
};

struct ClosedPort : LoopbackPort
{
    ClosedPort()
        : LoopbackPort(Answer::Refuse)
    {
    }
};

struct SilentListener : LoopbackPort
{
    SilentListener()
        : LoopbackPort(Answer::Silent)
    {
    }
};

} // namespace vetrana::test
