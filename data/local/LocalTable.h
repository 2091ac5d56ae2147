#pragma once

#include "data/local/LocalColumn.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vetrana {

class LocalDatabase;
class SqliteStatement;

// A table of a local database, created from its column list, written row by row.
// Texts are stored with the locale collation, so ordering by a text column follows the
// user's locale, and texts longer than their column are cut to its width in characters.
class LocalTable : public QObject
{
    Q_OBJECT

public:
    explicit LocalTable(QObject *parent = nullptr);
    ~LocalTable() override;

    LocalDatabase *database() const { return m_database; }
    // Closes the table first when it is open.
    void setDatabase(LocalDatabase *database);
    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name) { m_tableName = name; }
    const LocalColumns &columns() const { return m_columns; }
    void setColumns(const LocalColumns &columns) { m_columns = columns; }

    // Replaces any table of that name with an empty one of these columns; leaves it closed.
    void createTable();
    // Removes every row of the closed table and keeps its columns.
    void emptyTable();
    // Removes the rows at this position and after it (see setRowPosition()).
    void removeRowsFrom(qint64 position);

    void open();
    // Drops a row begun and not posted.
    void close() noexcept;
    bool active() const noexcept { return m_insert != nullptr; }

    // Begins a new row with every column NULL (a row still pending is posted first).
    void append();
    // Sets a column of the new row, found by name. A text is cut to the column's width,
    // never inside a character; an integer suits Integer and Float columns, a double only
    // Float ones.
    void setField(const QString &name, const QString &value);
    void setField(const QString &name, int value);
    void setField(const QString &name, double value);
    // The column of that name (letter case aside), for a writer that sets the columns of
    // many rows by it; throws "<table>: Field '<name>' not found".
    int fieldIndex(const QString &name) const;
    // The same setters for the column at that index.
    void setFieldAt(int column, const QString &value);
    void setFieldAt(int column, int value);
    void setFieldAt(int column, double value);
    // A text given in UTF-8, set as setFieldAt(column, QString::fromUtf8(utf8)) sets it; bytes
    // that are the text's UTF-8 unchanged and within the width are taken as they are.
    void setUtf8FieldAt(int column, QByteArrayView utf8);
    // Where the new row stands among the table's rows, which stand in the order of their
    // positions (1 and up, each at most once), whatever order they were written in; a row
    // without one goes after the last.
    void setRowPosition(qint64 position);
    // Writes the new row.
    void post();

private:
    // The name messages give: the object name, else the table name.
    QString componentName() const;
    QString qualifiedName() const;
    // The database with this table's file attached; throws without a database.
    LocalDatabase &attachedDatabase() const;
    // The index of the column a value of that type is set in; throws without a begun row,
    // for an index out of range and for a type that does not suit the column.
    std::size_t pendingColumn(int column, LocalFieldType valueType) const;

    // A value of the begun row as it is bound: NULL, an integer, a double or UTF-8 text.
    using PendingValue = std::variant<std::monostate, qint64, double, QByteArray>;

    QPointer<LocalDatabase> m_database;
    QString m_tableName;
    LocalColumns m_columns;
    std::unique_ptr<SqliteStatement> m_insert;
    std::optional<std::vector<PendingValue>> m_pending;
    std::optional<qint64> m_position;
};

} // namespace vetrana
