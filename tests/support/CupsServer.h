#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace testing {
class Environment;
}

namespace vetrana::test {

// A private print service, one per test binary, started on first use: cupsd in the
// foreground with its own configuration, spool, logs and state in a temporary folder,
// listening only on a socket there, so binaries running side by side never meet. It sets
// CUPS_SERVER, which the CUPS client library reads once per process: call instance() before
// anything asks for printers. The server dies with the test binary, even when it crashes.
class CupsServer
{
public:
    // Throws std::runtime_error with the server's log when it cannot be started.
    static CupsServer &instance();

    // A queue with the generic PDF driver of cups-filters writing each job to a file in the
    // folder.
    void addPdfQueue(const QString &queue, bool makeDefault = true);
    void removeQueue(const QString &queue);

    // Waits until the queue has finished its jobs and returns the file they wrote, removing
    // it so the next job starts afresh; empty when nothing was printed.
    QByteArray takeOutput(const QString &queue);
    QString outputPath(const QString &queue) const;

    QString folder() const { return m_dir.path(); }
    QString socketPath() const;

    CupsServer(const CupsServer &) = delete;
    CupsServer &operator=(const CupsServer &) = delete;
    ~CupsServer();

private:
    CupsServer();
    void writeConfiguration() const;
    void start();
    void waitUntilListening();
    bool hasUnfinishedJobs(const QString &queue) const;
    QString run(const QString &program, const QStringList &arguments) const;
    QString logTail() const;

    QTemporaryDir m_dir;
    pid_t m_pid = -1;
};

// For a test binary that prints: adds the PDF queue, as the default, before its first test,
// since the print service must run before anything asks for printers.
const testing::Environment *addPdfQueueBeforeTheTests(const QString &queue);

} // namespace vetrana::test
