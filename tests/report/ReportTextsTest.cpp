#include "report/layout/ReportTexts.h"

#include <gtest/gtest.h>

namespace vetrana::test {
namespace {

const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
const QLocale english(QLocale::English, QLocale::UnitedStates);

TEST(ReportTextsTest, SubtitleShowsTheSettlementDateInTheShortFormat)
{
    EXPECT_EQ(settlementSubtitle(QDate(2026, 11, 30), hungarian),
              "Elszámolás dátum: 2026. 11. 30.");
    // A blank date field means day zero.
    EXPECT_EQ(settlementSubtitle(QDate(1899, 12, 30), hungarian),
              "Elszámolás dátum: 1899. 12. 30.");
    EXPECT_EQ(settlementSubtitle(QDate(2026, 3, 1), english), "Elszámolás dátum: 3/1/26");
}

TEST(ReportTextsTest, FooterDateTimeLeavesTheTimeOutAtExactMidnight)
{
    struct Case
    {
        QLocale locale;
        QTime time;
        QString text;
    };
    const Case cases[] = {
        {hungarian, QTime(0, 0, 0), "2026. 12. 18."},
        {hungarian, QTime(0, 0, 0, 500), "2026. 12. 18."},
        {hungarian, QTime(0, 0, 1), "2026. 12. 18. 0:00:01"},
        {hungarian, QTime(15, 4, 5), "2026. 12. 18. 15:04:05"},
        {hungarian, QTime(23, 59, 59), "2026. 12. 18. 23:59:59"},
        {english, QTime(15, 4, 5), "12/18/26 3:04:05 PM"},
        {english, QTime(0, 0, 0), "12/18/26"},
    };
    for (const Case &c : cases) {
        const QString text = footerDateTime(QDateTime(QDate(2026, 12, 18), c.time), c.locale);
        EXPECT_EQ(text, c.text) << c.time.toString().toStdString();
    }
}

TEST(ReportTextsTest, DefaultsToTheDefaultLocale)
{
    QLocale::setDefault(hungarian);
    EXPECT_EQ(footerDateTime(QDateTime(QDate(2026, 1, 2), QTime(8, 9, 10))),
              "2026. 01. 02. 8:09:10");
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace vetrana::test
