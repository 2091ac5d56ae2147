/*
 * Starts the Python script in the given mode and learns its port from the first line it prints;
 * the destructor kills it.
 */
#include "tests/support/FakePgServer.h"

#include <stdexcept>

namespace vetrana::test {

FakePgServer::FakePgServer(const QString &mode)
{
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(VETRANA_SOURCE_DIR "/tests/support/fake_pg_server.py"), mode});
    // It prints its port once it listens.
    while (m_process.waitForReadyRead(10000) && !m_process.canReadLine()) { }
    m_port = m_process.readLine().trimmed().toInt();
    // toInt gives 0 for an empty or non-numeric line, so a timeout and an early exit both end
    // here.
    if (m_port <= 0)
        throw std::runtime_error("the fake server did not start: "
                                 + m_process.readAllStandardError().toStdString());
}

FakePgServer::~FakePgServer()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace vetrana::test
