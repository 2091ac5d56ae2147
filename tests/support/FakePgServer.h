#pragma once

#include <QProcess>
#include <QString>

namespace vetrana::test {

// The small fake server of tests/support/fake_pg_server.py, for what a real server will not
// do, in one of its modes ("flood", "refuse-export", "pool-of-one"); on 127.0.0.1, stopped
// with the object. Throws std::runtime_error when it does not start.
class FakePgServer
{
public:
    explicit FakePgServer(const QString &mode);
    ~FakePgServer();

    FakePgServer(const FakePgServer &) = delete;
    FakePgServer &operator=(const FakePgServer &) = delete;

    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace vetrana::test
