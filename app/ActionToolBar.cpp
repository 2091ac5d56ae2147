#include "app/ActionToolBar.h"

#include <QFont>
#include <QToolButton>

namespace vetrana {

namespace {

// Face RGB(64, 100, 149); highlight and empty space RGB(242, 242, 242); a pressed button
// takes the system's button face.
const char *const flatStyle = R"(
QToolBar {
    background: rgb(242, 242, 242);
    border: none;
    border-top: 1px solid rgb(128, 128, 128);
    border-bottom: 1px solid rgb(128, 128, 128);
    spacing: 0px;
    padding: 0px;
    margin: 0px;
}
QToolBar::separator {
    background: rgb(128, 128, 128);
    width: 1px;
    margin: 3px 2px;
}
QToolButton {
    background: rgb(64, 100, 149);
    color: white;
    border: 1px solid rgb(64, 100, 149);
    padding: 0px 3px;
    margin: 0px;
}
QToolButton:hover {
    background: rgb(242, 242, 242);
    color: black;
}
QToolButton:pressed {
    background: palette(button);
    color: black;
}
QToolButton:focus {
    border: 1px dotted white;
}
QToolButton:focus:hover, QToolButton:focus:pressed {
    border: 1px dotted black;
}
)";

QFont toolBarFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11); // 8 points at 96 dots per inch
    font.setBold(true);
    return font;
}

} // namespace

ActionToolBar::ActionToolBar(Qt::LayoutDirection direction, QWidget *parent)
    : QToolBar(parent)
{
    setLayoutDirection(direction);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setStyleSheet(QString::fromLatin1(flatStyle));
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QToolButton *ActionToolBar::addCommand(QAction *action)
{
    addAction(action);
    QToolButton *shown = button(action);
    shown->setLayoutDirection(Qt::LeftToRight);
    shown->setFont(toolBarFont());
    shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Tab reaches every command; Space presses the one with focus.
    shown->setFocusPolicy(Qt::TabFocus);
    return shown;
}

QToolButton *ActionToolBar::button(QAction *action) const
{
    return qobject_cast<QToolButton *>(widgetForAction(action));
}

} // namespace vetrana
