#include "data/pg/PgResult.h"

#include <libpq-fe.h>

namespace vetrana {

PgResult::PgResult(pg_result *result) noexcept
    : m_result(result)
{
}

void PgResult::Clear::operator()(pg_result *result) const noexcept
{
    PQclear(result);
}

PgResult PgResult::withoutRows() const
{
    return PgResult(m_result ? PQcopyResult(m_result.get(), PG_COPYRES_ATTRS) : nullptr);
}

int PgResult::rowCount() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int PgResult::columnCount() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

QByteArrayView PgResult::columnName(int column) const
{
    return QByteArrayView(PQfname(m_result.get(), column));
}

unsigned PgResult::columnType(int column) const
{
    return PQftype(m_result.get(), column);
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

QByteArrayView PgResult::value(int row, int column) const
{
    return QByteArrayView(PQgetvalue(m_result.get(), row, column),
                          PQgetlength(m_result.get(), row, column));
}

} // namespace vetrana
