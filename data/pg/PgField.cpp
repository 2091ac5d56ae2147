#include "data/pg/PgField.h"

#include "data/TextWidth.h"
#include "data/Utf8Text.h"
#include "data/pg/PgNumber.h"
#include "data/pg/PgQuery.h"

namespace vetrana {

PgField::PgField(PgQuery *query, const QString &objectName, const QString &fieldName, Kind kind,
                 int width)
    : QObject(query)
    , m_query(query)
    , m_fieldName(fieldName)
    , m_kind(kind)
    , m_width(width)
{
    setObjectName(objectName);
}

bool PgField::isNull() const
{
    return m_column < 0 || m_query->isNull(m_column);
}

QString PgField::asString() const
{
    if (isNull())
        return QString();
    return truncatedToWidth(m_query->decode(m_query->value(m_column)), m_width);
}

std::optional<QByteArrayView> PgField::asUtf8() const
{
    if (isNull() || !m_query->readsUtf8())
        return std::nullopt;
    const QByteArrayView bytes = m_query->value(m_column);
    // A character takes at least one byte and no more UTF-16 units than bytes.
    if (bytes.isEmpty() || bytes.size() > m_width || !isUnchangedUtf8(bytes))
        return std::nullopt;
    return bytes;
}

double PgField::asFloat() const
{
    if (isNull())
        return 0.0;
    return parsePgNumber(m_query->value(m_column));
}

} // namespace vetrana
