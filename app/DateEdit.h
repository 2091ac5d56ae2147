#pragma once

#include "app/ShortDateLayout.h"

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QToolButton;

namespace vetrana {

// The settlement date field: digits typed into the locale's short date layout, and a
// drop-down button (or Alt+Down, F4) that opens a calendar. The layout comes from the locale
// in force when the field is built.
class DateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The calendar date shown; 30 December 1899 when the field is blank or unreadable.
    QDate date() const;
    // Shows a date; an invalid date blanks the field.
    void setDate(QDate date);
    // Why the field names no calendar date, for the user: it is blank, or what it shows is
    // no day of the calendar (2026. 02. 30.). Empty when it names one.
    QString dateProblem() const;

    // The date that stands for a blank or unreadable field.
    static QDate dayZero() { return QDate(1899, 12, 30); }

    const ShortDateLayout &layout() const { return m_layout; }
    // The calendar popup, built the first time it opens.
    QCalendarWidget *calendar() const { return m_calendar; }

public Q_SLOTS:
    void openCalendar();

Q_SIGNALS:
    // Enter or Return, whatever the field holds (QLineEdit says so only of a whole date).
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect insideFrame() const;
    int widestDateWidth(const QFont &font) const;
    // Where the font asked for is too large for every date to show whole, a smaller size.
    void fitFontToWidth();
    void buildCalendar();
    QPoint popupPosition(const QSize &popup) const;
    void takeCalendarDate(QDate date);

    ShortDateLayout m_layout;
    QToolButton *m_dropDown;
    QFont m_askedFont;
    bool m_fitting = false;
    QCalendarWidget *m_calendar = nullptr;
};

} // namespace vetrana
