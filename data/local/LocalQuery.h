#pragma once

#include "data/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace vetrana {

class LocalDatabase;
class SqliteStatement;

// A read-only query on a local database. It takes all its rows when it opens: they do not
// follow later changes of the tables, and the query holds nothing of them, so a table may
// be emptied and refilled while the query stays open. Read forward only, it holds one row
// instead (see setForwardOnly()).
class LocalQuery : public QObject
{
    Q_OBJECT

public:
    explicit LocalQuery(QObject *parent = nullptr);
    ~LocalQuery() override;

    LocalDatabase *database() const { return m_database; }
    // Closes the query first when it is open.
    void setDatabase(LocalDatabase *database);
    QStringList sql() const { return m_sql; }
    // The statement line by line; the lines are joined with line breaks.
    void setSql(const QStringList &lines);
    // Rows read from the statement one by one as the query moves on, for a reader that goes
    // through them once: memory for one row, whatever their number. first() runs the
    // statement again, prior() does nothing, recordCount() is -1 until the rows have been read
    // to their end once, and the tables must stay as they are while the query is open.
    // Closes the query first.
    void setForwardOnly(bool forwardOnly);

    // Runs the statement and takes its rows; positioned on the first row. Does nothing when
    // open. On failure it throws and stays closed.
    void open();
    void close() noexcept;
    bool active() const noexcept { return m_active; }

    void first() noexcept;
    void next() noexcept;
    void prior() noexcept;
    // Past the last row; true at once for a query without rows.
    bool eof() const noexcept;
    // On the first row (or there are none).
    bool bof() const noexcept { return m_row <= 0; }
    // Read forward only, -1 until the rows have been read to their end.
    int recordCount() const noexcept { return m_statement ? m_readCount : int(m_rows.size()); }
    // 0-based index of the current row.
    int recNo() const noexcept { return m_row; }

    // The result's column names in order; empty while closed.
    const QStringList &fieldNames() const { return m_names; }
    // -1 when the result has no such column.
    int fieldIndex(const QString &name) const;
    // The current row's value: a null QVariant for NULL, qint64 for integers, double for
    // reals, QString for texts. Throws "<query>: Field '<name>' not found" for an unknown
    // column, and Error when the query is closed or past its rows.
    QVariant value(const QString &name) const;
    QVariant value(int column) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }
    // Typed readers; NULL reads as "", 0 and 0.0.
    QString asString(const QString &name) const;
    int asInteger(const QString &name) const;
    double asFloat(const QString &name) const;

private:
    int requireField(const QString &name) const;
    // Forward only: the statement's next row into m_rows' one row, or the end.
    void stepForward() noexcept;
    void stepped();

    QPointer<LocalDatabase> m_database;
    QStringList m_sql;
    QStringList m_names;
    QList<QList<QVariant>> m_rows;
    int m_row = 0;
    bool m_active = false;
    bool m_forwardOnly = false;
    // Read forward only: the statement, and whether it has no more rows.
    std::unique_ptr<SqliteStatement> m_statement;
    bool m_atEnd = false;
    int m_readCount = -1;
    std::optional<Error> m_stepFailure;
};

} // namespace vetrana
