#include "data/local/SqliteStatement.h"

#include "data/Error.h"
#include "data/local/SqliteConnection.h"

#include <sqlite3.h>

namespace vetrana {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt *statement) const noexcept
{
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(const SqliteConnection &connection, sqlite3_stmt *statement)
    : m_connection(&connection)
    , m_statement(statement)
{
}

void SqliteStatement::bindNull(int index)
{
    m_connection->check(sqlite3_bind_null(m_statement.get(), index));
}

void SqliteStatement::bind(int index, qint64 value)
{
    m_connection->check(sqlite3_bind_int64(m_statement.get(), index, value));
}

void SqliteStatement::bind(int index, double value)
{
    m_connection->check(sqlite3_bind_double(m_statement.get(), index, value));
}

void SqliteStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    m_connection->check(sqlite3_bind_text64(m_statement.get(), index, utf8.constData(),
                                            sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                            SQLITE_UTF8));
}

void SqliteStatement::bindUtf8Unowned(int index, const QByteArray &utf8)
{
    // constData() is never null, not even for a null array.
    m_connection->check(sqlite3_bind_text64(m_statement.get(), index, utf8.constData(),
                                            sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                                            SQLITE_UTF8));
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    if (value.isNull())
        bindNull(index);
    else if (value.typeId() == QMetaType::Double)
        bind(index, value.toDouble());
    else if (value.typeId() == QMetaType::QString)
        bind(index, value.toString());
    else
        bind(index, value.toLongLong());
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement.get());
    m_connection->check(rc);
    return rc == SQLITE_ROW;
}

void SqliteStatement::reset() noexcept
{
    sqlite3_reset(m_statement.get());
    sqlite3_clear_bindings(m_statement.get());
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement.get());
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement.get(), column));
}

QVariant SqliteStatement::column(int column) const
{
    sqlite3_stmt *statement = m_statement.get();
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    }
}

} // namespace vetrana
