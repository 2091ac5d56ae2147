#include "report/summary/RowSnapshot.h"

namespace vetrana {

// Whether the source can count is asked before the walk: a forward-only SummaryQuery answers -1
// until it is read through, and the snapshot then reports -1 for good.
RowSnapshot::RowSnapshot(RowSource &rows, const QStringList &fields)
    : m_countKnown(rows.recordCount() >= 0)
{
    for (rows.first(); !rows.eof(); rows.next()) {
        Row row;
        for (const QString &field : fields)
            row.insert(field,
                       {rows.displayText(field), rows.floatValue(field), rows.intValue(field)});
        m_rows.push_back(std::move(row));
    }
}

void RowSnapshot::next()
{
    if (!eof())
        ++m_current;
}

// Points into m_rows; null past the end or for a field not named at construction, which the
// readers turn into empty text, nullopt or 0.
const RowSnapshot::Value *RowSnapshot::value(const QString &field) const
{
    if (eof())
        return nullptr;
    const auto found = m_rows[m_current].constFind(field);
    return found == m_rows[m_current].cend() ? nullptr : &*found;
}

QString RowSnapshot::displayText(const QString &field) const
{
    const Value *v = value(field);
    return v ? v->text : QString();
}

std::optional<double> RowSnapshot::floatValue(const QString &field) const
{
    const Value *v = value(field);
    return v ? v->number : std::nullopt;
}

int RowSnapshot::intValue(const QString &field) const
{
    const Value *v = value(field);
    return v ? v->integer : 0;
}

} // namespace vetrana
