#pragma once

#include <QString>

#include <optional>

namespace vetrana {

// The rows a production reads, from the first to the last, in their own order.
class RowSource
{
public:
    virtual ~RowSource() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The number of rows, or a negative number when it cannot be had.
    virtual int recordCount() const = 0;

    // What the report prints for a field of the current row; empty when it cannot be read.
    virtual QString displayText(const QString &field) const = 0;
    // A numeric field's value for the running sums; nullopt when it has none.
    virtual std::optional<double> floatValue(const QString &field) const = 0;
    // An integer field's value for the group expression; 0 when it has none.
    virtual int intValue(const QString &field) const = 0;
};

} // namespace vetrana
