#pragma once

#include <QByteArrayView>

namespace vetrana {

// A number as PostgreSQL writes it in text results ("-12.50", "1e+15", "NaN",
// "-Infinity"), read to the nearest double whatever the locale. Text that is no number
// reads as 0; a magnitude beyond double's range as an infinity.
double parsePgNumber(QByteArrayView text);

} // namespace vetrana
