#include "app/DateEdit.h"

#include "tests/support/TestClock.h"

#include <QCalendarWidget>
#include <QImage>
#include <QLocale>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace vetrana {
namespace {

class DateEditTest : public ::testing::Test
{
protected:
    ~DateEditTest() override { QLocale::setDefault(QLocale::c()); }

    // The field takes the locale in force when it is built.
    static std::unique_ptr<DateEdit> fieldIn(const char *locale)
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        return std::make_unique<DateEdit>();
    }

    test::TestClock clock{QDateTime(QDate(2026, 12, 18), QTime(15, 30))};
};

TEST_F(DateEditTest, ShowsTheDateInTheOrderAndSeparatorOfTheShortDateFormat)
{
    const struct
    {
        const char *locale;
        QString shown;
    } cases[] = {
        {"hu_HU", "2026.03.05"}, // "yyyy. MM. dd.": blanks around the separator dropped
        {"en_US", "03/05/26"}, // "M/d/yy": two-digit year, two-digit month and day
        {"en_GB", "05/03/2026"}, {"de_DE", "05.03.26"}, {"sv_SE", "2026-03-05"},
        {"ja_JP", "2026/03/05"}, {"C", "05 03 2026"}, // "d MMM yyyy": the month as digits
    };
    for (const auto &c : cases) {
        const auto field = fieldIn(c.locale);
        field->setDate(QDate(2026, 3, 5));
        EXPECT_EQ(field->displayText(), c.shown) << c.locale;
        EXPECT_EQ(field->date(), QDate(2026, 3, 5)) << c.locale;
    }
}

TEST_F(DateEditTest, TypedDigitsFillTheLayoutAndReadBackAsTheDate)
{
    const struct
    {
        const char *locale;
        const char *typed;
        QString shown;
        QDate date;
    } cases[] = {
        {"hu_HU", "20260131", "2026.01.31", QDate(2026, 1, 31)},
        {"en_GB", "29022024", "29/02/2024", QDate(2024, 2, 29)},
        {"en_US", "12319", "12/31/9_", DateEdit::dayZero()},
        {"en_US", "123199", "12/31/99", QDate(1999, 12, 31)},
        {"en_US", "010230", "01/02/30", QDate(2030, 1, 2)},
        {"de_DE", "3112a7x6", "31.12.76", QDate(1976, 12, 31)},
    };
    for (const auto &c : cases) {
        const auto field = fieldIn(c.locale);
        field->clear();
        field->setCursorPosition(0);
        QTest::keyClicks(field.get(), QString::fromLatin1(c.typed));
        EXPECT_EQ(field->displayText(), c.shown) << c.locale << " " << c.typed;
        EXPECT_EQ(field->date(), c.date) << c.locale << " " << c.typed;
    }
}

TEST_F(DateEditTest, ABlankOrUnreadableFieldIsDayZero)
{
    const struct
    {
        const char *locale;
        QString text;
    } cases[] = {
        {"hu_HU", ""},           {"hu_HU", "2026.02.30"}, {"hu_HU", "2026.13.01"},
        {"hu_HU", "2026.00.10"}, {"hu_HU", "0000.01.01"}, {"hu_HU", "2026.1"},
        {"en_GB", "31/04/2026"}, {"en_US", "/ /"},
    };
    for (const auto &c : cases) {
        const auto field = fieldIn(c.locale);
        field->setText(c.text);
        EXPECT_EQ(field->date(), QDate(1899, 12, 30)) << c.locale << " " << c.text.toStdString();
    }
    const auto field = fieldIn("hu_HU");
    field->setDate(QDate());
    EXPECT_EQ(field->date(), QDate(1899, 12, 30));
}

TEST_F(DateEditTest, TheCalendarOpensOnTheShownDateAndPutsThePickedDayIntoTheField)
{
    const auto field = fieldIn("hu_HU");
    field->show();
    field->setDate(QDate(2026, 3, 5));
    QTest::keyClick(field.get(), Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget *calendar = field->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 5));
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);

    calendar->setSelectedDate(QDate(2026, 3, 31));
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(field->date(), QDate(2026, 3, 31));
    EXPECT_EQ(field->displayText(), "2026.03.31");

    field->clear();
    field->openCalendar();
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 18)) << "a blank field opens on today";
}

TEST_F(DateEditTest, TheCalendarStaysOnTheScreenNearItsEdges)
{
    const auto field = fieldIn("hu_HU");
    field->resize(109, 25);
    field->show();
    const QRect screen = field->screen()->availableGeometry();
    const QPoint corners[]
        = {screen.topLeft(), screen.bottomRight() - QPoint(109, 25),
           QPoint(screen.left(), screen.bottom() - 25), QPoint(screen.right() - 109, screen.top())};
    for (const QPoint &corner : corners) {
        field->move(corner);
        field->openCalendar();
        EXPECT_TRUE(screen.contains(field->calendar()->geometry()))
            << corner.x() << "," << corner.y();
        field->calendar()->hide();
    }
}

// A date too wide for its field scrolls: with the cursor at its end the first digits leave the
// field, at its start the last ones. A date that shows whole looks the same either way.
bool showsWholeDate(DateEdit &field)
{
    field.clearFocus();
    field.setCursorPosition(0);
    const QImage atStart = field.grab().toImage();
    field.setCursorPosition(field.text().size());
    return field.grab().toImage() == atStart;
}

TEST_F(DateEditTest, TheWholeDateShowsInAFieldOf109Pixels)
{
    const struct
    {
        const char *locale;
        int pixelSize;
    } cases[] = {{"hu_HU", 16}, {"de_DE", 16}, {"en_US", 16}, {"hu_HU", 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.pixelSize));
        const auto field = fieldIn(c.locale);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(c.pixelSize);
        field->setFont(font);
        field->setGeometry(0, 0, 109, 25);
        field->show();
        field->setDate(QDate(2026, 12, 18));
        EXPECT_TRUE(showsWholeDate(*field)) << field->text().toStdString();
        EXPECT_LE(field->font().pixelSize(), c.pixelSize);
        if (c.pixelSize == 16) {
            EXPECT_EQ(field->font().pixelSize(), 16) << "the size asked for fits";
        }
    }
}

} // namespace
} // namespace vetrana
