#pragma once

#include <QToolBar>

class QToolButton;

namespace vetrana {

// A command toolbar in the flat style of the main window: buttons show icon and caption,
// no extra spacing, a line along the top and bottom edges. A right-to-left bar puts its first
// command at the far right; each button still shows its icon left of its caption.
class ActionToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit ActionToolBar(Qt::LayoutDirection direction, QWidget *parent = nullptr);

    // Adds a command; the button's caption is the action's icon text, where "&" marks the
    // Alt key that presses it.
    QToolButton *addCommand(QAction *action);
    // The button that shows an action on this bar.
    QToolButton *button(QAction *action) const;
};

} // namespace vetrana
