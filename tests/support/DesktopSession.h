#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vetrana::test {

// A desktop of its own for tests where the window manager matters: Xvfb on a free display
// with Debian's openbox managing its windows. Both stop when it goes.
class DesktopSession
{
public:
    // Throws std::runtime_error when the server or the window manager does not start.
    DesktopSession();
    ~DesktopSession();

    // For DISPLAY, e.g. ":12".
    QString display() const { return m_display; }

    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

} // namespace vetrana::test
