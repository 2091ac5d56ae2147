#pragma once

#include <QString>

#include <memory>

namespace vetrana::test {

// A throwaway PostgreSQL cluster of the test binary's own: started in a temporary folder on
// 127.0.0.1 (a free port, password authentication for "postgres") and on a socket in that
// folder, stopped and removed when the binary exits; a watchdog process does the same if
// the binary crashes or is killed. Only POSIX systems start one.
class PgCluster
{
public:
    // Throws std::runtime_error with the server's own output when it cannot be started.
    static std::unique_ptr<PgCluster> start(const QString &superuserPassword);
    virtual ~PgCluster() = default;

    virtual int port() const = 0;
    virtual QString folder() const = 0;
};

} // namespace vetrana::test
