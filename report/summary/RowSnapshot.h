#pragma once

#include "report/summary/RowSource.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace vetrana {

// The rows of another source as they read when the snapshot was taken: for each named field
// its display text, number and integer, so that a report produced from the snapshot later
// reads the same rows whatever becomes of the source.
class RowSnapshot : public RowSource
{
public:
    // Reads rows from its first row to its last; the source is left after its last row.
    RowSnapshot(RowSource &rows, const QStringList &fields);

    void first() override { m_current = 0; }
    void next() override;
    bool eof() const override { return m_current >= m_rows.size(); }
    int recordCount() const override { return m_countKnown ? int(m_rows.size()) : -1; }

    QString displayText(const QString &field) const override;
    std::optional<double> floatValue(const QString &field) const override;
    int intValue(const QString &field) const override;

private:
    struct Value
    {
        QString text;
        std::optional<double> number;
        int integer = 0;
    };
    using Row = QHash<QString, Value>;

    const Value *value(const QString &field) const;

    std::vector<Row> m_rows;
    bool m_countKnown;
    std::size_t m_current = 0;
};

} // namespace vetrana
