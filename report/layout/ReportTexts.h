#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vetrana {

// The subtitle QRLabel_szuro: "Elszámolás dátum: " and the settlement date in the short date
// format.
QString settlementSubtitle(const QDate &date, const QLocale &locale = QLocale());

// The page footer's QRSysData1: the short date, a space and the long time format; the time is
// left out at exact midnight.
QString footerDateTime(const QDateTime &moment, const QLocale &locale = QLocale());

} // namespace vetrana
