#include "app/DateEdit.h"

#include "data/Clock.h"

#include <QAction>
#include <QCalendarWidget>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace vetrana {

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_layout(ShortDateLayout::forLocale(locale()))
{
    setInputMask(m_layout.inputMask());
    QAction *dropDown
        = addAction(QIcon(QStringLiteral(":/icons/dropdown.svg")), QLineEdit::TrailingPosition);
    dropDown->setObjectName(QStringLiteral("dropDown"));
    dropDown->setToolTip(QStringLiteral("Naptár"));
    connect(dropDown, &QAction::triggered, this, &DateEdit::openCalendar);
}

QDate DateEdit::date() const
{
    const QDate date = m_layout.read(displayText(), Clock::current().now().date().year());
    return date.isValid() ? date : dayZero();
}

void DateEdit::setDate(QDate date)
{
    if (date.isValid())
        setText(m_layout.text(date));
    else
        clear();
}

void DateEdit::openCalendar()
{
    if (!m_calendar)
        buildCalendar();
    const QDate shown = m_layout.read(displayText(), Clock::current().now().date().year());
    m_calendar->setSelectedDate(shown.isValid() ? shown : Clock::current().now().date());
    m_calendar->adjustSize();
    m_calendar->move(popupPosition(m_calendar->size()));
    m_calendar->show();
    m_calendar->setFocus();
}

// Below the field, or above it where the screen ends, and never past the screen's sides.
QPoint DateEdit::popupPosition(const QSize &popup) const
{
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *shownOn = screen()) {
        const QRect room = shownOn->availableGeometry();
        if (at.y() + popup.height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup.height());
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup.width())));
    }
    return at;
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        openCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DateEdit::buildCalendar()
{
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->setLocale(locale());
    m_calendar->setFirstDayOfWeek(locale().firstDayOfWeek());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::takeCalendarDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::takeCalendarDate);
}

void DateEdit::takeCalendarDate(QDate date)
{
    setDate(date);
    m_calendar->hide();
    setFocus();
}

} // namespace vetrana
