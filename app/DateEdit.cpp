#include "app/DateEdit.h"

#include "data/Clock.h"

#include <QAction>
#include <QCalendarWidget>
#include <QIcon>
#include <QKeyEvent>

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
    QPoint below = mapToGlobal(QPoint(0, height()));
    m_calendar->move(below);
    m_calendar->show();
    m_calendar->setFocus();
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
