#pragma once

#include "report/summary/RowSource.h"

namespace vetrana::bench {

// Summary rows like a real month's: two ownership groups, names of a few words, values with
// fractions. Each row is made when it is fetched, as a query cursor holds only its current row's
// values and computes its calculated name then, so the memory a report takes is the report's
// alone.
class SummaryRows : public RowSource
{
public:
    explicit SummaryRows(int count);

    void first() override;
    void next() override;
    bool eof() const override { return m_current >= m_count; }
    int recordCount() const override { return m_count; }

    QString displayText(const QString &field) const override;
    std::optional<double> floatValue(const QString &field) const override;
    int intValue(const QString &field) const override;

private:
    void fetchRow();
    int sajat() const;

    int m_count;
    int m_current = 0;
    // The current row's values and calculated name.
    double m_quantity = 0;
    double m_value = 0;
    QString m_name;
};

} // namespace vetrana::bench
