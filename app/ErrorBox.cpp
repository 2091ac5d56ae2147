#include "app/ErrorBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace vetrana {

namespace {

// The box belongs to the window the user is looking at, so that a window that stays on top
// never hides it.
QWidget *boxOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void showMessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, boxOwner());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

QString applicationTitle(const QString &executableFileName)
{
    const QString name = executableFileName.section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString runningApplicationTitle()
{
    return applicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void showErrorBox(const QString &message)
{
    showMessageBox(QMessageBox::Critical, runningApplicationTitle(), errorBoxText(message));
}

void showLoadErrorBox(const QString &text, const QString &caption)
{
    showMessageBox(QMessageBox::NoIcon, caption, text);
}

} // namespace vetrana
