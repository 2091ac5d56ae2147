#include "data/pg/PgParameter.h"

namespace vetrana {

namespace {

constexpr unsigned dateOid = 1082;

} // namespace

PgParameter PgParameter::date(QDate value)
{
    if (!value.isValid())
        return {dateOid, std::nullopt};
    // QDate has no year 0: year -1 is 1 BC.
    const int year = value.year();
    QByteArray text = QByteArray::number(year > 0 ? year : -year).rightJustified(4, '0') + '-'
        + QByteArray::number(value.month()).rightJustified(2, '0') + '-'
        + QByteArray::number(value.day()).rightJustified(2, '0');
    if (year < 0)
        text += " BC";
    return {dateOid, text};
}

} // namespace vetrana
