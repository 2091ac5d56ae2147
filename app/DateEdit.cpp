#include "app/DateEdit.h"

#include "data/Clock.h"

#include <QAction>
#include <QCalendarWidget>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <algorithm>

namespace vetrana {

namespace {

// The drop-down button's width inside the frame, and the gap QLineEdit keeps on either side
// of its text.
constexpr int dropDownWidth = 18;
constexpr int textGap = 2;

} // namespace

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_layout(ShortDateLayout::forLocale(locale()))
{
    setInputMask(m_layout.inputMask());
    auto *dropDown = new QAction(QIcon(QStringLiteral(":/icons/dropdown.png")),
                                 QStringLiteral("Naptár"), this);
    dropDown->setObjectName(QStringLiteral("dropDown"));
    connect(dropDown, &QAction::triggered, this, &DateEdit::openCalendar);
    // A button of the field's own rather than a line-edit action: Qt's action buttons take
    // 26 pixels, which the date needs in a field 109 pixels wide.
    m_dropDown = new QToolButton(this);
    m_dropDown->setDefaultAction(dropDown);
    m_dropDown->setAutoRaise(true);
    m_dropDown->setFocusPolicy(Qt::NoFocus);
    m_dropDown->setCursor(Qt::ArrowCursor);
    setTextMargins(0, 0, dropDownWidth, 0);
    m_askedFont = font();
}

QRect DateEdit::insideFrame() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
}

int DateEdit::widestDateWidth(const QFont &font) const
{
    const QFontMetrics metrics(font);
    const QString sample = m_layout.text(QDate(2000, 1, 1));
    int widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        QString text = sample;
        for (QChar &c : text)
            if (c.isDigit())
                c = QLatin1Char(digit);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    // QLineEdit scrolls unless the text and one pixel for the cursor fit.
    return widest + 1;
}

// From the font asked for, smaller steps of the pixel size until every date of the layout
// fits beside the button.
void DateEdit::fitFontToWidth()
{
    const int room = insideFrame().width() - dropDownWidth - 2 * textGap;
    QFont fitted = m_askedFont;
    int pixels = QFontInfo(fitted).pixelSize();
    while (pixels > 6 && widestDateWidth(fitted) > room)
        fitted.setPixelSize(--pixels);
    if (fitted != font()) {
        m_fitting = true;
        setFont(fitted);
        m_fitting = false;
    }
}

void DateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const QRect inside = insideFrame();
    m_dropDown->setGeometry(inside.right() + 1 - dropDownWidth, inside.top(), dropDownWidth,
                            inside.height());
    fitFontToWidth();
}

void DateEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_askedFont = font();
        fitFontToWidth();
    }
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

QString DateEdit::dateProblem() const
{
    const QDate today = Clock::current().now().date();
    if (m_layout.read(displayText(), today.year()).isValid())
        return {};
    const QString example = m_layout.text(today);
    if (!std::any_of(displayText().cbegin(), displayText().cend(),
                     [](QChar c) { return c.isDigit(); }))
        return QStringLiteral("Nincs megadva az elszámolás dátuma. Írja be a dátumot (például "
                              "%1), vagy válassza ki a naptárból (Alt+Le)")
            .arg(example);
    return QStringLiteral("Az elszámolás dátuma nem érvényes dátum: „%1”. Írja be a dátumot "
                          "(például %2), vagy válassza ki a naptárból (Alt+Le)")
        .arg(displayText().trimmed(), example);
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        Q_EMIT enterPressed();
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
