#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace vetrana {

// The display mask "###,###,###,###,###,##0": the value rounded to a whole number, halves away
// from zero, its digits grouped by three with the locale's group separator, a minus only when the
// rounded value is negative, "0" for anything that rounds to zero. No value, NaN and infinity
// have no whole number to show and give the empty text.
QString formatNumberMask(std::optional<double> value, const QLocale &locale = QLocale());

} // namespace vetrana
