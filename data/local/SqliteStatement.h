#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3_stmt;

namespace vetrana {

class SqliteConnection;

// A prepared statement, finalized with its handle.
class SqliteStatement
{
public:
    SqliteStatement(const SqliteConnection &connection, sqlite3_stmt *statement);

    // Parameters count from 1, as SQLite counts them.
    void bindNull(int index);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString &value);
    // UTF-8 text that SQLite does not copy: the bytes must stay until the statement is reset.
    // An empty text binds as an empty text, never as NULL.
    void bindUtf8Unowned(int index, const QByteArray &utf8);
    // A null QVariant binds NULL; otherwise by the variant's type.
    void bind(int index, const QVariant &value);

    // Moves to the next result row; false when the statement has run to its end.
    bool step();
    // Ready to run again with new parameters.
    void reset() noexcept;

    int columnCount() const;
    QString columnName(int column) const;
    // NULL as a null QVariant, integers as qint64, reals as double, text as QString.
    QVariant column(int column) const;

private:
    struct Finalizer
    {
        void operator()(sqlite3_stmt *statement) const noexcept;
    };
    const SqliteConnection *m_connection;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

} // namespace vetrana
