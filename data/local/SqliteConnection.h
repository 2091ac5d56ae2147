#pragma once

#include <QString>

#include <memory>

struct sqlite3;

namespace vetrana {

class SqliteStatement;

// One open SQLite connection; either open or it threw. Closing it finalizes nothing: the
// statements prepared on it must be gone first (sqlite3_close_v2 waits for them otherwise).
class SqliteConnection
{
public:
    // Opens a private in-memory main database; table files are attached to it by name.
    SqliteConnection();

    // A name written as an SQL identifier, whatever characters it holds.
    static QString quoteIdentifier(const QString &name);

    sqlite3 *handle() const noexcept { return m_db.get(); }

    // Runs statements that take no parameters and return no rows.
    void exec(const QString &sql);
    // Like exec, but reports no failure; for rolling back while unwinding.
    bool execQuietly(const char *sql) noexcept;
    SqliteStatement prepare(const QString &sql);

    // Throws Error with the connection's own message unless rc is a success code.
    void check(int rc) const;
    bool inTransaction() const noexcept;

private:
    struct Closer
    {
        void operator()(sqlite3 *db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
};

} // namespace vetrana
