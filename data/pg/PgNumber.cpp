#include "data/pg/PgNumber.h"

#include <QByteArray>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace vetrana {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

} // namespace

double parsePgNumber(QByteArrayView text)
{
    // strtod_l rounds correctly, reads NaN and Infinity, and saturates on overflow.
    const QByteArray terminated = text.toByteArray();
    char *end = nullptr;
    const double value = strtod_l(terminated.constData(), &end, cLocale());
    return end == terminated.constData() ? 0.0 : value;
}

} // namespace vetrana
