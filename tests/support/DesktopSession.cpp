#include "tests/support/DesktopSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>
#include <stdexcept>

namespace vetrana::test {

namespace {

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

DesktopSession::DesktopSession()
{
    // Xvfb picks a free display and writes its number on the descriptor given (standard output).
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QDeadlineTimer deadline(30000);
    QByteArray number;
    while (!number.endsWith('\n') && m_server.waitForReadyRead(int(deadline.remainingTime())))
        number += m_server.readAllStandardOutput();
    if (!number.endsWith('\n'))
        throw std::runtime_error("Xvfb did not start: "
                                 + m_server.readAllStandardError().toStdString());
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // openbox runs its start-up command once it manages the screen.
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(QStringLiteral("openbox"),
                          {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    while (!QFileInfo::exists(ready) && !deadline.hasExpired()
           && m_windowManager.state() != QProcess::NotRunning)
        QThread::msleep(20);
    if (!QFileInfo::exists(ready)) {
        stop(m_windowManager);
        stop(m_server);
        throw std::runtime_error("openbox did not start: "
                                 + m_windowManager.readAllStandardError().toStdString());
    }
}

DesktopSession::~DesktopSession()
{
    stop(m_windowManager);
    stop(m_server);
}

QJsonObject DesktopSession::runInside(const char *variable, const QString &shot) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QString::fromLatin1(variable), shot);
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=InsideTheDesktop.*")});
    if (!inside.waitForFinished(120000) || inside.exitCode() != 0) {
        ADD_FAILURE() << "the run inside the desktop failed:\n"
                      << inside.readAllStandardOutput().toStdString()
                      << inside.readAllStandardError().toStdString();
        return {};
    }
    QFile notes(shot + QStringLiteral(".json"));
    if (!notes.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "the run inside the desktop left no notes";
    return QJsonDocument::fromJson(notes.readAll()).object();
}

void saveNotes(const QString &shot, const QJsonObject &seen)
{
    QFile notes(shot + QStringLiteral(".json"));
    if (!notes.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << notes.fileName().toStdString();
    notes.write(QJsonDocument(seen).toJson());
}

} // namespace vetrana::test
