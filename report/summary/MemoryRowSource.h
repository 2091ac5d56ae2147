#pragma once

#include "report/summary/RowSource.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace vetrana {

// Rows held in memory, each a map from field name to value; a field a row lacks has no value.
// Numbers display through the report's number mask, like the summary query's numeric fields.
class MemoryRowSource : public RowSource
{
public:
    using Row = QHash<QString, QVariant>;

    explicit MemoryRowSource(std::vector<Row> rows = {}, bool countKnown = true);

    void first() override { m_current = 0; }
    void next() override;
    bool eof() const override { return m_current >= m_rows.size(); }
    int recordCount() const override;

    QString displayText(const QString &field) const override;
    std::optional<double> floatValue(const QString &field) const override;
    int intValue(const QString &field) const override;

private:
    QVariant value(const QString &field) const;

    std::vector<Row> m_rows;
    bool m_countKnown;
    std::size_t m_current = 0;
};

} // namespace vetrana
