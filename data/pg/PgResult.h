#pragma once

#include <QByteArrayView>

#include <memory>

struct pg_result;

namespace vetrana {

// The complete result of one statement, in text format; owns the libpq result.
class PgResult
{
public:
    PgResult() = default;
    explicit PgResult(pg_result *result) noexcept;

    bool isValid() const { return m_result != nullptr; }
    // A copy of the columns' names and types, without the rows.
    PgResult withoutRows() const;
    int rowCount() const;
    int columnCount() const;
    // The column's name as the server sent it (client encoding).
    QByteArrayView columnName(int column) const;
    unsigned columnType(int column) const;
    bool isNull(int row, int column) const;
    QByteArrayView value(int row, int column) const;

private:
    struct Clear
    {
        void operator()(pg_result *result) const noexcept;
    };
    std::unique_ptr<pg_result, Clear> m_result;
};

} // namespace vetrana
