/*
 * Serves rows held in a vector through the RowSource calls: a cursor index picks the row, and the
 * readers go through value(), which gives an invalid QVariant past the end.
 */
#include "report/summary/MemoryRowSource.h"

#include "report/summary/NumberMask.h"

namespace vetrana {

MemoryRowSource::MemoryRowSource(std::vector<Row> rows, bool countKnown)
    : m_rows(std::move(rows))
    , m_countKnown(countKnown)
{
}

void MemoryRowSource::next()
{
    if (!eof())
        ++m_current;
}

int MemoryRowSource::recordCount() const
{
    return m_countKnown ? static_cast<int>(m_rows.size()) : -1;
}

QVariant MemoryRowSource::value(const QString &field) const
{
    return eof() ? QVariant() : m_rows[m_current].value(field);
}

QString MemoryRowSource::displayText(const QString &field) const
{
    const QVariant v = value(field);
    // The stored type decides, not the field: a double 1234567.0 gets group separators, while an
    // int 1234567 prints as plain digits.
    if (v.typeId() == QMetaType::Double)
        return formatNumberMask(v.toDouble());
    return v.toString();
}

std::optional<double> MemoryRowSource::floatValue(const QString &field) const
{
    bool ok = false;
    const double number = value(field).toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

int MemoryRowSource::intValue(const QString &field) const
{
    return value(field).toInt();
}

} // namespace vetrana
