#include "report/layout/ReportTexts.h"

#include <QRegularExpression>

namespace vetrana {

namespace {

// A clock time carries no time zone, and a long time format read from the regional settings
// shows none: Qt's own long formats end in one ("t"), which is dropped here.
QString longTimeFormatWithoutZone(const QLocale &locale)
{
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    return format.replace(zone, QStringLiteral(" ")).trimmed();
}

bool isMidnight(const QTime &time)
{
    return time.hour() == 0 && time.minute() == 0 && time.second() == 0;
}

} // namespace

QString settlementSubtitle(const QDate &date, const QLocale &locale)
{
    return QStringLiteral("Elszámolás dátum: ") + locale.toString(date, QLocale::ShortFormat);
}

QString footerDateTime(const QDateTime &moment, const QLocale &locale)
{
    const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    if (isMidnight(moment.time()))
        return date;
    return date + QLatin1Char(' ')
        + locale.toString(moment.time(), longTimeFormatWithoutZone(locale));
}

} // namespace vetrana
