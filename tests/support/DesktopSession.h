#pragma once

#include <QJsonObject>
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

    // Runs this test program's InsideTheDesktop cases as a program of this desktop (xcb on
    // its display) with `variable` set to `shot`, where the inside saves its screenshot and,
    // through saveNotes, what it saw. Returns those notes; a failed inside run fails the test.
    QJsonObject runInside(const char *variable, const QString &shot) const;

    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

// The inside's half of runInside: what it saw, saved beside its screenshot.
void saveNotes(const QString &shot, const QJsonObject &seen);

} // namespace vetrana::test
