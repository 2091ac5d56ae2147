#include "data/local/SqliteConnection.h"

#include "data/Error.h"
#include "data/local/SqliteStatement.h"

#include <QStringList>

#include <sqlite3.h>

namespace vetrana {

void SqliteConnection::Closer::operator()(sqlite3 *db) const noexcept
{
    sqlite3_close_v2(db);
}

namespace {

// SQLite's count of the memory it holds takes a lock around every allocation; nothing here
// reads it. It can only be switched off before SQLite starts, so a later call changes nothing.
void switchOffMemoryStatistics() noexcept
{
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)done;
}

} // namespace

SqliteConnection::SqliteConnection()
{
    switchOffMemoryStatistics();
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

namespace {

// Failures of the files themselves (a full disk, a read error) name no file in SQLite's text.
bool isFileFailure(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// The table files attached to the connection, separated by ", ".
QString attachedFiles(sqlite3 *db)
{
    QStringList files;
    for (int i = 0; const char *schema = sqlite3_db_name(db, i); ++i) {
        const char *file = sqlite3_db_filename(db, schema);
        if (file && *file)
            files.append(QString::fromUtf8(file));
    }
    return files.join(QStringLiteral(", "));
}

} // namespace

void SqliteConnection::check(int rc) const
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
    const QString files = isFileFailure(rc) ? attachedFiles(m_db.get()) : QString();
    throw Error(files.isEmpty() ? message : files + QStringLiteral(": ") + message);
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
