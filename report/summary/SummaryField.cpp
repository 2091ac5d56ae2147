/*
 * Holds one field's value for the current row as a QVariant and converts it on each read. The
 * numeric reads all pass through asFloat(), so a null or non-numeric value gives no number in any
 * of them.
 */
#include "report/summary/SummaryField.h"

#include "data/TextWidth.h"
#include "report/summary/NumberMask.h"

#include <cmath>
#include <limits>

namespace vetrana {

SummaryField::SummaryField(QObject *query, const QString &objectName, const QString &fieldName,
                           Kind kind, Type type, int width, const QString &displayFormat)
    : QObject(query)
    , m_fieldName(fieldName)
    , m_kind(kind)
    , m_type(type)
    , m_width(width)
    , m_displayFormat(displayFormat)
{
    setObjectName(objectName);
}

QString SummaryField::asString() const
{
    return m_value.isNull() ? QString() : m_value.toString();
}

int SummaryField::asInteger() const
{
    return integerValue().value_or(0);
}

std::optional<int> SummaryField::integerValue() const
{
    const std::optional<double> number = asFloat();
    // 3.0 passes and 3.5 does not; NaN fails because it is unequal to itself. The range is checked
    // before the cast, which is undefined for a double that an int cannot hold.
    if (!number || std::trunc(*number) != *number || *number < std::numeric_limits<int>::min()
        || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<double> SummaryField::asFloat() const
{
    if (m_value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = m_value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QString SummaryField::displayText() const
{
    switch (m_type) {
    case Type::String:
        return asString();
    case Type::Integer:
        // Reads integerValue() and not asInteger(), so a missing number prints as nothing instead
        // of 0.
        if (const std::optional<int> number = integerValue())
            return QString::number(*number);
        return {};
    case Type::Float:
        return formatNumberMask(asFloat());
    }
    return {};
}

void SummaryField::setValue(const QVariant &value)
{
    // A null goes past the cut unchanged, so that isNull() still reports it.
    if (m_type == Type::String && !value.isNull())
        m_value = truncatedToWidth(value.toString(), m_width);
    else
        m_value = value;
}

} // namespace vetrana
