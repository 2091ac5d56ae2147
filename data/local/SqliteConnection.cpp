#include "data/local/SqliteConnection.h"

#include "data/Error.h"
#include "data/local/SqliteStatement.h"

#include <sqlite3.h>

namespace vetrana {

void SqliteConnection::Closer::operator()(sqlite3 *db) const noexcept
{
    sqlite3_close_v2(db);
}

SqliteConnection::SqliteConnection()
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX
                                       | SQLITE_OPEN_PRIVATECACHE,
                                   nullptr);
    // Without a handle (no memory for one) SQLite's message reads "out of memory".
    m_db.reset(db);
    check(rc);
    sqlite3_extended_result_codes(db, 1);
}

QString SqliteConnection::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void SqliteConnection::check(int rc) const
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(m_db.get())));
}

void SqliteConnection::exec(const QString &sql)
{
    check(sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, nullptr));
}

bool SqliteConnection::execQuietly(const char *sql) noexcept
{
    return sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const int rc
        = sqlite3_prepare_v2(m_db.get(), utf8.constData(), int(utf8.size()), &statement, nullptr);
    SqliteStatement prepared(*this, statement);
    check(rc);
    return prepared;
}

bool SqliteConnection::inTransaction() const noexcept
{
    return sqlite3_get_autocommit(m_db.get()) == 0;
}

} // namespace vetrana
