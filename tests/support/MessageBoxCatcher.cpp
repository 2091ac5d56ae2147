#include "tests/support/MessageBoxCatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace vetrana::test {

MessageBoxCatcher::MessageBoxCatcher()
{
    QCoreApplication::instance()->installEventFilter(this);
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool MessageBoxCatcher::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (box && event->type() == QEvent::Show) {
        m_boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        QPointer<QMessageBox> shown(box);
        QMetaObject::invokeMethod(
            box,
            [shown] {
                if (shown)
                    shown->done(QMessageBox::Ok);
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vetrana::test
